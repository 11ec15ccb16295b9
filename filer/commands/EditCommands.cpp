// The Edit menu: selecting in the file list, the active pane and the shown
// archive's list (all, inverted, all of the same type), files cut or copied
// to the clipboard and pasted into the current folder, and names as text.
#include "commands/EditCommands.h"
#include "panes/FolderWatcher.h"
#include "panes/FilerLists.h"

#include <commctrl.h>

#include <set>
#include <string>

#include "AppSettings.h"
#include "ArchiveListBox.h"
#include "ArchiveListCtrl.h"
#include "BrineFarrowApp.h"
#include "Files.h"
#include "PathNames.h"
#include "TextClipboard.h"
#include "resource.h"
#include "UiText.h"

namespace {

// One multiple-selection list as the selection commands see it.
class CSelectableList {
public:
  // The interface InvertSelection and SelectSameType work through, so one routine serves list
  // boxes and the list view alike.
  virtual ~CSelectableList() = default;
  virtual int Count() = 0;
  virtual BOOL IsSelected(int nIndex) = 0;
  virtual void Select(int nIndex, BOOL bSelect) = 0;
  virtual void SelectAll(BOOL bSelect) = 0;
  virtual BOOL IsFolder(int nIndex) = 0;
  // The ".." item of a pane: it stands for the parent, so no type takes it.
  virtual BOOL IsParent(int) { return FALSE; }
  // The name whose extension is the item's type.
  virtual CString TypeName(int nIndex) = 0;
  virtual void ShowTop() {}
  virtual void Repaint() = 0;

