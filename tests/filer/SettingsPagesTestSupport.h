// What the suites of the filer's settings pages share: the profile and the list
// files in a temporary folder (from the option-dialog fixture), a stand-in for the
// settings dialog that hosts a page as its child, and the keys of an INI file in
// the order they stand.
#pragma once

#include <sstream>

#include "../extract/OptionDialogTest.h"

namespace pagetest {

using extracttest::ComboItems;
using extracttest::Enabled;
using extracttest::PicturePath;

// The "Key=Value" lines of one section of an INI file's text, in file order.
inline std::vector<std::string> SectionLines(const std::string& text, const std::string& section) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  bool inSection = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line.front() == '[') {
      inSection = line == "[" + section + "]";
      continue;
    }
    if (inSection) lines.push_back(line);
  }
  return lines;
}

class SettingsPageTest : public extracttest::OptionDialogTest {
protected:
  // The page as a child of a top-level window standing in for the settings dialog.
  void Host(CDialog& page, UINT nIDTemplate, int cx = 400, int cy = 480) {
    m_hSettings = m_rec.Create(WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0, cx, cy, nullptr, 0, 0, "基本設定");
    ASSERT_TRUE(page.Create(nIDTemplate, CWnd::FromHandle(m_hSettings)));
    page.ShowWindow(SW_SHOW);
    m_pPage = &page;
    m_hPage = page.GetSafeHwnd();
  }
  void TearDown() override {
    if (m_pPage && m_pPage->GetSafeHwnd()) m_pPage->DestroyWindow();
    if (m_hSettings) ::DestroyWindow(m_hSettings);
  }
  std::string ListFileText(const char* name) const {
    const std::string path = m_dir.PosixPath(std::string("設定/") + name);
    return std::filesystem::exists(path) ? bftest::ReadFileBytes(path) : std::string();
  }

  bftest::MessageRecorder m_rec;
  HWND m_hSettings = nullptr;
  HWND m_hPage = nullptr;
  CDialog* m_pPage = nullptr;
};

}  // namespace pagetest
