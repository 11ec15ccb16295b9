// The view pane's preview of the identified selection: the view of one file
// and the information pane's fields for it, or the summary of several items;
// an archive's listing runs on the job thread through the window. Selecting a
// file only ever reads it: nothing is started or opened in another program;
// only an Internet shortcut's web address is fetched (a playlist's own web
// addresses are not).
#include "views/ViewPane.h"

#include <commctrl.h>
#include <objbase.h>

#include <vector>

#include "AppSettings.h"
#include "ArchiveListBox.h"
#include "BrineFarrowApp.h"
#include "Files.h"
#include "FileType.h"
#include "HeadReader.h"
#include "InternetShortcut.h"
#include "PictureLoad.h"
#include "Playlist.h"
#include "PreviewMessages.h"
#include "PreviewPlan.h"
#include "SelectionSummary.h"
#include "SizeText.h"
#include "VersionRows.h"
#include "views/FileInfoPane.h"
#include "resource.h"
#include "UiText.h"

namespace {

// A .url file is a few lines; anything longer is not read further.
constexpr int kMaxShortcutBytes = 64 * 1024;

// The bytes of a file's head: at most nMax, the whole file when shorter.
bool ReadHeadBytes(LPCTSTR lpszPath, int nMax, std::vector<BYTE>& buf, int* pnRead) {
  // The count is cleared before the open, so a file that cannot be opened gives false with 0 bytes
  // read.
  CHeadReader reader;
  *pnRead = 0;
  if (!reader.Open(lpszPath)) return false;
  *pnRead = reader.ReadHead(nMax, buf);
  return true;
}

// Text for an edit: NUL bytes shown as '.', a text that is not UTF-8 read as
// CP932 (the text files of a Windows machine), and a character the read
// limit cut in two left out.
CString TextForView(std::vector<BYTE>& buf, int n) {
  // NULs are replaced in the caller's buffer itself, because the CString built from c_str() below
  // would end at the first zero byte and hide the rest of the text.
  for (int i = 0; i < n; i++)
    if (buf[i] == 0) buf[i] = '.';
  std::string text(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(n));
  // Valid UTF-8 is shown as read; otherwise the steps run in order: trim a cut character, read as
  // CP932, read as CP932 without a lone trailing byte, then the archive-name conversion.
  if (!bfwin::IsValidUtf8(text)) {
    // The last character may be cut by the limit: at most three bytes are
    // dropped to make the rest whole.
    for (int cut = 1; cut <= 3 && cut <= n; cut++)
      if (bfwin::IsValidUtf8(std::string_view(text).substr(0, text.size() - cut))) {
        // Example: five bytes whose last two begin a three-byte character fail at cut 1 and pass
        // at cut 2, leaving three bytes; the cut <= n test keeps size minus cut from wrapping on a
        // short text.
        text.resize(text.size() - cut);
        return CString(text.c_str());
      }
    // Only text that trimming could not mend reaches CP932; when the whole text fails to convert,
    // it is tried once more with its last byte dropped.
    std::string utf8;
    std::string_view cp = text;
    // A lead byte left alone at the end by the limit has no character.
    if (!bfwin::Cp932ToUtf8(cp, &utf8) && !cp.empty() && bfwin::Cp932ToUtf8(cp.substr(0, cp.size() - 1), &utf8))
      return CString(utf8.c_str());
    // Also the return of a first conversion that succeeded, since the test above then falls
    // through with utf8 filled.
    if (!utf8.empty()) return CString(utf8.c_str());
    // Taken only when the CP932 readings left utf8 empty.
    return CString(bfwin::NameFromArchive(text, false).c_str());
  }
  return CString(text.c_str());
}

// The address of an Internet shortcut; empty when it names none.
CString ShortcutAddress(LPCTSTR lpszPath) {
  std::vector<BYTE> buf;
  int n = 0;
  // A file that cannot be opened gives an empty address; n bounds the view, so no byte past the
  // read is parsed.
  if (!ReadHeadBytes(lpszPath, kMaxShortcutBytes, buf, &n)) return CString();
  return CString(web::InternetShortcutUrl(std::string_view(reinterpret_cast<const char*>(buf.data()), n)).c_str());
}

// The local files a playlist or metafile names; false for a file that is
// none (a .ram or .rmp may hold the media itself).
bool PlaylistFiles(LPCTSTR lpszPath, std::vector<CString>* pFiles) {
  // The kind test goes by path only; the head read and IsPlaylistText then turn away a file of
  // that kind holding no playlist text, so the caller opens it as media.
  if (PlaylistKindOf(lpszPath) == PlaylistKind::kNone) return false;
  std::vector<BYTE> buf;
  int n = 0;
  if (!ReadHeadBytes(lpszPath, static_cast<int>(kMaxPlaylistBytes), buf, &n)) return false;
  const std::string_view bytes(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(n));
  if (!IsPlaylistText(bytes)) return false;
  // Entries are appended and pFiles is not cleared, so the caller passes an empty vector.
  for (const std::string& file : PlaylistLocalFiles(lpszPath, bytes)) pFiles->push_back(file.c_str());
  return true;
}

}  // namespace

