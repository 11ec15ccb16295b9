// Dialog and menu templates in the layout of resformat.h, read with a check
// at every step: a caller's own block may be anything.
#include <cstring>

#include "resformat.h"
#include "win/restemplate.h"

namespace bfwin {

namespace {

class Reader {
public:
  // A null block is taken as size 0, so the first read fails instead of touching memory.
  Reader(const void* data, size_t size) : m_p(static_cast<const BYTE*>(data)), m_size(data ? size : 0) {}

  bool Ok() const { return m_ok; }
  size_t Left() const { return m_ok ? m_size - m_pos : 0; }

  uint32_t U8() { return Take(1) ? m_p[m_pos - 1] : 0; }
  uint32_t U16() { return Take(2) ? m_p[m_pos - 2] | (m_p[m_pos - 1] << 8) : 0; }
  // The low half is read in its own statement because two U16 calls in one expression could run in
  // either order; bytes 78 56 34 12 give 0x12345678.
  uint32_t U32() {
    uint32_t lo = U16();
    return lo | (U16() << 16);
  }
  short I16() { return static_cast<short>(U16()); }
  // A 16-bit byte count followed by that many bytes, with no terminating NUL; a count past the end
  // fails the reader and yields an empty string.
  std::string Str() {
    uint32_t n = U16();
    if (!Take(n)) return std::string();
    return std::string(reinterpret_cast<const char*>(m_p + m_pos - n), n);
  }
  std::vector<BYTE> Bytes(uint32_t n) {
    if (!Take(n)) return {};
    return std::vector<BYTE>(m_p + m_pos - n, m_p + m_pos);
  }
  void Fail() { m_ok = false; }

private:
  // Compares against the bytes left rather than computing m_pos + n, so a huge n cannot wrap
  // around and pass. A failure is sticky: every later read returns 0 or empty, so a parser can
  // read a run of fields and test Ok() once.
  bool Take(size_t n) {
    if (!m_ok || m_size - m_pos < n) {
      m_ok = false;
      return false;
    }
    m_pos += n;
    return true;
  }

