// What a file is, from the head of its contents (at most the caller's byte
// count, normally FileTypeSize KB), a few structural checks, the text markers of
// the mail and text encodings, and its extension. Every caller builds one on the
// stack and calls one entry point; nothing outlives the call.
//
// Everything read is outside input: each test looks only at the bytes actually
// read, and a file shorter than a header is simply not of that type.
#pragma once

#include <afx.h>

#include <type_traits>

#include "JobCodes.h"

// FileTypeCode: what Identify and its siblings return; 0 is not recognised.
// Archives count from FT_ZIP in ArchiveKind order (ArchiveKindOfFileType); the
// numbers are the information pane's and tell nothing of any job.
enum FileTypeCode {
  FT_UNKNOWN = 0,
  FT_ZIP = 101, FT_LZH, FT_CAB, FT_RAR, FT_GCA, FT_BZIP2, FT_GZIP, FT_TAR, FT_TBZ, FT_TGZ,
  FT_BASE64, FT_UUE, FT_XXE, FT_BINHEX, FT_7Z, FT_SFX_ZIP, FT_SFX_LZH, FT_SFX_CAB,
  FT_BMP = 901, FT_GIF, FT_JPEG_JFIF, FT_JPEG_EXIF_INTEL, FT_JPEG_EXIF_MOTOROLA, FT_PNG, FT_ICON, FT_JP2,
  FT_TIFF, FT_TARGA, FT_PCX, FT_WBMP, FT_WMF,
  FT_PNM = 916, FT_SUN_RASTER, FT_J2K, FT_EMF, FT_FLASH, FT_PGX,
  FT_EXECUTABLE = 1001, FT_HTML, FT_HLP, FT_CHM, FT_SHORTCUT, FT_SCREEN_SAVER, FT_CRC_LIST, FT_MHTML,
  FT_INTERNET_SHORTCUT, FT_XML,
  FT_AVI = 1101, FT_WMV, FT_REAL, FT_MPEG1, FT_QUICKTIME, FT_ASF, FT_ASX, FT_IVF, FT_MPV2, FT_WMX, FT_WVX,
  FT_WAV = 1201, FT_MIDI, FT_MP3, FT_RMP, FT_WMA, FT_CDA, FT_M3U, FT_RMI, FT_AIFF, FT_AU, FT_MPA, FT_WAX,
};

// FT_BMP has the number of the job that opens a ZIP entry: the types keep them apart.
static_assert(!std::is_convertible<FileTypeCode, JobCode>::value && !std::is_convertible<FileTypeCode, ArchiveKind>::value,
              "a file-type code is never taken for a job code or a kind");

static_assert(FT_SFX_CAB - FT_ZIP == kArchiveSfxCab - kArchiveZip && FT_7Z - FT_ZIP == kArchive7z - kArchiveZip,
              "archive codes follow the ArchiveKind order");

// ExtensionKind: what KindFromExtension returns, a row of the selection summary.
// 1 to 15 are the CompressFormats' extensions; these name the rest that code acts on.
enum ExtensionKind {
  kExtensionNone = 0,
  kExtensionSfxZip = kFormatBinHex + 1,
  kExtensionSfxLzh,
  kExtensionSfxCab,
  kExtensionExecutable = 101,
  kExtensionLibrary = 102,
  kExtensionCrcList = 201,
};

static_assert(kExtensionSfxZip == 16 && kExtensionSfxLzh == 17 && kExtensionSfxCab == 18,
              "the selection summary's rows keep these numbers");

// The kind an archive's code is read as; 0 for a code that is no archive.
constexpr ArchiveKind ArchiveKindOfFileType(int nCode) {
  return nCode >= FT_ZIP && nCode <= FT_SFX_CAB ? static_cast<ArchiveKind>(nCode - FT_ZIP + kArchiveZip)
                                                : ArchiveKind{};
}

// What the information pane shows for a code, and the kind an archive is listed
// under (0 for what is not an archive). Format text 0 means the preview makes
// its own (executables, shortcuts).
struct FileTypeDescription {
  FileTypeCode nCode;
  LPCTSTR lpszFormat;
  LPCTSTR lpszCategory;
  ArchiveKind nArchiveListKind;
};
// Never NULL: an unknown code gives the row of 0.
const FileTypeDescription& DescribeFileType(int nCode);

class CFileType {
public:
  CFileType() = default;
  virtual ~CFileType() = default;

  // The full chain; may send WM_MP3_INFO, WM_SWF_INFO and WM_EXE_INFO to the
  // main window while it runs.
  FileTypeCode Identify(LPCTSTR lpszPath, int nCount);
  // Archives, text encodings, self-extracting archives and CRC lists.
  FileTypeCode IdentifyForSelection(LPCTSTR lpszPath, int nCount);
  // Archives and text encodings; an archive inside an executable counts as the
  // plain archive (FT_ZIP to FT_7Z).
  FileTypeCode IdentifyArchive(LPCTSTR lpszPath, int nCount);
  // ExtensionKind by the extension alone, with one look inside ".exe" files.
  int KindFromExtension(LPCTSTR lpszPath, int nCount);
  static int ExtensionKindOf(LPCTSTR lpszExtension);

  static bool IsTarHeader(const BYTE* pBlock);  // 512 bytes
  bool IsTarInGzip(LPCTSTR lpszPath);
  bool IsTarInBzip2(LPCTSTR lpszPath);

  bool ProbeMp3(const BYTE* pHead, int n, LPCTSTR lpszPath);
  bool ProbeSwf(const BYTE* pHead, int n);
  void AnalyzeExecutable(LPCTSTR lpszPath, int nTarget);

private:
  // Each test sees n bytes followed by a NUL at pHead[n] (the head buffer's),
  // except the embedded-archive tests, which run inside the buffer.
  FileTypeCode ArchiveChain(const BYTE* pHead, int n, LPCTSTR lpszPath);
  FileTypeCode EmbeddedArchive(const BYTE* pHead, int n);  // 0, or 101, 102, 103 by format
  FileTypeCode PictureChain(const BYTE* pHead, int n, const CString& strExt);

  bool IsZip(const BYTE* p, int n);
  // A file's start: also the forms of a ZIP archive that begin with no entry's header.
  bool IsZipStart(const BYTE* p, int n);
  bool IsLzh(const BYTE* p, int n);
  bool IsCab(const BYTE* p, int n);
  bool IsGzip(const BYTE* p, int n);
  bool IsTar(const BYTE* p, int n);
  bool IsBase64(const BYTE* p, int n);
  bool IsUuOrXx(const BYTE* p, int n, LPCTSTR lpszPath, BYTE cPad);
  bool IsBinHex(const BYTE* p, int n);
  bool IsCrcList(const BYTE* p, int n);
  FileTypeCode JpegVariant(const BYTE* p, int n);  // FT_UNKNOWN or a JPEG variant
  bool IsTarga(const BYTE* p, int n, const CString& strExt);
  bool IsPcx(const BYTE* p, int n);
  bool IsWbmp(const BYTE* p, int n, const CString& strExt);
  bool IsPnm(const BYTE* p, int n, const CString& strExt);
};
