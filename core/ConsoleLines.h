// What a console program writes, as the lines its console would show. Programs
// draw a figure that counts up in place by stepping back over it: a carriage
// return goes back to the line's start, a backspace one character back, and
// what follows writes over what was there. Tabs become spaces; other control
// characters and terminal escape sequences are dropped.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CConsoleLines {
public:
  // The next bytes the program wrote; a character may be cut between two calls.
  void Feed(const char* pData, size_t nLength);

  // The lines ended since the last call, as text the program shows (UTF-8,
  // without trailing blanks).
  std::vector<std::string> TakeFinished();
  // The line being written now, as the console shows it.
  std::string Current() const;
  // Whether anything shown changed since the last TakeFinished.
  bool HasNews() const { return m_bNews; }

private:
  // A console cell: one character's bytes.
  typedef std::string Cell;

  void Put(const Cell& cell);
  void EndLine();
  static std::string Shown(const std::vector<Cell>& cells);

  std::vector<Cell> m_line;
  size_t m_nColumn = 0;
  std::vector<std::string> m_finished;
  Cell m_pending;        // the start of a character cut between two Feeds
  size_t m_nPending = 0; // the bytes that character has
  int m_nEscape = 0;     // 1 after ESC, 2 inside a control sequence
  bool m_bNews = false;
};