  // Asks every item in turn, so the cost grows with the list's length.
  int SelectedCount() {
    int nSelected = 0;
    for (int i = 0; i < Count(); i++)
      if (IsSelected(i)) nSelected++;
    return nSelected;
  }
};

// The file list, a pane or the archive list box.
class CBoxSelection : public CSelectableList {
public:
  // The kind chooses the static_cast in IsFolder, IsParent and TypeName, so the box must really be
  // a CPaneListBox for kPane and a CArchiveListBox for kArchiveBox.
  enum Kind { kFiles, kPane, kArchiveBox };
  CBoxSelection(CListBox& box, Kind kind) : m_box(box), m_kind(kind) {}
  int Count() override { return m_box.GetCount(); }
  BOOL IsSelected(int nIndex) override { return m_box.GetSel(nIndex) > 0; }
  void Select(int nIndex, BOOL bSelect) override { m_box.SetSel(nIndex, bSelect); }
  void SelectAll(BOOL bSelect) override {
    // A range given backwards clears it.
    const int nLast = Count() - 1;
    // The range is first to last, for example 0..4 to select five items and 4..0 to clear them; an
    // empty list sends nothing.
    if (nLast >= 0)
      m_box.SendMessage(LB_SELITEMRANGEEX, bSelect ? 0 : nLast, bSelect ? nLast : 0);
  }
  BOOL IsFolder(int nIndex) override {
    if (m_kind == kPane) return static_cast<CPaneListBox&>(m_box).IsItemFolder(nIndex);
    if (m_kind == kArchiveBox) return static_cast<CArchiveListBox&>(m_box).IsItemFolder(nIndex);
    // Items of the plain file list never count as folders, so same-type matching there goes by
    // extension alone.
    return FALSE;
  }
  BOOL IsParent(int nIndex) override {
    return m_kind == kPane && static_cast<CPaneListBox&>(m_box).IsItemParent(nIndex);
  }
  // A pane gives its item name; the archive box and the file list give their item text.
  CString TypeName(int nIndex) override {
    CString strName;
    if (m_kind == kPane)
      static_cast<CPaneListBox&>(m_box).GetItemName(nIndex, strName);
    else if (m_kind == kArchiveBox)
      static_cast<CArchiveListBox&>(m_box).GetItemText(nIndex, strName);
    else
      static_cast<CIconListBox&>(m_box).GetItemText(nIndex, strName);
    return strName;
  }
  void ShowTop() override { m_box.SetTopIndex(0); }
  void Repaint() override { m_box.Invalidate(); }

private:
  CListBox& m_box;
  Kind m_kind;
};

// The archive list view; its rows are the entries of the name list, whose
// first character marks folders.
class CViewSelection : public CSelectableList {
public:
  // Row n reads entry n of theApp.m_lstArchiveEntries; a row without an entry reads as empty, so
  // it is neither a folder nor of any type.
  explicit CViewSelection(CArchiveListCtrl& view) : m_view(view) {}
  int Count() override { return m_view.GetItemCount(); }
  BOOL IsSelected(int nIndex) override { return (m_view.GetItemState(nIndex, LVIS_SELECTED) & LVIS_SELECTED) != 0; }
  void Select(int nIndex, BOOL bSelect) override { m_view.SetItemState(nIndex, bSelect ? LVIS_SELECTED : 0, LVIS_SELECTED); }
  // Each row is set on its own, one SetItemState per row.
  void SelectAll(BOOL bSelect) override {
    for (int i = 0; i < Count(); i++) Select(i, bSelect);
  }
  BOOL IsFolder(int nIndex) override {
    const CString strEntry = Entry(nIndex);
    return !strEntry.IsEmpty() && strEntry[0] == 'd';
  }
  // Drops the first character, the marker, so that the rest is the name.
  CString TypeName(int nIndex) override { return Entry(nIndex).Mid(1); }
  void Repaint() override { m_view.Invalidate(); }

private:
  CString Entry(int nIndex) {
    POSITION pos = theApp.m_lstArchiveEntries.FindIndex(nIndex);
    return pos != NULL ? theApp.m_lstArchiveEntries.GetAt(pos) : CString();
  }
  CArchiveListCtrl& m_view;
};

// Tells the caller which display update to follow with.
enum InvertResult { kInvertEmpty, kInvertSelectedAll, kInvertCleared, kInvertFlipped };

// Nothing selected means everything gets selected, with no repaint; everything selected means it
// all gets cleared. A mixed selection is flipped item by item: of four items with 1 and 3
// selected, 0 and 2 end up selected, and the list scrolls to its top.
InvertResult InvertSelection(CSelectableList& list) {
  const int nCount = list.Count();
  if (nCount == 0) return kInvertEmpty;
  const int nSelected = list.SelectedCount();
  if (nSelected == 0) {
    list.SelectAll(TRUE);
    return kInvertSelectedAll;
  }
  if (nSelected == nCount) {
    list.SelectAll(FALSE);
    list.Repaint();
    return kInvertCleared;
  }
  for (int i = 0; i < nCount; i++) list.Select(i, !list.IsSelected(i));
  list.ShowTop();
  list.Repaint();
  return kInvertFlipped;
}

// The type of a name: its extension (".tar.gz" whole), without regard to
// case; empty for none.
std::string TypeOf(const CString& strName) {
  // Lowercased, so "A.TXT" and "b.txt" share a type.
  CString strExt = GetExtension(GetEntryName(strName));
  strExt.MakeLower();
  return static_cast<LPCTSTR>(strExt);
}

// Adds to the selection every item of a type already selected; nothing is
// deselected. FALSE when nothing was selected to begin with.
BOOL SelectSameType(CSelectableList& list, BOOL bFoldersTakePart) {
  // Two passes. The first gathers the types of the selected items other than the parent, noting
  // folders and extensionless names on their own. The second adds the unselected items that match.
  // With "a.TXT" and "b" selected, "c.txt" and "d" are added and "e.doc" is not.
  const int nCount = list.Count();
  BOOL bAnyFolder = FALSE, bAnyPlain = FALSE, bAnySelected = FALSE;
  std::set<std::string> types;
  for (int i = 0; i < nCount; i++) {
    if (!list.IsSelected(i) || list.IsParent(i)) continue;
    bAnySelected = TRUE;
    if (list.IsFolder(i)) {
      bAnyFolder = TRUE;
      continue;
    }
    const std::string strType = TypeOf(list.TypeName(i));
    if (strType.empty())
      bAnyPlain = TRUE;
    else
      types.insert(strType);
  }
  // A selection holding only ".." counts as nothing selected.
  if (!bAnySelected) return FALSE;
  for (int i = 0; i < nCount; i++) {
    if (list.IsSelected(i) || list.IsParent(i)) continue;
    BOOL bMatch;
    if (list.IsFolder(i)) {
      // Folders join only when the caller allows it and at least one folder was selected.
      bMatch = bFoldersTakePart && bAnyFolder;
    } else {
      const std::string strType = TypeOf(list.TypeName(i));
      bMatch = strType.empty() ? bAnyPlain : types.count(strType) > 0;
    }
    if (bMatch) list.Select(i, TRUE);
  }
  return TRUE;
}

}  // namespace

