/*
 * Encodes bytes as Base64 text that is split into lines of a set length and can be fed in pieces
 * across several calls. Restart sets the line length and clears the column and any carried bytes.
 * Encode writes every whole three-byte group and keeps up to two leftover bytes in m_group for the
 * next call. Finish pads those leftovers, closes the open line, and leaves the object ready for
 * more input. PutChar starts a new line before a character only when the current line is full.
 */
#include "Base64Lines.h"

#include <algorithm>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const int kUnlimited = 0x7FFFFFFF;

}  // namespace

void CBase64Lines::Restart(int nLineLength) {
  // A zero or negative length means one line, because the column would have to reach the largest
  // int before a break.
  m_nLineLength = nLineLength > 0 ? nLineLength : kUnlimited;
  m_nColumn = 0;
  m_nPending = 0;
}

inline char* CBase64Lines::PutChar(char* p, char c) {
  // The break comes before the next character rather than after the last one, so a full final line
  // gets no empty line after it.
  if (m_nColumn == m_nLineLength) {
    *p++ = '\r';
    *p++ = '\n';
    m_nColumn = 0;
  }
  *p++ = c;
  ++m_nColumn;
  return p;
}

inline char* CBase64Lines::PutGroup(char* p, const BYTE* g) {
  p = PutChar(p, kAlphabet[g[0] >> 2]);
  p = PutChar(p, kAlphabet[(g[0] & 3) << 4 | g[1] >> 4]);
  p = PutChar(p, kAlphabet[(g[1] & 15) << 2 | g[2] >> 6]);
  return PutChar(p, kAlphabet[g[2] & 63]);
}

void CBase64Lines::Encode(const BYTE* pData, size_t nLength, std::string& out) {
  if (nLength == 0) return;
  // At most four characters per three bytes, a group more, and a line end
  // before every character in the worst case of a line length of 1.
  const size_t nChars = (nLength / 3 + 2) * 4;
  const size_t nOld = out.size();
  // The size is an upper bound that is cut back at the end. For example, 10 bytes give nChars
  // (3+2)*4=20, and at 76 columns that adds 2*(0+2)=4 bytes for line ends.
  out.resize(nOld + nChars + 2 * (nChars / m_nLineLength + 2));
  char* p = &out[nOld];

  // Leftover bytes from the previous call are completed first. For example, with 1 pending byte
  // and 5 new ones, 2 are taken, a group is written, and 3 are left.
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
    if (nGroups == 0) {
      p = PutGroup(p, pData);
      pData += 3;
      nLength -= 3;
      continue;
    }
    m_nColumn += static_cast<int>(nGroups * 4);
    nLength -= nGroups * 3;
    for (; nGroups > 0; --nGroups, pData += 3, p += 4) {
      const unsigned v = unsigned(pData[0]) << 16 | unsigned(pData[1]) << 8 | pData[2];
      p[0] = kAlphabet[v >> 18];
      p[1] = kAlphabet[(v >> 12) & 63];
      p[2] = kAlphabet[(v >> 6) & 63];
      p[3] = kAlphabet[v & 63];
    }
  }
  // Here either nothing is pending or the input is used up, so fewer than 3 bytes are stored.
  while (nLength > 0) {
    m_group[m_nPending++] = *pData++;
    --nLength;
  }
  out.resize(p - out.data());
}

void CBase64Lines::Finish(std::string& out) {
  char text[16];
  char* p = text;
  if (m_nPending > 0) {
    // With one byte, two characters and "==" are written; with two bytes, three characters and
    // "=". Even at a line length of 1, the 4 characters and their line ends fit in text.
    const BYTE g[3] = {m_group[0], static_cast<BYTE>(m_nPending > 1 ? m_group[1] : 0), 0};
    p = PutChar(p, kAlphabet[g[0] >> 2]);
    p = PutChar(p, kAlphabet[(g[0] & 3) << 4 | g[1] >> 4]);
    p = PutChar(p, m_nPending > 1 ? kAlphabet[(g[1] & 15) << 2] : '=');
    p = PutChar(p, '=');
    out.append(text, p - text);
  }
  if (m_nColumn > 0) out += "\r\n";
  m_nColumn = 0;
  m_nPending = 0;
}

std::string CBase64Lines::Plain(const std::string& bytes) {
  CBase64Lines lines(0);
  std::string out;
  lines.Encode(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), out);
  lines.Finish(out);
  // Finish always closes a line once anything was written, so that line end is removed here.
  if (out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0) out.resize(out.size() - 2);
  return out;
}
