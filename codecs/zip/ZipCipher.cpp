#include "ZipCipher.h"

#include <zlib.h>

namespace zipfmt {

void TraditionalCipher::Init(std::string_view password) {
  m_nKeys[0] = 0x12345678;
  m_nKeys[1] = 0x23456789;
  m_nKeys[2] = 0x34567890;
  for (unsigned char c : password) Update(c);
}

void TraditionalCipher::Update(unsigned char c) {
  static const z_crc_t* const kCrcTable = get_crc_table();
  m_nKeys[0] = static_cast<uint32_t>((m_nKeys[0] >> 8) ^ kCrcTable[(m_nKeys[0] ^ c) & 0xFF]);
  m_nKeys[1] = (m_nKeys[1] + (m_nKeys[0] & 0xFF)) * 134775813u + 1;
  m_nKeys[2] = static_cast<uint32_t>((m_nKeys[2] >> 8) ^ kCrcTable[(m_nKeys[2] ^ (m_nKeys[1] >> 24)) & 0xFF]);
}

}  // namespace zipfmt
