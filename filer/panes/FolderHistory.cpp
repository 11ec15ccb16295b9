#include "panes/FolderHistory.h"

#include "OwnedArray.h"

CFolderHistory::~CFolderHistory() {
  delete[] m_pVisited;
  delete[] m_pOutput;
}

namespace {

// Folders compare as the file system names them: on this system "/a" and
// "/A" are two folders, so a visit to either is a visit of its own.
void Append(CString*& pItems, int& nCount, int& nPos, const CString& strPath) {
  if (nCount > 0 && pItems[nCount - 1] == strPath) return;
  AppendElement(pItems, nCount, strPath);
  ++nPos;
}

}  // namespace

void CFolderHistory::AddVisitedFolder(CString strPath, BOOL bResetOutputPos) {
  if (m_bVisitedMoved) {
    m_bVisitedMoved = 0;
    m_nVisitedPos = m_nVisitedCount;
  }
  if (bResetOutputPos && m_bOutputMoved) {
    m_bOutputMoved = 0;
    m_nOutputPos = m_nOutputCount;
  }
  Append(m_pVisited, m_nVisitedCount, m_nVisitedPos, strPath);
}

CString CFolderHistory::GoBack() {
  m_bVisitedMoved = 1;
  if (m_nVisitedPos > 1) --m_nVisitedPos;
  return m_nVisitedPos > 0 ? m_pVisited[m_nVisitedPos - 1] : CString();
}

CString CFolderHistory::GoForward() {
  if (m_nVisitedPos < m_nVisitedCount) ++m_nVisitedPos;
  return m_nVisitedPos > 0 ? m_pVisited[m_nVisitedPos - 1] : CString();
}

void CFolderHistory::AddOutputFolder(CString strPath) {
  if (m_bOutputMoved) {
    m_bOutputMoved = 0;
    m_nOutputPos = m_nOutputCount;
  }
  Append(m_pOutput, m_nOutputCount, m_nOutputPos, strPath);
}

CString CFolderHistory::PrevOutputFolder() {
  m_bOutputMoved = 1;
  const CString strTaken = m_nOutputPos > 0 ? m_pOutput[m_nOutputPos - 1] : CString();
  if (m_nOutputPos > 1) --m_nOutputPos;
  return strTaken;
}
