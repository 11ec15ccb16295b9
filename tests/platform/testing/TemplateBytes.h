// Dialog and menu templates as compiled resources, for tests that load
// dialogs by id: the bytes of the resource layout, and the test program's
// own resource table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resformat.h"
#include "win/dialog.h"
#include "win/restemplate.h"

namespace testingtest {

class TemplateWriter {
public:
  std::vector<BYTE> Dialog(const bfwin::DialogTemplate& t) {
    m_out.clear();
    U32(bfres::kDialogMagic);
    U32(0);  // size, filled in at the end
    U16(bfres::kFormatVersion);
    U16((t.extended ? bfres::kDialogEx : 0) | (t.hasFont ? bfres::kDialogHasFont : 0));
    U32(t.style);
    U32(t.exStyle);
    U32(t.helpId);
    Rect(t.x, t.y, t.cx, t.cy);
    U16(t.pointSize);
    U16(t.weight);
    m_out.push_back(t.italic);
    m_out.push_back(t.charset);
    if (t.menu.isOrdinal) {
      m_out.push_back(bfres::kNameOrdinal);
      U16(t.menu.ordinal);
    } else {
      m_out.push_back(bfres::kNameNone);
    }
    m_out.push_back(bfres::kNameNone);  // class
    Str(t.caption);
    Str(t.faceName);
    U16(static_cast<uint16_t>(t.items.size()));
    for (const bfwin::DialogItemTemplate& it : t.items) {
      U32(it.style);
      U32(it.exStyle);
      U32(it.helpId);
      U32(it.id);
      Rect(it.x, it.y, it.cx, it.cy);
      m_out.push_back(bfres::kNameString);
      Str(it.className);
      m_out.push_back(bfres::kNameString);
      Str(it.text);
      U16(0);
    }
    FillSize();
    return m_out;
  }

  // A menu of top-level items (no popups).
  std::vector<BYTE> Menu(const std::vector<std::pair<UINT, std::string>>& items) {
    m_out.clear();
    U32(bfres::kMenuMagic);
    U32(0);
    U16(bfres::kFormatVersion);
    U16(0);
    U32(0);  // help id
    U16(static_cast<uint32_t>(items.size()));
    for (const auto& item : items) {
      U32(item.first);
      U32(0);  // type
      U32(0);  // state
      U32(0);  // help id
      m_out.push_back(0);
      Str(item.second);
    }
    FillSize();
    return m_out;
  }

private:
  void FillSize() {
    const uint32_t size = static_cast<uint32_t>(m_out.size());
    for (int i = 0; i < 4; ++i) m_out[4 + i] = static_cast<BYTE>(size >> (8 * i));
  }
  void U16(uint32_t v) {
    m_out.push_back(static_cast<BYTE>(v));
    m_out.push_back(static_cast<BYTE>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void Rect(short x, short y, short cx, short cy) {
    U16(static_cast<uint16_t>(x));
    U16(static_cast<uint16_t>(y));
    U16(static_cast<uint16_t>(cx));
    U16(static_cast<uint16_t>(cy));
  }
  void Str(const std::string& s) {
    U16(static_cast<uint32_t>(s.size()));
    m_out.insert(m_out.end(), s.begin(), s.end());
  }
  std::vector<BYTE> m_out;
};

// The test program's resources (TestResources.cpp): the options dialog, a
// dialog with a menu, and that menu.
constexpr int kOptionsId = 200;
constexpr int kMenuDialogId = 201;
constexpr int kMenuId = 300;
bfwin::DialogTemplate OptionsTemplate();
const std::vector<BYTE>& OptionsBytes();

}  // namespace testingtest
