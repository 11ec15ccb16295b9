// The sources an outside archiver reads, as they were before it ran: the size and
// last-write time of each file among them, at every level of a folder. The program
// stores a file that changes under it as it finds it (a file cut short while it is
// read goes in cut, and the program ends well); the writers that read their sources
// themselves notice that as they read, and this notices it once the program has ended.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include <vector>

namespace writer {

class CSourceStates {
public:
  // sources: the files and folders the program is given, as whole paths.
  void Take(const CStringArray& sources);
  // Whether a file that was there before has another size or time now. A file made
  // or removed since does not count: the program took the tree as it found it, and
  // tells itself of a file it could no longer open.
  BOOL AnyChanged() const;

private:
  struct State {
    size_t nName;  // a hash of the path: the record stays small for a tree of millions
    ULONGLONG nSize;
    ULONGLONG nTime;
    bool operator<(const State& other) const { return nName < other.nName; }
  };
  std::vector<State> m_states;  // in the order of nName
  CStringArray m_sources;
};

}  // namespace writer