// ---- The preview by code ----

void CViewPane::ShowPreview(int nCode, const CString& strPath) {
  // The description's format and category are written first and some actions below write over
  // them: the executable case replaces the format, the shortcut and picture paths the title. With
  // no format given, the format field keeps what it held.
  const FileTypeDescription& d = DescribeFileType(nCode);
  const PreviewPlan& plan = PreviewPlanFor(nCode);
  if (d.lpszFormat != NULL) *m_infoPane.Field(IDC_INFO_FORMAT) = d.lpszFormat;
  *m_infoPane.Field(IDC_INFO_TITLE) = d.lpszCategory;
  if (plan.lpszTitle != NULL && m_infoLine.m_hWnd != NULL) m_infoLine.SetWindowText(plan.lpszTitle);

  // Each view is made on first use, guarded by its shown flag, so a later preview of the same kind
  // reuses the window.
  switch (plan.nAction) {
    case kActListArchive:
      if (!m_bArchiveViewShown) CreateArchiveView();
      // The listing itself is left to the host with the file's code; the archive box is only shown
      // here, and only once its window exists.
      m_host.ListShownArchive(nCode);
      if (m_pArchiveBox != NULL && m_pArchiveBox->m_hWnd != NULL) m_pArchiveBox->ShowWindow(SW_SHOW);
      break;
    case kActLoadPicture:
      ShowPicture(nCode, plan.nPictureFormat, strPath);
      break;
    case kActReadText:
      ShowTextFile(strPath);
      break;
    case kActShowMovie:
      if (!m_bFlashShown) CreateFlashView();
      m_flashView.ShowWindow(SW_SHOW);
      break;
    case kActShowExecutable: {
      if (!m_bVersionShown) CreateVersionView();
      CString strExe = GetExeType(strPath);
      *m_infoPane.Field(IDC_INFO_FORMAT) = strExe.IsEmpty() ? CString("Not Executable") : strExe;
      ShowVersionInfo(strPath);
      m_versionList.ShowWindow(SW_SHOW);
      break;
    }
    case kActShowPage:
      ShowWebPage(strPath);
      break;
    case kActShowInternetShortcut:
      *m_infoPane.Field(IDC_INFO_TITLE) = UiTextPtr(IDS_FILER_INFO_SHORTCUT);
      // An address that could not be read goes to Navigate as an empty string.
      ShowWebPage(ShortcutAddress(strPath));
      break;
    case kActResolveShortcut:
      ShowShortcut(strPath);
      break;
    case kActSaverPlaceholder:
      if (!m_bSaverShown) CreateScreenSaverView(strPath);
      break;
    case kActOpenMedia: {
      // The plan's view picks which of the two CMediaView members plays the file, so RealAudio and
      // other media each keep their own player.
      const bool bReal = plan.nView == kViewRealAudio;
      if (bReal && !m_bRealAudioShown) CreateRealView();
      if (!bReal && !m_bMediaShown) CreateMediaView();
      CMediaView& view = bReal ? m_realView : m_mediaView;
      std::vector<CString> list;
      if (PlaylistFiles(strPath, &list))
        view.OpenList(list);
      else
        view.Open(strPath);
      view.ShowWindow(SW_SHOW);
      break;
    }
    default:
      break;
  }
}

