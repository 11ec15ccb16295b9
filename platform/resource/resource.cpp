// The program's resource tables and the calls that find resources in them.
#include "win/resource.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "resformat.h"

namespace bfres {

namespace {

// Tables register while the program's static objects are built, before
// any thread can look one up.
std::vector<const Table*>& Tables() {
  // Built on first use, so a Registration constructed during another file's static initialisation
  // finds the vector ready.
  static std::vector<const Table*> tables;
  return tables;
}

}  // namespace

void RegisterTable(const Table* table) { Tables().push_back(table); }

}  // namespace bfres

namespace bfwin {

namespace {

// The image base of a Windows program, so the handle looks like one.
const HINSTANCE kProgramInstance = reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(0x00400000));
// Starts as the program's handle. Only GetResourceModule reads it; the lookups below go by
// IsProgram instead.
std::atomic<HINSTANCE> g_resourceModule{kProgramInstance};

// Null and the program's handle both mean the registered tables, and the lookups refuse any other
// module.
bool IsProgram(HMODULE hModule) { return hModule == nullptr || hModule == kProgramInstance; }

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// A resource name as the caller gave it, in the table's terms.
struct Key {
  bool isString = false;
  WORD id = 0;
  const char* name = nullptr;
};

// Ordinals pass through. A "#n" name with only digits and n at most 65535 also becomes an ordinal,
// so "#101" equals MAKEINTRESOURCE(101), while "#70000", "#12a" and "#" stay names.
Key KeyOf(LPCSTR p) {
  Key k;
  if (IS_INTRESOURCE(p)) {
    k.id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(p));
    return k;
  }
  if (p[0] == '#') {  // "#123" is the number, as on Windows
    unsigned long v = 0;
    const char* q = p + 1;
    while (*q >= '0' && *q <= '9' && v <= 0xFFFF) v = v * 10 + static_cast<unsigned long>(*q++ - '0');
    if (*q == '\0' && q != p + 1 && v <= 0xFFFF) {
      k.id = static_cast<WORD>(v);
      return k;
    }
  }
  k.isString = true;
  k.name = p;
  return k;
}

// An ordinal key matches only ordinal entries with the same id. A string key upper-cases the
// caller's ASCII letters against the table's upper-case text, so "icon1" matches "ICON1".
bool Matches(const Key& k, const char* name, uint16_t id) {
  if (!k.isString) return name == nullptr && id == k.id;
  if (name == nullptr) return false;
  const char* a = k.name;
  while (*a && UpperAscii(*a) == *name) {
    ++a;
    ++name;
  }
  return *a == '\0' && *name == '\0';
}

// A neutral primary language accepts any entry. Otherwise the primary languages must match, and a
// neutral sublanguage accepts any sublanguage.
bool LanguageMatches(WORD wanted, uint16_t have) {
  if (PRIMARYLANGID(wanted) == LANG_NEUTRAL) return true;
  if (PRIMARYLANGID(wanted) != PRIMARYLANGID(have)) return false;
  return SUBLANGID(wanted) == SUBLANG_NEUTRAL || SUBLANGID(wanted) == SUBLANGID(have);
}

HRSRC Find(HMODULE hModule, LPCSTR lpType, LPCSTR lpName, WORD language) {
  if (!IsProgram(hModule)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!lpType || !lpName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Key type = KeyOf(lpType), name = KeyOf(lpName);
  // The error records how far the closest entry got: type found, then name found, then only the
  // language differed.
  DWORD error = ERROR_RESOURCE_TYPE_NOT_FOUND;
  // Tables are searched in registration order, and the first matching entry wins.
  for (const bfres::Table* table : bfres::Tables()) {
    for (size_t i = 0; i < table->entryCount; ++i) {
      const bfres::Entry& e = table->entries[i];
      if (!Matches(type, e.typeName, e.typeId)) continue;
      if (error == ERROR_RESOURCE_TYPE_NOT_FOUND) error = ERROR_RESOURCE_NAME_NOT_FOUND;
      if (!Matches(name, e.name, e.nameId)) continue;
      error = ERROR_RESOURCE_LANG_NOT_FOUND;
      // The handle is the Entry's own address, which EntryOf turns back into the Entry.
      if (LanguageMatches(language, e.language)) return reinterpret_cast<HRSRC>(const_cast<bfres::Entry*>(&e));
    }
  }
  SetLastError(error);
  return nullptr;
}

const bfres::Entry* EntryOf(HRSRC h) { return reinterpret_cast<const bfres::Entry*>(h); }

// Binary-searches each table, assumed sorted by id, for the first entry with an id of at least the
// wanted one. The first table holding the id wins.
const bfres::StringEntry* FindString(UINT id) {
  for (const bfres::Table* table : bfres::Tables()) {
    const bfres::StringEntry* lo = table->strings;
    const bfres::StringEntry* hi = table->strings + table->stringCount;
    while (lo < hi) {
      const bfres::StringEntry* mid = lo + (hi - lo) / 2;
      if (mid->id < id) lo = mid + 1;
      else hi = mid;
    }
    if (lo != table->strings + table->stringCount && lo->id == id) return lo;
  }
  return nullptr;
}

}  // namespace

HINSTANCE ProgramInstance() { return kProgramInstance; }
HINSTANCE GetResourceModule() { return g_resourceModule.load(); }
void SetResourceModule(HINSTANCE hInstance) { g_resourceModule.store(hInstance); }

const char* FindStringResource(HINSTANCE hInstance, UINT uID, UINT* length) {
  if (!IsProgram(hInstance)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const bfres::StringEntry* s = FindString(uID);
  if (!s) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  if (length) *length = s->length;
  return s->text;
}

}  // namespace bfwin

HRSRC FindResource(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) {
  return bfwin::Find(hModule, lpType, lpName, LANG_NEUTRAL);
}

HRSRC FindResourceEx(HMODULE hModule, LPCSTR lpType, LPCSTR lpName, WORD wLanguage) {
  return bfwin::Find(hModule, lpType, lpName, wLanguage);
}

HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo) {
  if (!hResInfo || !bfwin::IsProgram(hModule)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The HGLOBAL is the Entry's data pointer itself, which LockResource returns unchanged.
  return const_cast<unsigned char*>(bfwin::EntryOf(hResInfo)->data);
}

LPVOID LockResource(HGLOBAL hResData) { return hResData; }

DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo) {
  if (!hResInfo || !bfwin::IsProgram(hModule)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return bfwin::EntryOf(hResInfo)->size;
}

BOOL FreeResource(HGLOBAL) { return FALSE; }

// Copies at most cchBufferMax - 1 bytes, always adds a terminator and returns the bytes copied. A
// missing string leaves the buffer empty.
int LoadString(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
  if (!lpBuffer || cchBufferMax <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  UINT length = 0;
  const char* text = bfwin::FindStringResource(hInstance, uID, &length);
  if (!text) {
    lpBuffer[0] = '\0';
    return 0;
  }
  size_t n = length;
  if (n > static_cast<size_t>(cchBufferMax - 1)) {
    n = static_cast<size_t>(cchBufferMax - 1);
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;  // not inside a character
  }
  std::memcpy(lpBuffer, text, n);
  lpBuffer[n] = '\0';
  return static_cast<int>(n);
}
