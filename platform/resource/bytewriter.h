// Little-endian byte building for the compiled resource forms, shared by the
// compiler and the runtime (which writes version blocks read from Windows
// files in the same layout as the compiler's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "resformat.h"

namespace bfres {

class ByteWriter {
public:
  void U8(uint32_t v) { m_bytes.push_back(static_cast<uint8_t>(v)); }
  void U16(uint32_t v) {
    U8(v);
    U8(v >> 8);
  }
  void U32(uint32_t v) {
    U16(v);
    U16(v >> 16);
  }
  void Bytes(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    m_bytes.insert(m_bytes.end(), b, b + n);
  }
  void Align4() {
    while (m_bytes.size() % 4) U8(0);
  }
  void PatchU32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) m_bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  size_t Size() const { return m_bytes.size(); }
  std::vector<uint8_t>& Data() { return m_bytes; }

  // Version tree nodes (resformat.h): open a node, give it its value, add
  // children, close it.
  size_t BeginVersionNode(const std::string& key, uint16_t type) {
    size_t at = Size();
    U32(0);
    U32(0);
    U16(type);
    U16(static_cast<uint32_t>(key.size()));
    Bytes(key.data(), key.size());
    U8(0);
    Align4();
    return at;
  }
  void SetVersionValue(size_t node, const void* value, size_t size) {
    PatchU32(node + 4, static_cast<uint32_t>(size));
    Bytes(value, size);
    Align4();
  }
  void EndVersionNode(size_t node) { PatchU32(node, static_cast<uint32_t>(Size() - node)); }

private:
  std::vector<uint8_t> m_bytes;
};

}  // namespace bfres
