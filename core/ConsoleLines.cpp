#include "ConsoleLines.h"

#include "win/text.h"

namespace {

const unsigned char kEscape = 0x1B;
const size_t kTabWidth = 8;
// Past this a line is cut: the program's window shows no more of it, and a
// program that never ends its line does not take memory without end.
const size_t kLongestLine = 4096;

// The bytes of the character a byte starts; 1 for a byte no character starts with.
size_t CharacterLength(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 1;
}

bool IsContinuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

void TrimEnd(std::string& str) {
  const size_t nEnd = str.find_last_not_of(' ');
  str.erase(nEnd == std::string::npos ? 0 : nEnd + 1);
}

}  // namespace

void CConsoleLines::Feed(const char* pData, size_t nLength) {
  for (size_t i = 0; i < nLength; ++i) {
    const unsigned char c = static_cast<unsigned char>(pData[i]);
    if (m_nPending) {
      if (IsContinuation(c)) {
        m_pending += static_cast<char>(c);
        if (m_pending.size() == m_nPending) {
          Put(m_pending);
          m_pending.clear();
          m_nPending = 0;
        }
        continue;
      }
      // A character cut short: its bytes stand for themselves.
      for (char b : m_pending) Put(Cell(1, b));
      m_pending.clear();
      m_nPending = 0;
    }
    if (m_nEscape == 1) {
      m_nEscape = c == '[' ? 2 : 0;
      continue;
    }
    if (m_nEscape == 2) {
      if (c >= 0x40 && c <= 0x7E) m_nEscape = 0;
      continue;
    }
    switch (c) {
      case '\n':
        EndLine();
        continue;
      case '\r':
        m_nColumn = 0;
        continue;
      case '\b':
        if (m_nColumn > 0) --m_nColumn;
        continue;
      case '\t':
        do Put(" ");
        while (m_nColumn % kTabWidth != 0 && m_nColumn < kLongestLine);
        continue;
      case kEscape:
        m_nEscape = 1;
        continue;
      default:
        break;
    }
    if (c < 0x20 || c == 0x7F) continue;
    const size_t nCharacter = CharacterLength(c);
    if (nCharacter == 1) {
      Put(Cell(1, static_cast<char>(c)));
    } else {
      m_pending.assign(1, static_cast<char>(c));
      m_nPending = nCharacter;
    }
  }
}

void CConsoleLines::Put(const Cell& cell) {
  if (m_nColumn >= kLongestLine) return;
  if (m_nColumn < m_line.size())
    m_line[m_nColumn] = cell;
  else
    m_line.push_back(cell);
  ++m_nColumn;
  m_bNews = true;
}

void CConsoleLines::EndLine() {
  m_finished.push_back(Shown(m_line));
  m_line.clear();
  m_nColumn = 0;
  m_bNews = true;
}

std::vector<std::string> CConsoleLines::TakeFinished() {
  std::vector<std::string> finished;
  finished.swap(m_finished);
  m_bNews = false;
  return finished;
}

std::string CConsoleLines::Current() const { return Shown(m_line); }

// A program that does not write UTF-8 writes the system's old Japanese code here;
// bytes that are neither are shown as '?', never passed on as broken text.
std::string CConsoleLines::Shown(const std::vector<Cell>& cells) {
  std::string bytes;
  for (const Cell& cell : cells) bytes += cell;
  TrimEnd(bytes);
  if (!bfwin::IsValidUtf8(bytes)) {
    std::string converted;
    if (bfwin::Cp932ToUtf8(bytes, &converted)) {
      bytes.swap(converted);
    } else {
      for (const Cell& cell : cells) converted += bfwin::IsValidUtf8(cell) ? cell : std::string("?");
      TrimEnd(converted);
      bytes.swap(converted);
    }
  }
  return bytes;
}
