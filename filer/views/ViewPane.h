// The view pane right of the view splitter: the drive list when nothing is
// selected, a summary of several items, and the preview of one file (picture,
// text, version list, web page, player, archive listing, binary dump). Each view
// is made when the pane needs it and destroyed when the pane is cleared; its
// flag tells whether it exists. The window holds one view pane, offers it the
// lists' notifications and its messages, and meets it through IViewPaneHost.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>
#include <afxmt.h>

#include "ArchiveEntrySet.h"
#include "DumpDlg.h"
#include "ExtensionIcons.h"
#include "MediaView.h"
#include "WebView.h"
#include "commands/WindowParts.h"

class CAppSettings;
class CArchiveListBox;
class CArchiveListCtrl;
class CFileInfoPane;
class CSelectionTally;
class CSplitterBar;
class CWindowBarDlg;
struct LoadedPicture;

// What the view pane asks of the window it sits in.
class IViewPaneHost {
public:
  // The pane's rectangle measured again from the view splitter.
  virtual void CalcViewPaneRect() = 0;
  virtual BOOL IsViewZoomed() const = 0;
  // Leaves the maximised view pane.
  virtual void ShowAllPanes() = 0;
  // The window bar's list-style buttons for the list the pane shows.
  virtual void EnableListStyleButtons(BOOL bWide) = 0;
  virtual void DisableListStyleButtons() = 0;
  virtual void SetWindowBarIcon(UINT nButton, int nImage) = 0;
  virtual void SetLineTip(CWnd& line, LPCTSTR lpszText) = 0;
  // The selected item, relative to the current folder.
  virtual const CString& SelectedName() const = 0;
  virtual void IdentifySelectedFile() = 0;
  // The selected archive listed on the job thread into the archive view.
  virtual void ListShownArchive(int nCode) = 0;

protected:
  ~IViewPaneHost() = default;
};

// The window's parts the view pane draws on or beside.
struct ViewPaneParts {
  IFilerFolder& folder;  // the folder the filer shows, and its moves
  CSplitterBar& splitter;  // the view splitter, which moves the views it tracks
  CWindowBarDlg& windowBar;
  CFileInfoPane& infoPane;
  CEdit& infoLine;
  const CRect& viewRect;  // the pane, as the window last measured it
  const CRect& zoomRect;  // the maximised pane
  CImageList& driveIcons;
  ExtensionIconCache fileTypeIcons;  // shared with the file lists
  const ArchiveEntrySet& archiveEntries;  // the shown archive's
};

class CViewPane : public CCmdTarget, public IViewPane {
public:
  CViewPane(CWnd& parent, IViewPaneHost& host, const ViewPaneParts& parts, CAppSettings* const& pSettings);
  CViewPane(const CViewPane&) = delete;
  CViewPane& operator=(const CViewPane&) = delete;

  // The pane's own messages, which arrive at the window (MainMessages.h,
  // PreviewMessages.h); FALSE for any other.
  BOOL OnPaneMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

  // ---- The commands' side (IViewPane) ----
  void PutDriveListBack() override;
  CArchiveListBox* ArchiveBox() override { return m_pArchiveBox; }
  CArchiveListCtrl* ArchiveView() override { return m_pArchiveView; }
  void UpdateArchiveSummary() override;
  void ArchiveBoxSelectionChanged() override { OnArchiveBoxSelChange(); }
  void ShowArchiveViewSelInfo() override;

  // ---- Clearing and filling ----
  // Every view gone, the binary view too, and the window bar's dump box off.
  void Clear();
  // Every view but the binary view, in the order the pane is cleared.
  void DestroyPreviewViews();
  // The view of one identified file and the information pane's texts for it.
  void ShowPreview(int nCode, const CString& strPath);
  // Several items: a row for each kind counted.
  void ShowSelectionSummary(const CSelectionTally& tally);
  // The length of the logical-drive string; 0 when it could not be read.
  int ShowDriveList();
  void DestroyDriveList();
  // The drive roots of the drive list's selected rows, in list order.
  void SelectedDriveRoots(CStringArray& roots);
  // The dump in the preview's place while the window bar's box is checked,
  // the preview again when it is not.
  LRESULT OnBinaryView(WPARAM wParam, LPARAM lParam);
  // Exactly one archive view exists while an archive is shown, of the style
  // "UnpStyle" names (1 list box 3017, 2 list view 3010).
  void CreateArchiveView();
  void DestroyArchiveView();
  // An archive shown without its entries: the reason (wParam of
  // WM_ARCHIVE_UNLISTABLE) and the totals the lister found.
  void ShowUnlistableArchive(WPARAM nReason);
  // The selected entries for the extract and open commands; 0 (after a message)
  // when none is selected, -1 (after a message) when they cannot be handed over.
  int GetArchiveBoxSelCount();
  int GetArchiveBoxSelNames(CString** names, int** indexes, int count);
  int GetArchiveViewSelCount();
  int GetArchiveViewSelNames(CString** names, int count, short mode);

