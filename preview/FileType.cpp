/*
 * Identifies a file from its head bytes and its extension. Each entry point reads at most nCount
 * bytes through ReadHeadOf and then runs its own chain of tests, where the first test that matches
 * decides. Identify runs the full chain. IdentifyForSelection and IdentifyArchive stop after
 * archives, archives inside programs and, for selection, CRC lists. KindFromExtension goes by
 * extension and reads only ".exe" files. DescribeFileType maps a code to its display texts and
 * archive kind.
 */
#include "FileType.h"

#include <cstring>
#include <vector>

#include "HeadReader.h"
#include "PathNames.h"
#include "PreviewMessages.h"
#include "UiText.h"
#include "resource.h"

namespace {

// A row of texts by their string ids; 0 is no text.
struct DescriptionRow {
  FileTypeCode nCode;
  UINT nFormatID;
  UINT nCategoryID;
  ArchiveKind nArchiveListKind;  // kArchiveNone: not listed as an archive
};

// Row 0 must stay FT_UNKNOWN, because DescribeFileType falls back to the first row. Several codes
// share a format text: the self-extracting ones use their archive's text under another category,
// the EXIF JPEGs use the JFIF text, and FT_MPA uses the MPV2 text.
const DescriptionRow kDescriptions[] = {
    {FT_UNKNOWN, IDS_FT_UNKNOWN, IDS_KIND_UNKNOWN, kArchiveNone},
    {FT_ZIP, IDS_FT_ZIP, IDS_KIND_ARCHIVE, kArchiveZip},
    {FT_LZH, IDS_FT_LZH, IDS_KIND_ARCHIVE, kArchiveLzh},
    {FT_CAB, IDS_FT_CAB, IDS_KIND_ARCHIVE, kArchiveCab},
    {FT_RAR, IDS_FT_RAR, IDS_KIND_ARCHIVE, kArchiveRar},
    {FT_GCA, IDS_FT_GCA, IDS_KIND_ARCHIVE, kArchiveGca},
    {FT_BZIP2, IDS_FT_BZIP2, IDS_KIND_COMPRESSED_FILE, kArchiveBzip2},
    {FT_GZIP, IDS_FT_GZIP, IDS_KIND_COMPRESSED_FILE, kArchiveGzip},
    {FT_TAR, IDS_FT_TAR, IDS_KIND_ARCHIVE, kArchiveTar},
    {FT_TBZ, IDS_FT_TBZ, IDS_KIND_ARCHIVE, kArchiveTbz},
    {FT_TGZ, IDS_FT_TGZ, IDS_KIND_ARCHIVE, kArchiveTgz},
    {FT_BASE64, IDS_FT_BASE64, IDS_KIND_TEXT_ENCODING, kArchiveBase64},
    {FT_UUE, IDS_FT_UUE, IDS_KIND_TEXT_ENCODING, kArchiveUue},
    {FT_XXE, IDS_FT_XXE, IDS_KIND_TEXT_ENCODING, kArchiveXxe},
    {FT_BINHEX, IDS_FT_BINHEX, IDS_KIND_TEXT_ENCODING, kArchiveBinHex},
    {FT_7Z, IDS_FT_7Z, IDS_KIND_ARCHIVE, kArchive7z},
    {FT_SFX_ZIP, IDS_FT_ZIP, IDS_KIND_SELF_EXTRACTING, kArchiveZip},
    {FT_SFX_LZH, IDS_FT_LZH, IDS_KIND_SELF_EXTRACTING, kArchiveLzh},
    {FT_SFX_CAB, IDS_FT_CAB, IDS_KIND_SELF_EXTRACTING, kArchiveCab},
    {FT_BMP, IDS_FT_BMP, IDS_KIND_PICTURE, kArchiveNone},
    {FT_GIF, IDS_FT_GIF, IDS_KIND_PICTURE, kArchiveNone},
    {FT_JPEG_JFIF, IDS_FT_JPEG_JFIF, IDS_KIND_PICTURE, kArchiveNone},
    {FT_JPEG_EXIF_INTEL, IDS_FT_JPEG_JFIF, IDS_KIND_PICTURE, kArchiveNone},
    {FT_JPEG_EXIF_MOTOROLA, IDS_FT_JPEG_JFIF, IDS_KIND_PICTURE, kArchiveNone},
    {FT_PNG, IDS_FT_PNG, IDS_KIND_PICTURE, kArchiveNone},
    {FT_ICON, IDS_FT_ICON, IDS_KIND_PICTURE, kArchiveNone},
    {FT_JP2, IDS_FT_JP2, IDS_KIND_PICTURE, kArchiveNone},
    {FT_TIFF, IDS_FT_TIFF, IDS_KIND_PICTURE, kArchiveNone},
    {FT_TARGA, IDS_FT_TARGA, IDS_KIND_PICTURE, kArchiveNone},
    {FT_PCX, IDS_FT_PCX, IDS_KIND_PICTURE, kArchiveNone},
    {FT_WBMP, IDS_FT_WBMP, IDS_KIND_PICTURE, kArchiveNone},
    {FT_WMF, IDS_FT_WMF, IDS_KIND_PICTURE, kArchiveNone},
    {FT_PNM, IDS_FT_PNM, IDS_KIND_PICTURE, kArchiveNone},
    {FT_SUN_RASTER, IDS_FT_SUN_RASTER, IDS_KIND_PICTURE, kArchiveNone},
    {FT_J2K, IDS_FT_J2K, IDS_KIND_PICTURE, kArchiveNone},
    {FT_EMF, IDS_FT_EMF, IDS_KIND_PICTURE, kArchiveNone},
    {FT_FLASH, IDS_FT_FLASH, IDS_KIND_VIDEO, kArchiveNone},
    {FT_PGX, IDS_FT_PGX, IDS_KIND_PICTURE, kArchiveNone},
    {FT_EXECUTABLE, 0, IDS_KIND_EXECUTABLE, kArchiveNone},
    {FT_HTML, IDS_FT_HTML, IDS_KIND_TEXT, kArchiveNone},
    {FT_HLP, IDS_FT_HLP, IDS_KIND_HELP, kArchiveNone},
    {FT_CHM, IDS_FT_CHM, IDS_KIND_HELP, kArchiveNone},
    {FT_SHORTCUT, 0, IDS_KIND_SHORTCUT_FILE, kArchiveNone},
    {FT_SCREEN_SAVER, IDS_FT_SCREEN_SAVER, IDS_KIND_EXECUTABLE, kArchiveNone},
    {FT_CRC_LIST, IDS_FT_CRC_LIST, IDS_KIND_INFORMATION, kArchiveNone},
    {FT_MHTML, IDS_FT_MHTML, IDS_KIND_TEXT, kArchiveNone},
    {FT_INTERNET_SHORTCUT, IDS_FT_INTERNET_SHORTCUT, IDS_KIND_SHORTCUT_FILE, kArchiveNone},
    {FT_XML, IDS_FT_XML, IDS_KIND_TEXT, kArchiveNone},
    {FT_AVI, IDS_FT_AVI, IDS_KIND_VIDEO, kArchiveNone},
    {FT_WMV, IDS_FT_WMV, IDS_KIND_VIDEO, kArchiveNone},
    {FT_REAL, IDS_FT_REAL, IDS_KIND_VIDEO, kArchiveNone},
    {FT_MPEG1, IDS_FT_MPEG1, IDS_KIND_VIDEO, kArchiveNone},
    {FT_QUICKTIME, IDS_FT_QUICKTIME, IDS_KIND_VIDEO, kArchiveNone},
    {FT_ASF, IDS_FT_ASF, IDS_KIND_VIDEO, kArchiveNone},
    {FT_ASX, IDS_FT_ASX, IDS_KIND_VIDEO, kArchiveNone},
    {FT_IVF, IDS_FT_IVF, IDS_KIND_VIDEO, kArchiveNone},
    {FT_MPV2, IDS_FT_MPV2, IDS_KIND_VIDEO, kArchiveNone},
    {FT_WMX, IDS_FT_WMX, IDS_KIND_VIDEO, kArchiveNone},
    {FT_WVX, IDS_FT_WVX, IDS_KIND_VIDEO, kArchiveNone},
    {FT_WAV, IDS_FT_WAV, IDS_KIND_SOUND, kArchiveNone},
    {FT_MIDI, IDS_FT_MIDI, IDS_KIND_SOUND, kArchiveNone},
    {FT_MP3, IDS_FT_MP3, IDS_KIND_SOUND, kArchiveNone},
    {FT_RMP, IDS_FT_RMP, IDS_KIND_SOUND, kArchiveNone},
    {FT_WMA, IDS_FT_WMA, IDS_KIND_SOUND, kArchiveNone},
    {FT_CDA, IDS_FT_CDA, IDS_KIND_SOUND, kArchiveNone},
    {FT_M3U, IDS_FT_M3U, IDS_KIND_SOUND, kArchiveNone},
    {FT_RMI, IDS_FT_RMI, IDS_KIND_SOUND, kArchiveNone},
    {FT_AIFF, IDS_FT_AIFF, IDS_KIND_SOUND, kArchiveNone},
    {FT_AU, IDS_FT_AU, IDS_KIND_SOUND, kArchiveNone},
    {FT_MPA, IDS_FT_MPV2, IDS_KIND_SOUND, kArchiveNone},
    {FT_WAX, IDS_FT_WAX, IDS_KIND_SOUND, kArchiveNone},
};

// A row with kind 0 gives the same result as no row at all.
struct ExtensionRow {
  LPCTSTR lpszExt;
  int nKind;
};

// Looked up in this order, first equal row wins.
const ExtensionRow kExtensionKinds[] = {
    {".zip", kFormatZip}, {".lzh", kFormatLzh}, {".cab", kFormatCab}, {".tar.gz", kFormatTgz},
    {".tar.bz2", kFormatTbz}, {".tar", kFormatTar}, {".gz", kFormatGzip}, {".bz2", kFormatBzip2},
    {".rar", kFormatRar}, {".gca", kFormatGca}, {".7z", kFormat7z}, {".b64", kFormatBase64}, {".uue", kFormatUue},
    {".xxe", kFormatXxe}, {".hqx", kFormatBinHex}, {".exe", kExtensionExecutable}, {".tgz", kFormatTgz},
    {".tbz", kFormatTbz}, {".uu", kFormatUue}, {".xx", kFormatXxe}, {".crc", kExtensionCrcList}, {".bmp", 301},
    {".jpg", 303}, {".jpeg", 303}, {".jpe", 303}, {".gif", 302}, {".png", 304}, {".ico", 305}, {".tga", 308},
    {".tif", 307}, {".tiff", 307}, {".wbmp", 310}, {".wmf", 311}, {".emf", 318}, {".pcx", 309}, {".j2k", 0},
    {".jp2", 306}, {".jbg", 0}, {".pgx", 317}, {".jpc", 316}, {".pnm", 314}, {".pbm", 314}, {".pgm", 314},
    {".ppm", 314}, {".ras", 315}, {".dll", kExtensionLibrary}, {".cpl", kExtensionLibrary},
    {".ocx", kExtensionLibrary}, {".scr", 103}, {".lnk", 104}, {".url", 105}, {".mpg", 401}, {".mpeg", 401},
    {".avi", 402}, {".wmv", 403}, {".rm", 404}, {".ram", 404}, {".ra", 404}, {".mov", 405}, {".asf", 406},
    {".asx", 407}, {".swf", 408}, {".mp3", 501}, {".m3u", 502}, {".rmp", 503}, {".wav", 504}, {".mid", 505},
    {".midi", 505}, {".rmi", 506}, {".wma", 507}, {".cda", 508}, {".htm", 601}, {".html", 601}, {".xml", 602},
    {".hlp", 603}, {".chm", 604}, {".mht", 605}, {".mhtml", 605}, {".shtml", 601}, {".shtm", 601}, {".shm", 601},
    {".tb2", kFormatTbz}, {".qt", 405}, {".aif", 509}, {".aiff", 509}, {".aifc", 509}, {".m1v", 401}, {".mpa", 511},
    {".mpe", 401}, {".au", 510}, {".snd", 510}, {".ivf", 409}, {".mp2", 511}, {".mpv2", 410}, {".wm", 403},
    {".wax", 512}, {".wmx", 411}, {".wvx", 412},
};

struct ExtensionCode {
  LPCTSTR lpszExt;
  FileTypeCode nCode;
};

// The extension tests of the full chain, in the chain's order: video and the
// first sounds, then the MP3 probe, then the other sounds and the web pages.
const ExtensionCode kCodesBeforeMp3[] = {
    {".avi", FT_AVI},       {".wmv", FT_WMV},       {".wm", FT_WMV},        {".rm", FT_REAL},
    {".ram", FT_REAL},      {".ra", FT_REAL},       {".mpg", FT_MPEG1},     {".mpeg", FT_MPEG1},
    {".m1v", FT_MPEG1},     {".mpe", FT_MPEG1},     {".mov", FT_QUICKTIME}, {".qt", FT_QUICKTIME},
    {".asf", FT_ASF},       {".asx", FT_ASX},       {".ivf", FT_IVF},       {".mpv2", FT_MPV2},
    {".wmx", FT_WMX},       {".wvx", FT_WVX},       {".wav", FT_WAV},       {".cda", FT_CDA},
    {".mid", FT_MIDI},      {".midi", FT_MIDI},
};
// Tested only after ProbeMp3 has failed, so a ".mp2" or ".mpa" file that the probe accepts becomes
// FT_MP3, not FT_MPA.
const ExtensionCode kCodesAfterMp3[] = {
    {".rmp", FT_RMP},   {".m3u", FT_M3U},   {".rmi", FT_RMI},  {".wma", FT_WMA},  {".aif", FT_AIFF},
    {".aiff", FT_AIFF}, {".aifc", FT_AIFF}, {".au", FT_AU},    {".snd", FT_AU},   {".mpa", FT_MPA},
    {".mp2", FT_MPA},   {".wax", FT_WAX},   {".htm", FT_HTML}, {".html", FT_HTML}, {".shtml", FT_HTML},
    {".shtm", FT_HTML}, {".shm", FT_HTML},  {".mht", FT_MHTML}, {".mhtml", FT_MHTML},
    {".url", FT_INTERNET_SHORTCUT}, {".xml", FT_XML},
};

template <size_t N>
FileTypeCode CodeOfExtension(const ExtensionCode (&table)[N], const CString& strExt) {
  // The comparison ignores case, so ".AVI" matches ".avi". FT_UNKNOWN is 0, which lets the
  // caller's if fall through to the next test.
  for (const ExtensionCode& row : table)
    if (strExt.CompareNoCase(row.lpszExt) == 0) return row.nCode;
  return FT_UNKNOWN;
}

// The extension of the file name part of a path.
CString ExtensionOfName(LPCTSTR lpszPath) {
  return GetExtension(GetFileName(lpszPath));
}

// The head of a file, the file closed again before the tests run.
bool ReadHeadOf(LPCTSTR lpszPath, int nCount, std::vector<BYTE>& head, int& n) {
  CHeadReader file;
  if (!file.Open(lpszPath)) return false;
  // n may be below nCount. An empty but readable file still returns true and goes through the
  // tests with n = 0, where every length check fails.
  n = file.ReadHead(nCount, head);
  return true;
}

// A DOS ".com" program has no header of its own; self-extractors of the DOS days
// were such programs with the archive behind them.
bool IsComProgram(LPCTSTR lpszPath) { return ExtensionOfName(lpszPath).CompareNoCase(".com") == 0; }

// Turns the result of EmbeddedArchive into the code shown. FT_UNKNOWN in gives FT_UNKNOWN out, so
// the caller moves on.
FileTypeCode SelfExtractingCode(FileTypeCode nArchive) {
  switch (nArchive) {
    case FT_ZIP: return FT_SFX_ZIP;
    case FT_LZH: return FT_SFX_LZH;
    case FT_CAB: return FT_SFX_CAB;
    // GCA has no self-extracting code of its own: its reader finds the archive behind the stub.
    case FT_GCA: return FT_GCA;
    default: return FT_UNKNOWN;
  }
}

}  // namespace

