// Bytes as characters of six bits each (Base64's RFC 2045 alphabet unless another is
// given) in lines of a fixed number of characters. A line ends only when the next
// character comes, so every full line holds exactly the line length, whatever it
// is, and no empty line follows a full last one.
#pragma once

#include <win/base.h>

#include <string>

class CSixBitLines {
public:
  static const char kBase64Alphabet[];

  // nLineLength 0: one line however long.
  explicit CSixBitLines(int nLineLength = 76, const char* pszAlphabet = kBase64Alphabet) : m_alphabet(pszAlphabet) {
    Restart(nLineLength);
  }

  // A new text; nColumn characters already stand on its first line.
  void Restart(int nLineLength, int nColumn = 0);
  int Column() const { return m_nColumn; }
  // Bytes waiting for the rest of their group.
  int Pending() const { return m_nPending; }
  void Encode(const BYTE* pData, size_t nLength, std::string& out);
  // The last group with its '=' padding, then CR LF when a line is open.
  void Finish(std::string& out);
  // The padded Base64 form of the bytes on one line, without a line end.
  static std::string Plain(const std::string& bytes);

private:
  char* PutChar(char* p, char c);
  char* PutGroup(char* p, const BYTE* pGroup);

  const char* m_alphabet;
  int m_nLineLength = 76;
  int m_nColumn = 0;
  int m_nPending = 0;
  BYTE m_group[3] = {0, 0, 0};
};
