/*
 * Sets the three keys from a password, stirring in each of its bytes; Update chains them, the
 * first key feeding the second and the second the third.
 */
#include "ZipCipher.h"

#include "Crc32.h"

namespace zipfmt {

void TraditionalCipher::Init(std::string_view password) {
  m_nKeys[0] = 0x12345678;
  m_nKeys[1] = 0x23456789;
  m_nKeys[2] = 0x34567890;
  for (unsigned char c : password) Update(c);
}

void TraditionalCipher::Update(unsigned char c) {
  m_nKeys[0] = crc::Crc32Step(m_nKeys[0], c);
  m_nKeys[1] = (m_nKeys[1] + (m_nKeys[0] & 0xFF)) * 134775813u + 1;
  m_nKeys[2] = crc::Crc32Step(m_nKeys[2], static_cast<unsigned char>(m_nKeys[1] >> 24));
}

}  // namespace zipfmt