const FileTypeDescription& DescribeFileType(int nCode) {
  // Built once, on the first call, with each row's texts looked up by string id. A format id of 0
  // becomes a NULL format text.
  static const std::vector<FileTypeDescription> descriptions = [] {
    std::vector<FileTypeDescription> rows;
    for (const DescriptionRow& row : kDescriptions)
      rows.push_back({row.nCode, row.nFormatID ? UiTextPtr(row.nFormatID) : NULL, UiTextPtr(row.nCategoryID),
                      row.nArchiveListKind});
    return rows;
  }();
  for (const FileTypeDescription& row : descriptions)
    if (row.nCode == nCode) return row;
  // DescribeFileType(FT_SFX_LZH) gives the LZH format text, the self-extracting category and
  // kArchiveLzh.
  return descriptions[0];
}

// Exact whole-extension match, ignoring case: ".ZIP" gives kFormatZip, and an extension with no
// row gives 0.
int CFileType::ExtensionKindOf(LPCTSTR lpszExtension) {
  CString strExt(lpszExtension);
  for (const ExtensionRow& row : kExtensionKinds)
    if (strExt.CompareNoCase(row.lpszExt) == 0) return row.nKind;
  return 0;
}

FileTypeCode CFileType::ArchiveChain(const BYTE* p, int n, LPCTSTR lpszPath) {
  // The order decides overlaps: the compressed formats come before tar, and the text encodings
  // come last. For gzip and bzip2, the file is opened again by path to tell whether a tar lies
  // inside.
  if (IsZipStart(p, n)) return FT_ZIP;
  if (IsLzh(p, n)) return FT_LZH;
  if (IsCab(p, n)) return FT_CAB;
  if (n >= 4 && memcmp(p, "Rar!", 4) == 0) return FT_RAR;
  if (n >= 3 && memcmp(p, "GCA", 3) == 0) return FT_GCA;
  if (IsGzip(p, n)) return IsTarInGzip(lpszPath) ? FT_TGZ : FT_GZIP;
  if (n >= 3 && memcmp(p, "BZh", 3) == 0) return IsTarInBzip2(lpszPath) ? FT_TBZ : FT_BZIP2;
  if (n >= 4 && memcmp(p, "7z\xBC\xAF", 4) == 0) return FT_7Z;
  if (IsTar(p, n)) return FT_TAR;
  if (IsBase64(p, n)) return FT_BASE64;
  // UUE and XXE share one test and differ only in the pad character passed.
  if (IsUuOrXx(p, n, lpszPath, '`')) return FT_UUE;
  if (IsUuOrXx(p, n, lpszPath, '+')) return FT_XXE;
  if (IsBinHex(p, n)) return FT_BINHEX;
  return FT_UNKNOWN;
}

