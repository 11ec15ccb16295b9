// Base64 text (the RFC 2045 alphabet) in lines of a fixed number of characters.
// A line ends only when the next character comes, so every full line holds exactly
// the line length, whatever it is, and no empty line follows a full last one.
#pragma once

#include <afx.h>

#include <string>

class CBase64Lines {
public:
  // nLineLength 0: one line however long.
  explicit CBase64Lines(int nLineLength = 76) { Restart(nLineLength); }

  void Restart(int nLineLength);
  void Encode(const BYTE* pData, size_t nLength, std::string& out);
  // The last group with its '=' padding, then CR LF when a line is open.
  void Finish(std::string& out);
  // The padded Base64 form of the bytes on one line, without a line end.
  static std::string Plain(const std::string& bytes);

private:
  char* PutChar(char* p, char c);
  char* PutGroup(char* p, const BYTE* pGroup);

  int m_nLineLength = 76;
  int m_nColumn = 0;
  int m_nPending = 0;
  BYTE m_group[3] = {0, 0, 0};
};