BEGIN_MESSAGE_MAP(CEditCommands, CCommandGroup)
ON_COMMAND(ID_EDIT_SELECTALL, OnEditSelectAll)
ON_COMMAND(ID_EDIT_INVERTSELECTION, OnEditInvertSelection)
ON_COMMAND(ID_EDIT_SELECTSAMETYPE, OnEditSelectSameType)
ON_COMMAND(ID_EDIT_CUTFILES, OnEditCutFiles)
ON_COMMAND(ID_EDIT_CUTFOLDER, OnEditCutFolder)
ON_COMMAND(ID_EDIT_COPYFILES, OnEditCopyFiles)
ON_COMMAND(ID_EDIT_COPYFOLDER, OnEditCopyFolder)
ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
ON_COMMAND(ID_EDIT_COPYFILENAMES, OnEditCopyFileNames)
ON_COMMAND(ID_EDIT_COPYFOLDERFILENAMES, OnEditCopyFolderFileNames)
ON_COMMAND(ID_EDIT_PANECUT, OnPaneCut)
ON_COMMAND(ID_EDIT_PANECOPY, OnPaneCopy)
ON_COMMAND(ID_EDIT_PANECOPYNAMES, OnPaneCopyNames)
ON_COMMAND(ID_CTX_ENTRY_SELECTALL, OnArchiveSelectAll)
ON_COMMAND(ID_CTX_ENTRY_INVERT, OnArchiveInvertSelection)
ON_COMMAND(ID_CTX_ENTRY_SAMETYPE, OnArchiveSelectSameType)
END_MESSAGE_MAP()

// ---------------------------------------------------------------------------
// Selection in the file list or the active pane.

void CEditCommands::OnEditSelectAll() { SelectInFiler(ID_EDIT_SELECTALL); }
void CEditCommands::OnEditInvertSelection() { SelectInFiler(ID_EDIT_INVERTSELECTION); }
void CEditCommands::OnEditSelectSameType() { SelectInFiler(ID_EDIT_SELECTSAMETYPE); }

void CEditCommands::SelectInFiler(UINT nCommand) {
  // Read before LeaveZoomedView, which may change it.
  const BOOL bWasZoomed = m_views.IsViewZoomed();
  m_folder.LeaveZoomedView();
  if (m_folder.CheckCurrentFolder() == -1) return;
  CWaitCursor wait;
  const BOOL bPanes = m_views.PanesShown();
  CListBox* const pBox = m_views.SelectionListBox();
  if (pBox == NULL || pBox->m_hWnd == NULL) return;
  CBoxSelection list(*pBox, bPanes ? CBoxSelection::kPane : CBoxSelection::kFiles);
  const int nCount = list.Count();
  // A pane whose only item is ".." has nothing real to select, so the commands show its folder
  // instead.
  const BOOL bOnlyParent = bPanes && nCount == 1 && list.IsParent(0);

  // The drive list, left where the maximised pane had it, goes back to the
  // view pane when nothing selected will replace it.
  if (nCommand != ID_EDIT_SELECTALL && bWasZoomed && (nCount == 0 || list.SelectedCount() == 0)) m_views.ViewPane().PutDriveListBack();

  if (nCommand == ID_EDIT_SELECTALL) {
    list.SelectAll(TRUE);
    // With nothing to select, the status shows the folder rather than a file: the file list resets
    // count, title and date, a pane shows its path.
    m_views.IdentifySelectedFile();
    if (!bPanes && nCount == 0) {
      m_views.UpdateCountAndTitle();
      m_folder.ShowFolderDate("");
    } else if (bPanes && (nCount == 0 || bOnlyParent)) {
      ShowActivePaneFolder();
      if (bOnlyParent) list.Repaint();
    }
    return;
  }

  if (nCommand == ID_EDIT_INVERTSELECTION) {
    if (bOnlyParent) {
      ShowActivePaneFolder();
      list.Repaint();
      return;
    }
    // kInvertSelectedAll falls to default, which only identifies the selected file.
    switch (InvertSelection(list)) {
      case kInvertEmpty:
        return;
      case kInvertCleared:
        m_views.IdentifySelectedFile();
        if (bPanes) {
          ShowActivePaneFolder();
        } else {
          m_views.UpdateCountAndTitle();
          m_folder.ShowFolderDate("");
        }
        return;
      default:
        m_views.IdentifySelectedFile();
        return;
    }
  }

  // Folders take part only in panes; file-list items are never folders anyway.
  if (nCount > 0 && SelectSameType(list, bPanes)) m_views.IdentifySelectedFile();
}