FileTypeCode CFileType::EmbeddedArchive(const BYTE* p, int n) {
  // Tries each offset from 2 to n-1 in turn, and ZIP before LZH and CAB at the same offset. The
  // lowest offset that matches wins. A "GCAS" block counts only with at least 8 bytes left from
  // its start.
  for (int k = 2; k < n; ++k) {
    if (IsZip(p + k, n - k)) return FT_ZIP;
    if (IsLzh(p + k, n - k)) return FT_LZH;
    if (IsCab(p + k, n - k)) return FT_CAB;
    // A self-extractor's "GCAS" block, which the GCA archive follows.
    if (n - k >= 8 && memcmp(p + k, "GCAS", 4) == 0) return FT_GCA;
  }
  return FT_UNKNOWN;
}

FileTypeCode CFileType::Identify(LPCTSTR lpszPath, int nCount) {
  std::vector<BYTE> head;
  int n = 0;
  // An unreadable file is FT_UNKNOWN before any test runs.
  if (!ReadHeadOf(lpszPath, nCount, head, n)) return FT_UNKNOWN;
  const BYTE* p = head.data();
  // Signatures come first, so a ZIP archive named "x.avi" is still FT_ZIP.
  if (FileTypeCode nCode = ArchiveChain(p, n, lpszPath)) return nCode;
  const CString strExt = ExtensionOfName(lpszPath);
  // These codes follow from the extension alone, without looking at the bytes.
  if (FileTypeCode nCode = CodeOfExtension(kCodesBeforeMp3, strExt)) return nCode;
  if (ProbeMp3(p, n, lpszPath)) return FT_MP3;
  if (FileTypeCode nCode = CodeOfExtension(kCodesAfterMp3, strExt)) return nCode;
  if (IsCrcList(p, n)) return FT_CRC_LIST;
  // A help file: two fixed byte runs at offsets 0 and 7, so at least 12 bytes are needed.
  if (n >= 12 && memcmp(p, "\x3F\x5F\x03\x00", 4) == 0 && memcmp(p + 7, "\x00\xFF\xFF\xFF\xFF", 5) == 0)
    return FT_HLP;
  if (n >= 16 && memcmp(p, "ITSF\x03\x00\x00\x00\x60\x00\x00\x00\x01\x00\x00\x00", 16) == 0) return FT_CHM;
  if (n >= 20 &&
      memcmp(p, "\x4C\x00\x00\x00\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 20) == 0)
    return FT_SHORTCUT;
  if (ProbeSwf(p, n)) return FT_FLASH;
  // The picture tests also get the extension, for formats whose bytes alone do not settle it.
  if (FileTypeCode nCode = PictureChain(p, n, strExt)) return nCode;
  // A ".com" file counts only when an archive is found inside. Otherwise it falls through to the
  // "MZ" test and, failing that, is FT_UNKNOWN.
  if (IsComProgram(lpszPath))
    if (FileTypeCode nCode = SelfExtractingCode(EmbeddedArchive(p, n))) return nCode;
  if (n >= 2 && p[0] == 'M' && p[1] == 'Z') {
    // Inside an "MZ" program, an embedded archive wins over the screen-saver extension and the
    // executable analysis.
    if (FileTypeCode nCode = SelfExtractingCode(EmbeddedArchive(p, n))) return nCode;
    CString strUpper = strExt;
    strUpper.MakeUpper();
    if (strUpper == ".SCR") return FT_SCREEN_SAVER;
    // Frees the head buffer before the analysis, which works from the path. After this, p no
    // longer points at valid bytes.
    head.clear();
    head.shrink_to_fit();
    AnalyzeExecutable(lpszPath, EXE_INFO_FIELD_4);
    return FT_EXECUTABLE;
  }
  return FT_UNKNOWN;
}

// An "MZ" program or ".com" file without an archive inside is FT_UNKNOWN here, not FT_EXECUTABLE.
FileTypeCode CFileType::IdentifyForSelection(LPCTSTR lpszPath, int nCount) {
  std::vector<BYTE> head;
  int n = 0;
  if (!ReadHeadOf(lpszPath, nCount, head, n)) return FT_UNKNOWN;
  const BYTE* p = head.data();
  if (FileTypeCode nCode = ArchiveChain(p, n, lpszPath)) return nCode;
  if ((n >= 2 && p[0] == 'M' && p[1] == 'Z') || IsComProgram(lpszPath)) {
    if (FileTypeCode nCode = SelfExtractingCode(EmbeddedArchive(p, n))) return nCode;
  }
  return IsCrcList(p, n) ? FT_CRC_LIST : FT_UNKNOWN;
}

FileTypeCode CFileType::IdentifyArchive(LPCTSTR lpszPath, int nCount) {
  std::vector<BYTE> head;
  int n = 0;
  if (!ReadHeadOf(lpszPath, nCount, head, n)) return FT_UNKNOWN;
  const BYTE* p = head.data();
  if (FileTypeCode nCode = ArchiveChain(p, n, lpszPath)) return nCode;
  // Returns the embedded archive's own code, so a ZIP inside a program is FT_ZIP, not FT_SFX_ZIP,
  // and a "GCAS" block gives FT_GCA.
  if ((n >= 2 && p[0] == 'M' && p[1] == 'Z') || IsComProgram(lpszPath)) return EmbeddedArchive(p, n);
  return FT_UNKNOWN;
}

int CFileType::KindFromExtension(LPCTSTR lpszPath, int nCount) {
  // Here the extension is taken from the whole path, not from the file name part.
  const int nKind = ExtensionKindOf(GetExtension(lpszPath));
  if (nKind != kExtensionExecutable) return nKind;
  std::vector<BYTE> head;
  int n = 0;
  // An ".exe" that cannot be opened gives 0, not kExtensionExecutable.
  if (!ReadHeadOf(lpszPath, nCount, head, n)) return 0;
  switch (EmbeddedArchive(head.data(), n)) {
    case FT_ZIP: return kExtensionSfxZip;
    case FT_LZH: return kExtensionSfxLzh;
    case FT_CAB: return kExtensionSfxCab;
    // No archive inside, or a GCA one, keeps the ".exe" an executable.
    default: return kExtensionExecutable;
  }
}