void CViewPane::ShowWebPage(const CString& strUrl) {
  if (!m_bWebShown) CreateWebView();
  m_webView.Navigate(strUrl);
  m_webView.ShowWindow(SW_SHOW);
}

LoadedPicture CViewPane::FitPicture(int nFormat, const CString& strPath, const CRect& room, int* pnPercent) {
  // Example: an 800x600 picture at 50 percent becomes 400x300; a 60-pixel side at 1 percent gives
  // 0 and is raised to 1.
  LoadedPicture picture = LoadPictureFile(strPath, nFormat, room.Width(), room.Height());
  const int nPercent = PictureZoomPercent(picture.nWidth, picture.nHeight, room.Width(), room.Height());
  // The previous scaled bitmap belongs to the pane and is deleted before a new one is made, so
  // only one lives at a time.
  if (m_hPictureBitmap != NULL) {
    ::DeleteObject(m_hPictureBitmap);
    m_hPictureBitmap = NULL;
  }
  // A pane without area shows no picture; its texts are still given.
  if (picture.hBitmap != NULL && nPercent > 0) {
    const int cx = picture.nWidth * nPercent / 100, cy = picture.nHeight * nPercent / 100;
    m_hPictureBitmap = ScaleBitmap(picture.hBitmap, cx > 0 ? cx : 1, cy > 0 ? cy : 1);
  }
  // The loaded bitmap is deleted once scaled, so the returned LoadedPicture carries only its
  // dimensions and a NULL handle.
  if (picture.hBitmap != NULL) {
    ::DeleteObject(picture.hBitmap);
    picture.hBitmap = NULL;
  }
  // With no scaled bitmap this sets NULL and the control shows nothing; the pane keeps the handle
  // and deletes it on the next call.
  m_imageView.SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_hPictureBitmap));
  m_nPictureFormat = nFormat;
  *pnPercent = nPercent;
  return picture;
}

void CViewPane::ShowPicture(int nCode, int nFormat, const CString& strPath) {
  if (!m_bPictureShown) CreateImageView(1);
  int nPercent = 0;
  const LoadedPicture picture = FitPicture(nFormat, strPath, m_viewRect, &nPercent);
  // A picture that could not be read shows its zero sizes and a scale of 100 instead of the
  // computed percent.
  const bool bRead = picture.nWidth > 0 && picture.nHeight > 0;
  CString s;
  s.Format(UiTextPtr(IDS_FILER_INFO_PICTURE_SIZE), picture.nWidth, picture.nHeight, picture.nDepth);
  *m_infoPane.Field(IDC_INFO_DETAIL1) = s;
  s.Format(UiTextPtr(IDS_FILER_INFO_PICTURE_SCALE), bRead ? nPercent : 100);
  *m_infoPane.Field(IDC_INFO_DETAIL2) = s;
  if (nCode == FT_JPEG_JFIF) *m_infoPane.Field(IDC_INFO_DETAIL3) = "JFIF type";
  if (nCode == FT_JPEG_EXIF_INTEL || nCode == FT_JPEG_EXIF_MOTOROLA) {
    *m_infoPane.Field(IDC_INFO_DETAIL3) = "EXIF type";
    *m_infoPane.Field(IDC_INFO_DETAIL4) = nCode == FT_JPEG_EXIF_INTEL ? "INTEL" : "MOTOROLA";
  }
  *m_infoPane.Field(IDC_INFO_TITLE) = UiTextPtr(IDS_FILER_INFO_PICTURE_FILE);
}

void CViewPane::ShowTextFile(const CString& strPath) {
  if (!m_bTextShown) CreateTextView();
  std::vector<BYTE> buf;
  int n = 0;
  // m_nTextReadSize is in KiB, so 64 reads up to 65536 bytes; when the file cannot be opened the
  // edit keeps its earlier text.
  if (ReadHeadBytes(strPath, m_pSettings->m_nTextReadSize * 1024, buf, &n)) m_textView.SetWindowText(TextForView(buf, n));
  m_textView.ShowWindow(SW_SHOW);
}