void CEditCommands::ShowActivePaneFolder() {
  m_views.ShowActivePanePath();
  m_folder.ShowFolderDate("");
}

// ---------------------------------------------------------------------------
// Selection in the shown archive's list.

void CEditCommands::OnArchiveSelectAll() { SelectInArchive(ID_CTX_ENTRY_SELECTALL); }
void CEditCommands::OnArchiveInvertSelection() { SelectInArchive(ID_CTX_ENTRY_INVERT); }
void CEditCommands::OnArchiveSelectSameType() { SelectInArchive(ID_CTX_ENTRY_SAMETYPE); }

void CEditCommands::SelectInArchive(UINT nCommand) {
  if (m_folder.CurrentFolderMoved()) return;
  // Style 1 shows the archive in a list box; any other style uses the list view.
  if (m_pSettings->m_nUnpStyle == 1) {
    CArchiveListBox* const pBox = m_views.ViewPane().ArchiveBox();
    if (pBox == NULL || pBox->m_hWnd == NULL) return;
    CBoxSelection list(*pBox, CBoxSelection::kArchiveBox);
    if (nCommand == ID_CTX_ENTRY_SELECTALL) {
      list.SelectAll(TRUE);
    } else if (nCommand == ID_CTX_ENTRY_INVERT) {
      const InvertResult result = InvertSelection(list);
      if (result == kInvertEmpty) return;
      if (result == kInvertCleared) {
        m_views.ViewPane().UpdateArchiveSummary();
        return;
      }
    } else if (!SelectSameType(list, TRUE)) {
      return;
    }
    // Reached after select all, after an invert that flipped or selected all, and after a
    // same-type pass that found a selection.
    m_views.ViewPane().ArchiveBoxSelectionChanged();
    return;
  }
  CArchiveListCtrl* const pView = m_views.ViewPane().ArchiveView();
  if (pView == NULL || pView->m_hWnd == NULL) return;
  CViewSelection list(*pView);
  if (nCommand == ID_CTX_ENTRY_SELECTALL) {
    list.SelectAll(TRUE);
  } else if (nCommand == ID_CTX_ENTRY_INVERT) {
    // The list view flips every row directly rather than through InvertSelection, so it never
    // selects all or clears as a special case.
    for (int i = 0; i < list.Count(); i++) list.Select(i, !list.IsSelected(i));
  } else {
    // The result is not checked; the selection info updates even when nothing was selected.
    SelectSameType(list, TRUE);
  }
  m_views.ViewPane().ShowArchiveViewSelInfo();
  if (nCommand == ID_CTX_ENTRY_INVERT && list.SelectedCount() == 0) m_views.ViewPane().UpdateArchiveSummary();
}

// ---------------------------------------------------------------------------
// The file clipboard.

void CEditCommands::OnEditCutFiles() { PutFileListOnClipboard(TRUE); }
void CEditCommands::OnEditCopyFiles() { PutFileListOnClipboard(FALSE); }
void CEditCommands::OnEditCutFolder() { PutCurrentFolderOnClipboard(TRUE); }
void CEditCommands::OnEditCopyFolder() { PutCurrentFolderOnClipboard(FALSE); }
void CEditCommands::OnPaneCut() { PutPaneSelectionOnClipboard(TRUE); }
void CEditCommands::OnPaneCopy() { PutPaneSelectionOnClipboard(FALSE); }

void CEditCommands::PutFileListOnClipboard(BOOL bCut) {
  if (m_folder.CurrentFolderMoved()) return;
  CStringArray names;
  // No selection puts nothing on the clipboard and leaves the clipboard as it was.
  if (!m_selection.TakeFileListSelection(names)) return;
  m_fileClipboard.SetFiles(m_folder.CurrentFolder(), names.GetData(), static_cast<int>(names.GetSize()), bCut);
}