  // ---- Placing ----
  // After a splitter moved: the views the view splitter does not move placed
  // again on the pane.
  void SplitterMoved(BOOL bViewSplitter);
  // Every view on rc: the maximised pane or the pane back in its place.
  void PlaceViews(const CRect& rc);

  // ---- Drawing resources ----
  void CreateViewFont();
  void FreeDrawingResources();

  CWnd m_driveList, m_versionList, m_summaryList;
  CEdit m_textView;
  CStatic m_imageView;
  CWebView m_webView;
  // Flash movies and screen savers are Windows programs: their views say in
  // one line that they do not run here.
  CEdit m_flashView, m_saverView;
  CMediaView m_realView, m_mediaView;
  CDumpDlg m_dumpView;
  CArchiveListBox* m_pArchiveBox = NULL;
  CArchiveListCtrl* m_pArchiveView = NULL;
  // The info line's text while an archive is shown.
  CString m_strInfoLine;
  CFont m_viewFont;
  HBITMAP m_hPictureBitmap = NULL;
  HICON m_hVersionIcon = NULL;
  int m_nPictureFormat = 0;  // the loader's format of the picture shown
  BYTE m_driveSortFlags[7] = {};
  BYTE m_bViewFontCreated = 0;
  BYTE m_bDumpShown = 0;
  BYTE m_bDriveListShown = 0;
  BYTE m_bVersionShown = 0;
  BYTE m_bSummaryShown = 0;
  BYTE m_bTextShown = 0;
  BYTE m_bArchiveViewShown = 0;
  BYTE m_bPictureShown = 0;
  BYTE m_bRealAudioShown = 0;
  BYTE m_bWebShown = 0;
  BYTE m_bMediaShown = 0;
  BYTE m_bFlashShown = 0;
  BYTE m_bSaverShown = 0;

protected:
  afx_msg void OnDriveListColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDriveListDblClk(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnArchiveBoxSelChange();
  afx_msg void OnArchiveBoxDblClk();
  afx_msg void OnArchiveViewItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnArchiveViewClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnArchiveViewRightClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnArchiveViewDblClk(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

private:
  void NumberDriveListRows();
  void CreateDriveList();
  void CreateVersionView();
  void DestroyVersionView();
  void CreateSummaryView();
  void DestroySummaryView();
  void CreateTextView();
  void DestroyTextView();
  // Mode 1 a picture over the pane, mode 2 a 32 x 32 icon at its corner.
  void CreateImageView(short nMode);
  void DestroyImageView();
  void CreateRealView();
  void DestroyRealView();
  void CreateWebView();
  void DestroyWebView();
  void CreateMediaView();
  void DestroyMediaView();
  void CreateFlashView();
  void DestroyFlashView();
  void CreateScreenSaverView(LPCTSTR lpszPath);
  void DestroyScreenSaverView();
  void ShowBinaryView();
  void HideBinaryView();
  // The views the view splitter does not move (picture or icon, version
  // list, screen-saver preview) placed again on the pane.
  void PlaceUntrackedViews();
  void ShowPicture(int nCode, int nFormat, const CString& strPath);
  // Loads the picture scaled by whole percents to fit the room and shows it in
  // the picture static; the file's own size and depth, and the percent.
  LoadedPicture FitPicture(int nFormat, const CString& strPath, const CRect& room, int* pnPercent);
  void ShowTextFile(const CString& strPath);
  void ShowShortcut(const CString& strPath);
  void ShowVersionInfo(LPCTSTR lpszPath);
  // The web view, made when absent, showing a local page or a web address.
  void ShowWebPage(const CString& strUrl);
  // The probes' findings for the information pane.
  void ShowSwfInfo(WPARAM wParam);
  void ShowExeInfo(WPARAM wParam, LPARAM lParam);
  void ShowMp3Info(WPARAM wParam);
  void ShowArchiveListed();
  // The archive view again after a style change: made, filled and placed.
  void RecreateArchiveView(const CRect& rc);
  BOOL DriveListOnScreen();
  short DestroyAndToggleListStyle();
  void RecreateListView(BOOL bDriveList, const CRect& rc);
  void ToggleListStyle(BOOL bWiden);
  void ZoomListStyle();

  CWnd& m_parent;
  IViewPaneHost& m_host;
  IFilerFolder& m_folder;
  CSplitterBar& m_splitter;
  CWindowBarDlg& m_windowBar;
  CFileInfoPane& m_infoPane;
  CEdit& m_infoLine;
  const CRect& m_viewRect;
  const CRect& m_zoomRect;
  CImageList& m_driveIcons;
  const ExtensionIconCache m_fileTypeIcons;
  const ArchiveEntrySet& m_archiveEntries;
  CAppSettings* const& m_pSettings;
  CCriticalSection m_csDriveList;
};
