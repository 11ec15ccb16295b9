/*
 * Read gathers everything shown about a file, folder or drive root into strings, and only then is
 * the box shown; its OnInitDialog just copies those strings into their controls. Windows supplies
 * the attributes, sizes and times. A POSIX-details call supplies the mode, owner, group and any
 * link target. The shell supplies the type name, display name and large icon, and the dialog
 * destroys that icon. ShowFor ties this together: a read failure names the Windows error, and any
 * exception gets a generic message.
 */
#include "commands/PropertiesDlg.h"

#include <shellapi.h>

#include "win/file.h"
#include "PathNames.h"
#include "SizeText.h"
#include "UiText.h"
#include "resource.h"

namespace {

// Bytes with thousands separators, as the shell's properties show them.
CString Grouped(ULONGLONG n) {
  // A comma goes before each digit whose count of remaining digits is a multiple of three. For
  // example, 1234567 has 7 digits, so commas go before positions 1 and 4, giving "1,234,567".
  CString digits;
  digits.Format("%llu", n);
  CString out;
  const int len = digits.GetLength();
  for (int i = 0; i < len; i++) {
    if (i > 0 && (len - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

CString SizeText(ULONGLONG n) {
  CString text;
  // The short size from FormatSize and the exact grouped byte count both go into the one resource
  // format.
  text.Format(UiTextPtr(IDS_FILER_PROPS_SIZE_BYTES), static_cast<LPCTSTR>(FormatSize(static_cast<LONGLONG>(n))),
              static_cast<LPCTSTR>(Grouped(n)));
  return text;
}

CString TimeText(const FILETIME& ft) {
  FILETIME local;
  SYSTEMTIME st;
  // A time that cannot be converted to local time shows as "-".
  if (!::FileTimeToLocalFileTime(&ft, &local) || !::FileTimeToSystemTime(&local, &st)) return "-";
  // Because this array is static, the day names are looked up on the first call only; wDayOfWeek
  // counts Sunday as 0.
  static const char* const kDays[] = {UiTextPtr(IDS_FILER_PROPS_SUNDAY), UiTextPtr(IDS_FILER_PROPS_MONDAY), UiTextPtr(IDS_FILER_PROPS_TUESDAY), UiTextPtr(IDS_FILER_PROPS_WEDNESDAY), UiTextPtr(IDS_FILER_PROPS_THURSDAY), UiTextPtr(IDS_FILER_PROPS_FRIDAY), UiTextPtr(IDS_FILER_PROPS_SATURDAY)};
  CString text;
  text.Format(UiTextPtr(IDS_FILER_PROPS_DATE_TIME), st.wYear, st.wMonth, st.wDay, kDays[st.wDayOfWeek % 7], st.wHour,
              st.wMinute, st.wSecond);
  return text;
}

// "rwxr-x---" with the file kind first, as ls shows it, and the octal value.
CString ModeText(unsigned mode) {
  char kind = '-';
  // The top bits of the mode pick the kind letter, and an unknown kind keeps '-'.
  switch (mode & 0170000) {
    case 0040000: kind = 'd'; break;
    case 0120000: kind = 'l'; break;
    case 0020000: kind = 'c'; break;
    case 0060000: kind = 'b'; break;
    case 0010000: kind = 'p'; break;
    case 0140000: kind = 's'; break;
  }
  // The kind is followed by nine permission letters, and the remaining element is zeroed to end
  // the string.
  char bits[11] = {kind};
  const char letters[] = "rwxrwxrwx";
  // Bit 0400 is the owner's read permission, and it is shifted right once per letter, so 0755
  // gives "rwxr-xr-x".
  for (int i = 0; i < 9; i++) bits[1 + i] = (mode & (0400u >> i)) ? letters[i] : '-';
  // Set-user-id, set-group-id and sticky take the owner, group and other execute places. Each is
  // lower case when that execute bit is also set, so 0104755 gives "-rwsr-xr-x (4755)".
  if (mode & 04000) bits[3] = (mode & 0100) ? 's' : 'S';
  if (mode & 02000) bits[6] = (mode & 010) ? 's' : 'S';
  if (mode & 01000) bits[9] = (mode & 01) ? 't' : 'T';
  CString text;
  text.Format("%s (%04o)", bits, mode & 07777);
  return text;
}

// Only the bare form "X:\" counts as a drive root; "C:\Windows" does not.
BOOL IsDriveRoot(const CString& strPath) { return strPath.GetLength() == 3 && strPath[1] == ':' && strPath[2] == '\\'; }

const UINT kPropertiesFailed = IDS_FILER_PROPERTIES_FAILED;

// The name of a failure to read an item for its properties.
const char* ErrorName(DWORD dwError) {
  static const struct {
    DWORD dwError;
    const char* pszName;
  } kNames[] = {
      {ERROR_FILE_NOT_FOUND, "ERROR_FILE_NOT_FOUND"},
      {ERROR_PATH_NOT_FOUND, "ERROR_PATH_NOT_FOUND"},
      {ERROR_ACCESS_DENIED, "ERROR_ACCESS_DENIED"},
      {ERROR_NOT_ENOUGH_MEMORY, "ERROR_NOT_ENOUGH_MEMORY"},
      {ERROR_SHARING_VIOLATION, "ERROR_SHARING_VIOLATION"},
      {ERROR_NO_ASSOCIATION, "ERROR_NO_ASSOCIATION"},
      {ERROR_DDE_FAIL, "ERROR_DDE_FAIL"},
      {ERROR_DLL_NOT_FOUND, "ERROR_DLL_NOT_FOUND"},
      {ERROR_CANCELLED, "ERROR_CANCELLED"},
  };
  for (const auto& n : kNames)
    if (n.dwError == dwError) return n.pszName;
  return "ERROR_SOMETHING_ELSE";
}

}  // namespace

CPropertiesDlg::CPropertiesDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

CPropertiesDlg::~CPropertiesDlg() {
  if (m_hIcon != NULL) ::DestroyIcon(m_hIcon);
}

BOOL CPropertiesDlg::Read(LPCTSTR lpszPath) {
  const CString strPath = lpszPath;
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  // On failure Read returns with the Windows error still set, and ShowFor reads it.
  if (!::GetFileAttributesEx(strPath, GetFileExInfoStandard, &data)) return FALSE;
  bfwin::PosixFileDetails details;
  if (!bfwin::GetPosixFileDetails(strPath, &details)) return FALSE;

  SHFILEINFO sfi = {};
  ::SHGetFileInfo(strPath, 0, &sfi, sizeof sfi, SHGFI_TYPENAME | SHGFI_DISPLAYNAME | SHGFI_ICON | SHGFI_LARGEICON);
  // A second Read releases the icon from the first one before taking the new icon.
  if (m_hIcon != NULL) ::DestroyIcon(m_hIcon);
  m_hIcon = sfi.hIcon;
  m_strType = sfi.szTypeName;

  const BOOL bRoot = IsDriveRoot(strPath);
  if (bRoot) {
    // A drive is labelled with the shell's display name, and an empty one falls back to the path.
    m_strName = sfi.szDisplayName[0] != '\0' ? CString(sfi.szDisplayName) : strPath;
    m_strLocation = strPath;
  } else {
    CString strFolder, strName;
    SplitPath(strPath, strFolder, strName, 0);
    m_strName = strName;
    m_strLocation = strFolder;
  }
  // A link's type text is followed by the arrow text and the link's target.
  if (!details.linkTarget.empty()) m_strType += CString(UiTextPtr(IDS_FILER_PROPS_LINK_ARROW)) + details.linkTarget.c_str();

  if (bRoot) {
    ULARGE_INTEGER freeToCaller = {}, total = {}, totalFree = {};
    if (::GetDiskFreeSpaceEx(strPath, &freeToCaller, &total, &totalFree))
      m_strSize.Format(UiTextPtr(IDS_FILER_PROPS_DRIVE_FREE), static_cast<LPCTSTR>(FormatSize(total.QuadPart)),
                       static_cast<LPCTSTR>(FormatSize(totalFree.QuadPart)));
  } else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    // A folder's size would take a walk of its tree: what lies directly in it is told instead.
    int nItems = 0;
    WIN32_FIND_DATA fd;
    // Only the folder's own entries are counted, leaving out "." and "..".
    HANDLE hFind = ::FindFirstFile(AppendBackslash(strPath) + "*", &fd);
    if (hFind != INVALID_HANDLE_VALUE) {
      do {
        if (lstrcmp(fd.cFileName, ".") != 0 && lstrcmp(fd.cFileName, "..") != 0) nItems++;
      } while (::FindNextFile(hFind, &fd));
      ::FindClose(hFind);
    }
    m_strSize.Format(UiTextPtr(IDS_FILER_PROPS_ITEM_COUNT), nItems);
  } else {
    // The two 32-bit halves of the size are joined, so high 1 and low 0 give 4294967296 bytes.
    m_strSize = SizeText((static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
  }
  m_strCreated = TimeText(data.ftCreationTime);
  m_strModified = TimeText(data.ftLastWriteTime);
  m_strAccessed = TimeText(data.ftLastAccessTime);
  m_strMode = ModeText(details.mode);
  m_strOwner = CString(details.owner.c_str()) + " / " + details.group.c_str();
  return TRUE;
}

BOOL CPropertiesDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(m_strName + UiTextPtr(IDS_FILER_PROPS_CAPTION_TAIL));
  if (m_hIcon != NULL) SendDlgItemMessage(IDC_PROP_ICON, STM_SETICON, reinterpret_cast<WPARAM>(m_hIcon));
  const struct {
    int id;
    const CString* text;
  } fields[] = {{IDC_PROP_NAME, &m_strName},         {IDC_PROP_TYPE, &m_strType},
                {IDC_PROP_LOCATION, &m_strLocation}, {IDC_PROP_SIZE, &m_strSize},
                {IDC_PROP_CREATED, &m_strCreated},   {IDC_PROP_MODIFIED, &m_strModified},
                {IDC_PROP_ACCESSED, &m_strAccessed}, {IDC_PROP_MODE, &m_strMode},
                {IDC_PROP_OWNER, &m_strOwner}};
  for (const auto& f : fields) SetDlgItemText(f.id, *f.text);
  GotoDlgCtrl(GetDlgItem(IDOK));
  // The function returns FALSE because focus has already been put on OK.
  return FALSE;
}

BOOL CPropertiesDlg::ShowFor(CWnd* pParent, const CString& strPath) {
  try {
    CPropertiesDlg dlg(pParent);
    if (!dlg.Read(strPath)) {
      AfxMessageBox(ErrorName(::GetLastError()));
      return FALSE;
    }
    dlg.DoModal();
    return TRUE;
  } catch (...) {
    AfxMessageBox(UiTextPtr(kPropertiesFailed));
    return FALSE;
  }
}