  const BYTE* m_p;
  size_t m_size;
  size_t m_pos = 0;
  bool m_ok = true;
};

uint32_t Le32(const void* p) {
  const BYTE* b = static_cast<const BYTE*>(p);
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

// A one-byte tag picks the form: none leaves the reference empty, ordinal reads a 16-bit number,
// string reads a counted string; any other tag fails the reader.
ResourceRef ReadRef(Reader& r) {
  ResourceRef ref;
  switch (r.U8()) {
    case bfres::kNameNone:
      break;
    case bfres::kNameOrdinal:
      ref.isOrdinal = true;
      ref.ordinal = static_cast<WORD>(r.U16());
      break;
    case bfres::kNameString:
      ref.name = r.Str();
      break;
    default:
      r.Fail();
  }
  return ref;
}

// Checks the header (magic, format, size within the block) and leaves the
// reader after the size fields' format word.
bool ReadHeader(Reader& r, uint32_t magic, size_t size) {
  if (r.U32() != magic) return false;
  uint32_t total = r.U32();
  if (total > size || r.U16() != bfres::kFormatVersion) return false;
  return r.Ok();
}

// The fields dialogs and their items share.
template <class T>
void ReadStyles(Reader& r, T* t) {
  t->style = r.U32();
  t->exStyle = r.U32();
  t->helpId = r.U32();
}

template <class T>
void ReadRect(Reader& r, T* t) {
  t->x = r.I16();
  t->y = r.I16();
  t->cx = r.I16();
  t->cy = r.I16();
}

BOOL Invalid() {
  SetLastError(ERROR_INVALID_DATA);
  return FALSE;
}

// Reads the first two 32-bit words as magic and recorded size; a null pointer or a wrong magic
// gives 0.
size_t TemplateSize(const void* data, uint32_t magic) {
  if (!data || Le32(data) != magic) return 0;
  return Le32(static_cast<const BYTE*>(data) + 4);
}

template <class T>
BOOL LoadTemplate(HINSTANCE hInstance, LPCSTR name, LPCSTR type, T* out,
                  BOOL (*parse)(const void*, size_t, T*)) {
  HRSRC res = FindResource(hInstance, name, type);
  if (!res) return FALSE;
  // A resource that cannot be loaded hands the parser a null pointer, which the Reader treats as
  // an empty block, so the parse fails with ERROR_INVALID_DATA.
  return parse(LockResource(LoadResource(hInstance, res)), SizeofResource(hInstance, res), out);
}

bool ReadMenuItems(Reader& r, std::vector<MenuItemTemplate>* items, int depth) {
  // Popups nest by recursion, and the depth cap keeps a deeply nested block from exhausting the
  // stack.
  if (depth > 16) return false;
  uint32_t count = r.U16();
  // Bounding the count by the bytes left keeps resize from allocating for items the block could
  // never hold.
  if (!r.Ok() || count > r.Left() / 17) return false;  // each item takes at least 17 bytes
  items->resize(count);
  for (MenuItemTemplate& it : *items) {
    it.id = r.U32();
    it.type = r.U32();
    it.state = r.U32();
    it.helpId = r.U32();
    it.popup = r.U8() != 0;
    it.text = r.Str();
    // A popup's sub-items follow directly after its text, before its next sibling.
    if (it.popup && !ReadMenuItems(r, &it.items, depth + 1)) return false;
    if (!r.Ok()) return false;
  }
  return true;
}

}  // namespace

size_t DialogTemplateSize(const void* data) { return TemplateSize(data, bfres::kDialogMagic); }
size_t MenuTemplateSize(const void* data) { return TemplateSize(data, bfres::kMenuMagic); }

BOOL ParseDialogTemplate(const void* data, size_t size, DialogTemplate* out) {
  Reader r(data, size);
  if (!ReadHeader(r, bfres::kDialogMagic, size)) return Invalid();
  DialogTemplate t;
  uint32_t flags = r.U16();
  t.extended = (flags & bfres::kDialogEx) != 0;
  t.hasFont = (flags & bfres::kDialogHasFont) != 0;
  ReadStyles(r, &t);
  ReadRect(r, &t);
  t.pointSize = static_cast<WORD>(r.U16());
  t.weight = static_cast<WORD>(r.U16());
  t.italic = static_cast<BYTE>(r.U8());
  t.charset = static_cast<BYTE>(r.U8());
  t.menu = ReadRef(r);
  t.windowClass = ReadRef(r);
  t.caption = r.Str();
  t.faceName = r.Str();
  uint32_t count = r.U16();
  if (!r.Ok() || count > r.Left() / 30) return Invalid();  // each item takes at least 30 bytes
  t.items.resize(count);
  for (DialogItemTemplate& it : t.items) {
    ReadStyles(r, &it);
    it.id = r.U32();
    ReadRect(r, &it);
    ResourceRef cls = ReadRef(r);
    // An item's class must be a non-empty name; an ordinal or absent class rejects the whole
    // template.
    if (cls.isOrdinal || cls.name.empty()) return Invalid();
    it.className = cls.name;
    ResourceRef text = ReadRef(r);
    // An ordinal text names a resource; a string or absent text becomes the item's text.
    if (text.isOrdinal) it.textResource = text;
    else it.text = text.name;
    it.creationData = r.Bytes(r.U16());
    if (!r.Ok()) return Invalid();
  }
  // The template is built in a local and moved out only on success, so a failed parse leaves *out
  // untouched.
  if (!r.Ok()) return Invalid();
  *out = std::move(t);
  return TRUE;
}

BOOL LoadDialogTemplate(HINSTANCE hInstance, LPCSTR name, DialogTemplate* out) {
  return LoadTemplate(hInstance, name, RT_DIALOG, out, ParseDialogTemplate);
}

BOOL ParseMenuTemplate(const void* data, size_t size, MenuTemplate* out) {
  Reader r(data, size);
  if (!ReadHeader(r, bfres::kMenuMagic, size)) return Invalid();
  MenuTemplate t;
  t.extended = (r.U16() & bfres::kMenuEx) != 0;
  t.helpId = r.U32();
  if (!ReadMenuItems(r, &t.items, 0)) return Invalid();
  *out = std::move(t);
  return TRUE;
}

BOOL LoadMenuTemplate(HINSTANCE hInstance, LPCSTR name, MenuTemplate* out) {
  return LoadTemplate(hInstance, name, RT_MENU, out, ParseMenuTemplate);
}

}  // namespace bfwin