void CEditCommands::PutCurrentFolderOnClipboard(BOOL bCut) {
  if (m_folder.CurrentFolderMoved()) return;
  // The folder itself, not its contents; a drive root keeps its backslash,
  // as "C:" alone would name the drive's current folder.
  CString strFolder = m_folder.CurrentFolder();
  // "C:\" stays whole, while "C:\Work\" becomes "C:\Work".
  if (strFolder.GetLength() > 3 && strFolder.Right(1) == "\\") strFolder = strFolder.Left(strFolder.GetLength() - 1);
  const CString strNone;
  m_fileClipboard.SetFiles(strFolder, &strNone, 1, bCut);
}

void CEditCommands::PutPaneSelectionOnClipboard(BOOL bCut) {
  if (m_folder.CurrentFolderMoved()) return;
  CStringArray names;
  if (!m_selection.TakePaneSelection(names, 0)) return;
  m_fileClipboard.SetFiles(m_folder.CurrentFolder(), names.GetData(), static_cast<int>(names.GetSize()), bCut);
}

void CEditCommands::OnEditPaste() {
  if (m_folder.CurrentFolderMoved()) return;
  CWaitCursor wait;
  // A watcher without a running thread is not paused and so not resumed.
  CFolderWatcher* suspended[2] = {};
  int nSuspended = 0;
  // Resumed below in the reverse order of pausing, and only those whose Suspend succeeded.
  if (m_folder.MainWatcher().Suspend() != static_cast<DWORD>(-1)) suspended[nSuspended++] = &m_folder.MainWatcher();
  CFolderWatcher* const pRight = m_folder.RightPaneWatcher();
  if (pRight != NULL && pRight->Suspend() != static_cast<DWORD>(-1)) suspended[nSuspended++] = pRight;
  // The main window stays disabled for the whole paste and is enabled again after the watchers
  // resume.
  m_jobs.EnableMainWindow(FALSE);
  m_fileClipboard.Paste(m_folder.CurrentFolder());
  while (nSuspended > 0) suspended[--nSuspended]->Resume();
  m_jobs.EnableMainWindow(TRUE);
  // Puts the wait cursor back in case Paste changed it.
  wait.Restore();
  m_owner.SetForegroundWindow();
}

// ---------------------------------------------------------------------------
// Names as text.

void CEditCommands::CopyTextToClipboard(const char* pszText) { ::CopyTextToClipboard(pszText); }

void CEditCommands::OnEditCopyFileNames() {
  if (m_folder.CurrentFolderMoved()) return;
  CStringArray names;
  if (m_selection.TakeFileListSelection(names)) CopyNamesAsText(names, FALSE);
}

void CEditCommands::OnEditCopyFolderFileNames() {
  if (m_folder.CurrentFolderMoved()) return;
  CStringArray names;
  m_folder.CollectFolderFiles(m_folder.CurrentFolder(), names);
  // A folder without files copies nothing and shows no status.
  if (names.GetSize() > 0) CopyNamesAsText(names, TRUE);
}

void CEditCommands::OnPaneCopyNames() {
  if (m_folder.CurrentFolderMoved()) return;
  CStringArray names;
  if (m_selection.TakePaneSelection(names, 0)) CopyNamesAsText(names, FALSE);
}

// A single name is copied bare, with no line break. Several names each end in CRLF, so "a" and "b"
// give "a\r\nb\r\n", and bSkipEmpty drops empty entries. Status pane 1 shows progress and then
// completion.
void CEditCommands::CopyNamesAsText(const CStringArray& names, BOOL bSkipEmpty) {
  m_views.ShowStatusText(1, UiTextPtr(IDS_FILER_STATUS_TRANSFERRING));
  std::string text;
  if (names.GetSize() == 1) {
    text = static_cast<LPCTSTR>(names[0]);
  } else {
    for (INT_PTR i = 0; i < names.GetSize(); i++) {
      if (bSkipEmpty && names[i].IsEmpty()) continue;
      text += static_cast<LPCTSTR>(names[i]);
      text += "\r\n";
      // A long list keeps the window answering.
      MSG msg;
      // Pending messages are dispatched after every name, so other commands can run before the
      // copy finishes.
      while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
      }
    }
  }
  CopyTextToClipboard(text.c_str());
  m_views.ShowStatusText(1, UiTextPtr(IDS_FILER_STATUS_COPY_DONE));
}