void CViewPane::ShowShortcut(const CString& strPath) {
  *m_infoPane.Field(IDC_INFO_TITLE) = UiTextPtr(IDS_FILER_INFO_SHORTCUT);
  // If COM cannot be initialised only the title has been set; otherwise it is released right after
  // the link is resolved.
  if (FAILED(::CoInitialize(NULL))) return;
  char szTarget[1040] = {};
  WIN32_FIND_DATA fd = {};
  const BOOL bResolved = theApp.ResolveShortcut(strPath, szTarget, sizeof szTarget, &fd);
  ::CoUninitialize();
  const CString strTarget = bResolved ? CString(szTarget) : CString();
  CString strTitle = UiTextPtr(IDS_FILER_ARCHIVE_NOT_IMPLEMENTED);
  // Three outcomes: a folder link, a link to an executable with its version rows and size, or
  // anything else, including an unresolved link, whose format and info line take the
  // not-implemented text.
  if (bResolved && IsFolder(strTarget)) {
    *m_infoPane.Field(IDC_INFO_FORMAT) = UiTextPtr(IDS_FILER_INFO_FOLDER_LINK);
  } else if (bResolved && !GetExeType(strTarget).IsEmpty()) {
    if (!m_bVersionShown) CreateVersionView();
    *m_infoPane.Field(IDC_INFO_FORMAT) = GetExeType(strTarget);
    {
      CFileType type;
      // The analyser lives only in this block, so it is destroyed before the size and version rows
      // are read.
      type.AnalyzeExecutable(strTarget, EXE_INFO_FIELD_5);
    }
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    // The two 32-bit halves are joined: high 1 and low 0 give 4294967296 bytes. If the attributes
    // cannot be read the detail field stays as it was.
    if (::GetFileAttributesEx(strTarget, GetFileExInfoStandard, &data))
      *m_infoPane.Field(IDC_INFO_DETAIL1) =
          UiTextPtr(IDS_FILER_INFO_LINK_TARGET) +
          FormatSize((static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    ShowVersionInfo(strTarget);
    strTitle = UiTextPtr(IDS_FILER_INFO_PROGRAM);
    m_versionList.ShowWindow(SW_SHOW);
  } else {
    *m_infoPane.Field(IDC_INFO_FORMAT) = UiTextPtr(IDS_FILER_ARCHIVE_NOT_IMPLEMENTED);
  }
  if (m_infoLine.m_hWnd != NULL) m_infoLine.SetWindowText(strTitle);
}

// ---- Several items ----

void CViewPane::ShowSelectionSummary(const CSelectionTally& tally) {
  // Kinds with a zero count are skipped and nRow advances only on inserted rows, so counts 3, 0, 2
  // give rows 0 and 1.
  if (!m_bSummaryShown) CreateSummaryView();
  ListView_DeleteAllItems(m_summaryList.m_hWnd);
  int nRow = 0;
  for (int r = 0; r < CSelectionTally::RowCount(); r++) {
    if (tally.Count(r) == 0) continue;
    const SelectionKindRow& row = CSelectionTally::Row(r);
    LVITEM item = {};
    item.mask = LVIF_TEXT;
    item.iItem = nRow;
    // The list view copies item text, so a const string and the loop-local strN can be passed
    // through the casts.
    item.pszText = const_cast<LPTSTR>(row.lpszKind);
    ListView_InsertItem(m_summaryList.m_hWnd, &item);
    ListView_SetItemText(m_summaryList.m_hWnd, nRow, 1, const_cast<LPTSTR>(row.lpszCategory));
    CString strN;
    strN.Format("%d", tally.Count(r));
    ListView_SetItemText(m_summaryList.m_hWnd, nRow, 2, const_cast<LPTSTR>(static_cast<LPCTSTR>(strN)));
    nRow++;
  }
  m_summaryList.ShowWindow(SW_SHOW);
}

// ---- Version information and the probes' messages ----

void CViewPane::ShowVersionInfo(LPCTSTR lpszPath) {
  // Rows are written only when the version list exists, but the icon below is replaced either way.
  if (m_versionList.m_hWnd != NULL) {
    ListView_DeleteAllItems(m_versionList.m_hWnd);
    int nRow = 0;
    for (const VersionRow& row : ReadVersionRows(lpszPath)) {
      LVITEM item = {};
      item.mask = LVIF_TEXT;
      item.iItem = nRow;
      item.pszText = const_cast<LPTSTR>(static_cast<LPCTSTR>(row.strLabel));
      ListView_InsertItem(m_versionList.m_hWnd, &item);
      ListView_SetItemText(m_versionList.m_hWnd, nRow, 1, const_cast<LPTSTR>(static_cast<LPCTSTR>(row.strValue)));
      nRow++;
    }
  }
  if (m_hVersionIcon != NULL) {
    ::DestroyIcon(m_hVersionIcon);
    m_hVersionIcon = NULL;
  }
  HICON hIcon = ExtractVersionIcon(lpszPath);
  if (hIcon != NULL) {
    m_hVersionIcon = hIcon;
    if (!m_bPictureShown) CreateImageView(2);
    m_imageView.SendMessage(STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(m_hVersionIcon));
  }
}

void CViewPane::ShowSwfInfo(WPARAM wParam) {
  const SwfInfoRecord* pInfo = reinterpret_cast<const SwfInfoRecord*>(wParam);
  if (pInfo == NULL) return;
  *m_infoPane.Field(IDC_INFO_DETAIL1) = pInfo->strType;
  *m_infoPane.Field(IDC_INFO_DETAIL2) = pInfo->strVersion;
}

void CViewPane::ShowExeInfo(WPARAM wParam, LPARAM lParam) {
  const CString* pText = reinterpret_cast<const CString*>(wParam);
  if (pText == NULL) return;
  // lParam picks the detail field; any other value is ignored.
  if (lParam == EXE_INFO_FIELD_4) *m_infoPane.Field(IDC_INFO_DETAIL1) = *pText;
  if (lParam == EXE_INFO_FIELD_5) *m_infoPane.Field(IDC_INFO_DETAIL2) = *pText;
}

void CViewPane::ShowMp3Info(WPARAM wParam) {
  const Mp3InfoRecord* pInfo = reinterpret_cast<const Mp3InfoRecord*>(wParam);
  if (pInfo == NULL) return;
  CString s;
  s.Format("%s seconds", static_cast<LPCTSTR>(pInfo->strDuration));
  *m_infoPane.Field(IDC_INFO_DETAIL1) = s;
  s.Format("%d kbps", pInfo->nBitrate);
  *m_infoPane.Field(IDC_INFO_DETAIL2) = s;
  s.Format("%d Hz", pInfo->nSampleRate);
  *m_infoPane.Field(IDC_INFO_DETAIL3) = s;
  static const LPCTSTR kModes[] = {"Stereo", "Joint Stereo", "Dual Channel", "Single_Channel"};
  // Modes outside 0 to 3 leave the fourth detail field as it was.
  if (pInfo->nChannelMode >= 0 && pInfo->nChannelMode < 4) *m_infoPane.Field(IDC_INFO_DETAIL4) = kModes[pInfo->nChannelMode];
  CString strText;
  const struct {
    LPCTSTR lpszFormat;
    const CString* pValue;
  } tags[] = {{"Artist : %s\r\n", &pInfo->strArtist},
              {"Title : %s\r\n", &pInfo->strTitle},
              {"Album : %s\r\n", &pInfo->strAlbum},
              {"Year : %s\r\n", &pInfo->strYear},
              {"Comment : %s\r\n", &pInfo->strComment}};
  // Only tags with a value add a line; the pane's text is replaced whole, so a file with no tags
  // clears it.
  for (const auto& t : tags)
    if (!t.pValue->IsEmpty()) {
      s.Format(t.lpszFormat, static_cast<LPCTSTR>(*t.pValue));
      strText += s;
    }
  m_infoPane.m_strText = strText;
}
