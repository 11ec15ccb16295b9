// The compiled resource table that bfrc writes into each program and the
// binary layouts of its dialog, menu and version resources. Shared by the
// compiler (writer) and the runtime (reader); res/README.md describes both.
// All numbers are little-endian; strings are UTF-8 with a 16-bit byte count
// in front and no terminator.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bfres {

// Dialog template:
//   u32 magic, u32 total size, u16 format, u16 flags (kDialog*),
//   u32 style, u32 exStyle, u32 helpId, i16 x, y, cx, cy,
//   u16 pointSize, u16 weight, u8 italic, u8 charset,
//   name menu, name class, str caption, str face, u16 item count, items.
// Item: u32 style, u32 exStyle, u32 helpId, u32 id, i16 x, y, cx, cy,
//   name class, name text, u16 creation data size, data bytes.
// A name is u8 kind (kName*), then a u16 ordinal or a str.
constexpr uint32_t kDialogMagic = 0x47444642;  // "BFDG"
// Menu template:
//   u32 magic, u32 total size, u16 format, u16 flags (kMenuEx), u32 helpId,
//   u16 item count, items.
// Item: u32 id, u32 type, u32 state, u32 helpId, u8 popup, str text, and for a
//   popup u16 item count and its items.
constexpr uint32_t kMenuMagic = 0x4E4D4642;  // "BFMN"
constexpr uint16_t kFormatVersion = 1;

enum : uint16_t { kDialogEx = 1, kDialogHasFont = 2 };
enum : uint16_t { kMenuEx = 1 };
enum : uint8_t { kNameNone = 0, kNameOrdinal = 1, kNameString = 2 };

// Version block: a tree of nodes, each
//   u32 length (node and children), u32 value length (bytes; a text value
//   counts its NUL), u16 type (kVersionBinary or kVersionText),
//   u16 key length, key bytes and NUL, padding to 4, value, padding to 4,
//   children.
// The root's key is "VS_VERSION_INFO" and its value the 52-byte fixed
// information. The same layout is the buffer GetFileVersionInfo fills.
enum : uint16_t { kVersionBinary = 0, kVersionText = 1 };

// One resource of the program. A type or name given as a string has its
// text here (upper-case, as a resource compiler keeps it) and 0 as number.
struct Entry {
  const char* typeName;
  uint16_t typeId;
  const char* name;
  uint16_t nameId;
  uint16_t language;
  const unsigned char* data;
  uint32_t size;
};

// String table entries, sorted by id.
struct StringEntry {
  uint32_t id;
  uint32_t length;
  const char* text;
};

struct Table {
  const Entry* entries;
  size_t entryCount;
  const StringEntry* strings;
  size_t stringCount;
};

// The generated source registers its table while the program starts.
void RegisterTable(const Table* table);

struct Registration {
  explicit Registration(const Table* table) { RegisterTable(table); }
};

}  // namespace bfres
