// The two navigation histories of the filer: the folders the user went to
// (back and forward) and the output folders of finished jobs (the output
// button). Both only grow while the window lives; nothing is saved.
#pragma once

#include <afx.h>

class CFolderHistory {
public:
  CFolderHistory() = default;
  CFolderHistory(const CFolderHistory&) = delete;
  CFolderHistory& operator=(const CFolderHistory&) = delete;
  virtual ~CFolderHistory();

  // A visit always goes to the end of the list: entries after a position
  // that was stepped back to stay. A path equal to the last entry adds
  // nothing. resetOutputPos makes the output button start again at the newest.
  void AddVisitedFolder(CString strPath, BOOL bResetOutputPos);
  // Steps back (staying at the first entry) and returns the folder there;
  // "" while the list is empty.
  CString GoBack();
  CString GoForward();
  void AddOutputFolder(CString strPath);
  // The output folder at the position, then one step back: the first call
  // after an append gives the newest.
  CString PrevOutputFolder();

  BYTE m_bOutputMoved = 0;
  BYTE m_bVisitedMoved = 0;
  int m_nVisitedPos = 0;  // 1-based; 0 while empty
  int m_nOutputPos = 0;
  int m_nVisitedCount = 0;
  int m_nOutputCount = 0;
  CString* m_pVisited = NULL;  // oldest first
  CString* m_pOutput = NULL;
};
