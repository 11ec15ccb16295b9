/*
 * Encodes bytes as six-bit characters in CR LF lines and can take its input in pieces. Encode
 * keeps up to two leftover bytes in m_group between calls, and Finish pads and writes them, so a
 * text is construction or Restart, any number of Encode calls, then one Finish. m_nColumn carries
 * the open line's length across calls, and a line end is written only before a character that
 * would pass the line length.
 */
#include "SixBitLines.h"

#include <algorithm>

namespace {

// Stands for line length 0: no column count reaches it, so no line end is ever written.
const int kUnlimited = 0x7FFFFFFF;

}  // namespace

const char CSixBitLines::kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void CSixBitLines::Restart(int nLineLength, int nColumn) {
  m_nLineLength = nLineLength > 0 ? nLineLength : kUnlimited;
  m_nColumn = nColumn;
  m_nPending = 0;
}

inline char* CSixBitLines::PutChar(char* p, char c) {
  if (m_nColumn == m_nLineLength) {
    *p++ = '\r';
    *p++ = '\n';
    m_nColumn = 0;
  }
  *p++ = c;
  ++m_nColumn;
  return p;
}

inline char* CSixBitLines::PutGroup(char* p, const BYTE* g) {
  p = PutChar(p, m_alphabet[g[0] >> 2]);
  p = PutChar(p, m_alphabet[(g[0] & 3) << 4 | g[1] >> 4]);
  p = PutChar(p, m_alphabet[(g[1] & 15) << 2 | g[2] >> 6]);
  return PutChar(p, m_alphabet[g[2] & 63]);
}

void CSixBitLines::Encode(const BYTE* pData, size_t nLength, std::string& out) {
  if (nLength == 0) return;
  // At most four characters per three bytes, a group more, and a line end
  // before every character in the worst case of a line length of 1.
  const size_t nChars = (nLength / 3 + 2) * 4;
  const size_t nOld = out.size();
  out.resize(nOld + nChars + 2 * (nChars / m_nLineLength + 2));
  char* p = &out[nOld];

  // Bytes left over from the last call complete their group before any new group starts, so the
  // output matches one Encode call over all the bytes.
  while (m_nPending > 0 && m_nPending < 3 && nLength > 0) {
    m_group[m_nPending++] = *pData++;
    --nLength;
  }
  if (m_nPending == 3) {
    p = PutGroup(p, m_group);
    m_nPending = 0;
  }
  while (nLength >= 3) {
    if (m_nColumn == m_nLineLength) {
      *p++ = '\r';
      *p++ = '\n';
      m_nColumn = 0;
    }
    // The groups that fit whole on this line go out without any check.
    size_t nGroups = std::min<size_t>(nLength / 3, static_cast<size_t>(m_nLineLength - m_nColumn) / 4);
    // No whole group fits before the line end: at length 76 and column 74, (76-74)/4 is 0, so
    // PutGroup writes two characters, breaks the line, then writes two more.
    if (nGroups == 0) {
      p = PutGroup(p, pData);
      pData += 3;
      nLength -= 3;
      continue;
    }
    m_nColumn += static_cast<int>(nGroups * 4);
    nLength -= nGroups * 3;
    const char* const alphabet = m_alphabet;
    for (; nGroups > 0; --nGroups, pData += 3, p += 4) {
      const unsigned v = unsigned(pData[0]) << 16 | unsigned(pData[1]) << 8 | pData[2];
      p[0] = alphabet[v >> 18];
      p[1] = alphabet[(v >> 12) & 63];
      p[2] = alphabet[(v >> 6) & 63];
      p[3] = alphabet[v & 63];
    }
  }
  while (nLength > 0) {
    m_group[m_nPending++] = *pData++;
    --nLength;
  }
  out.resize(p - out.data());
}

void CSixBitLines::Finish(std::string& out) {
  char text[16];
  char* p = text;
  if (m_nPending > 0) {
    const BYTE g[3] = {m_group[0], static_cast<BYTE>(m_nPending > 1 ? m_group[1] : 0), 0};
    p = PutChar(p, m_alphabet[g[0] >> 2]);
    p = PutChar(p, m_alphabet[(g[0] & 3) << 4 | g[1] >> 4]);
    // One pending byte gives two characters and "==", two give three characters and "=".
    p = PutChar(p, m_nPending > 1 ? m_alphabet[(g[1] & 15) << 2] : '=');
    p = PutChar(p, '=');
    out.append(text, p - text);
  }
  if (m_nColumn > 0) out += "\r\n";
  m_nColumn = 0;
  m_nPending = 0;
}

std::string CSixBitLines::Plain(const std::string& bytes) {
  CSixBitLines lines(0);
  std::string out;
  lines.Encode(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), out);
  lines.Finish(out);
  // The line is unlimited, so the only line end is the one Finish adds.
  if (out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0) out.resize(out.size() - 2);
  return out;
}
