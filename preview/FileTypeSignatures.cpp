// The single tests of the classifier. Each looks at n bytes of data followed by
// the head buffer's NUL (text searches stop there) and never past them.
#include <cstring>
#include <vector>

#include "Bzip2Stream.h"
#include "FileType.h"
#include "FormatSignatures.h"
#include "GzipStream.h"
#include "HeadReader.h"
#include "text/MimeNames.h"

namespace {

const char* Text(const BYTE* p) { return reinterpret_cast<const char*>(p); }

bool IsOctal(BYTE c) { return c >= '0' && c <= '7'; }

// The name after a "begin" line's mode runs to the first CR, or without any CR
// to the first LF; it must be there, not empty, and of a sensible length.
bool HasBeginName(const BYTE* p, int nNameAt) {
  const char* pszName = Text(p) + nNameAt;
  const char* pszEnd = strchr(pszName, '\r');
  if (!pszEnd) pszEnd = strchr(pszName, '\n');
  if (!pszEnd) return false;
  const ptrdiff_t nLength = pszEnd - pszName;
  return nLength > 0 && nLength <= 1040;
}

// Offset of the first occurrence of a text in [from, to), or -1.
int FindBytes(const BYTE* p, int nFrom, int nTo, const char* pszWhat) {
  const int nWhat = static_cast<int>(strlen(pszWhat));
  for (int i = nFrom; i + nWhat <= nTo; ++i)
    if (memcmp(p + i, pszWhat, nWhat) == 0) return i;
  return -1;
}

// A tar header needs the whole first block, read on across members and streams as
// the tar reader reads them.
constexpr int kTarBlock = 512;
// Where no tar block has come out of this much compressed input, none is
// coming: a real stream yields its first block long before.
constexpr ULONGLONG kMaxCompressedInput = 4 * 1024 * 1024;
constexpr int kInputChunk = 64 * 1024;

// A tar number field: digits '0'-'7' accumulate, blanks are skipped, anything
// else ends the number.
DWORD ParseOctalField(const char* pField, int nLength) {
  DWORD dwValue = 0;
  for (int i = 0; i < nLength; ++i) {
    const char c = pField[i];
    if (c == ' ') continue;
    if (c < '0' || c > '7') break;
    dwValue = dwValue * 8 + static_cast<DWORD>(c - '0');
  }
  return dwValue;
}

// The head of a file as a codec's input, cut off after kMaxCompressedInput.
class CHeadSource : public CByteSource {
public:
  explicit CHeadSource(CHeadReader& file) : m_file(file) {}
  size_t Read(void* pData, size_t nBytes) override {
    if (m_nOffset >= kMaxCompressedInput) return 0;
    const int nAsk = nBytes < static_cast<size_t>(kInputChunk) ? static_cast<int>(nBytes) : kInputChunk;
    const int nGot = m_file.ReadAt(m_nOffset, nAsk, m_input);
    if (nGot <= 0) return 0;
    memcpy(pData, m_input.data(), nGot);
    m_nOffset += nGot;
    return static_cast<size_t>(nGot);
  }

private:
  CHeadReader& m_file;
  std::vector<BYTE> m_input;
  ULONGLONG m_nOffset = 0;
};

// A damaged stream, or one that ends before a whole block, is not a tar.
bool ReadsTarHeader(CDecodeStream& stream) {
  BYTE block[kTarBlock];
  size_t nDone = 0;
  while (nDone < sizeof(block)) {
    const size_t nGot = stream.Read(block + nDone, sizeof(block) - nDone);
    if (nGot == 0) break;
    nDone += nGot;
  }
  return nDone == sizeof(block) && CFileType::IsTarHeader(block);
}

}  // namespace

bool CFileType::IsTarHeader(const BYTE* pBlock) {
  DWORD dwSum = 8 * ' ';
  for (int i = 0; i < 148; ++i) dwSum += pBlock[i];
  for (int i = 156; i < kTarBlock; ++i) dwSum += pBlock[i];
  return dwSum == ParseOctalField(Text(pBlock) + 148, 8);
}

bool CFileType::IsTarInGzip(LPCTSTR lpszPath) {
  CHeadReader file;
  if (!file.Open(lpszPath)) return false;
  CHeadSource source(file);
  CGzipStream stream(source);
  return ReadsTarHeader(stream);
}

bool CFileType::IsTarInBzip2(LPCTSTR lpszPath) {
  CHeadReader file;
  if (!file.Open(lpszPath)) return false;
  CHeadSource source(file);
  CBzip2Stream stream(source);
  return ReadsTarHeader(stream);
}

bool CFileType::IsZip(const BYTE* p, int n) { return n > 0 && signature::IsZipLocalHeader(p, static_cast<size_t>(n)); }
bool CFileType::IsZipStart(const BYTE* p, int n) {
  return n > 0 && signature::IsZipArchiveStart(p, static_cast<size_t>(n));
}

bool CFileType::IsLzh(const BYTE* p, int n) { return n > 0 && signature::IsLzhHeaderStart(p, static_cast<size_t>(n)); }

bool CFileType::IsCab(const BYTE* p, int n) {
  static const BYTE kZero[4] = {0, 0, 0, 0};
  return n >= 32 && memcmp(p, "MSCF", 4) == 0 && memcmp(p + 4, kZero, 4) == 0 && memcmp(p + 12, kZero, 4) == 0 &&
         memcmp(p + 20, kZero, 4) == 0 && (p[24] != 0 || p[25] != 0);
}

bool CFileType::IsGzip(const BYTE* p, int n) { return n >= 10 && p[0] == 0x1F && (p[1] == 0x8B || p[1] == 0x9E); }

bool CFileType::IsTar(const BYTE* p, int n) { return n >= kTarBlock && IsTarHeader(p); }

bool CFileType::IsBase64(const BYTE* p, int n) {
  if (n < 24) return false;
  const char* s = Text(p);
  if (n >= 73) {
    static const char* const kEncodings[] = {"Content-Transfer-Encoding: base64", "Content-Transfer-Encoding: Base64",
                                             "Content-Transfer-Encoding: BASE64"};
    for (const char* pszEncoding : kEncodings) {
      const char* pszHit = strstr(s, pszEncoding);
      if (!pszHit) continue;
      const int nAfter = static_cast<int>(pszHit - s + strlen(pszEncoding));
      const int nLeft = n - nAfter;
      const char* pszHeader = NULL;
      const char* pszDisposition = NULL;
      if (nLeft >= 32 && (pszDisposition = strstr(s + nAfter, "Content-Disposition: attachment;")))
        pszHeader = "Content-Disposition: attachment;";
      else if (nLeft >= 28 && (pszDisposition = strstr(s + nAfter, "Content-Disposition: inline;")))
        pszHeader = "Content-Disposition: inline;";
      if (pszHeader) {
        const int nQ = static_cast<int>(pszDisposition - s + strlen(pszHeader));
        if (n - nQ >= 12 && strstr(s + nQ, "filename=\"")) return true;
      }
      break;
    }
  }
  // Mailers put a part's headers in any order, and many name the file in its
  // Content-Type alone.
  if (n >= 73 && textfmt::HasBase64FilePart(s, s + strnlen(s, static_cast<size_t>(n)))) return true;
  const char* pszBegin = strstr(s, "begin-base64 ");
  if (!pszBegin) return false;
  const int nStart = static_cast<int>(pszBegin - s);
  if (n - nStart < 24) return true;
  const BYTE* pMode = p + nStart + 13;
  if (!IsOctal(pMode[0]) || !IsOctal(pMode[1]) || !IsOctal(pMode[2]) || pMode[3] != ' ') return true;
  return HasBeginName(p, nStart + 17);
}

bool CFileType::IsUuOrXx(const BYTE* p, int n, LPCTSTR lpszPath, BYTE cPad) {
  if (n <= 17) return false;
  const char* pszBegin = strstr(Text(p), "begin ");
  if (!pszBegin) return false;
  const int nStart = static_cast<int>(pszBegin - Text(p));
  const BYTE* pMode = p + nStart + 6;
  if (n - nStart >= 18 && IsOctal(pMode[0]) && IsOctal(pMode[1]) && IsOctal(pMode[2]) && pMode[3] == ' ' &&
      !HasBeginName(p, nStart + 10))
    return false;

  // The encoded data ends in a line of one pad character, then "end".
  std::vector<BYTE> tail;
  int nTail;
  {
    CHeadReader file;
    if (!file.Open(lpszPath)) return false;
    nTail = file.ReadTail(n, tail);
  }
  int d = nTail - 1;
  while (d >= 0 && tail[d] != 'd') --d;
  if (d < 4) return false;
  const BYTE c3 = tail[d - 3], c4 = tail[d - 4];
  const BYTE cBlank = cPad == '`' ? ' ' : cPad;
  auto isPad = [&](BYTE c) { return c == cPad || c == cBlank; };
  if (c3 == 0x0A && c4 == 0x0D && d >= 5 && isPad(tail[d - 5])) return true;
  return (c3 == 0x0A || c3 == 0x0D) && isPad(c4);
}

bool CFileType::IsBinHex(const BYTE* p, int n) {
  return n > 0 && signature::HasBinHexData(Text(p), Text(p) + n);
}

bool CFileType::IsCrcList(const BYTE* p, int n) {
  if (n < 20 || memcmp(p, "Name", 4) != 0) return false;
  const char* s = Text(p) + 5;
  const char* pszBreak = strstr(s, "\r\n");
  if (!pszBreak) pszBreak = strchr(s, '\n');
  if (!pszBreak) pszBreak = strchr(s, '\r');
  if (!pszBreak) return false;
  const int nBreak = static_cast<int>(pszBreak - Text(p));
  const int nEnd = nBreak + 10 < n ? nBreak + 10 : n;
  return FindBytes(p, 5, nEnd, "CRC") >= 0;
}

FileTypeCode CFileType::JpegVariant(const BYTE* p, int n) {
  if (n < 20 || p[0] != 0xFF || p[1] != 0xD8) return FT_UNKNOWN;
  if (memcmp(p + 6, "JFIF", 4) == 0) return FT_JPEG_JFIF;
  if (p[2] != 0xFF || p[3] != 0xE1 || memcmp(p + 6, "Exif\0\0", 6) != 0) return FT_UNKNOWN;
  if (memcmp(p + 12, "II*\0\x08\0\0\0", 8) == 0) return FT_JPEG_EXIF_INTEL;
  if (memcmp(p + 12, "MM\0*\0\0\0\x08", 8) == 0) return FT_JPEG_EXIF_MOTOROLA;
  return FT_UNKNOWN;
}

bool CFileType::IsTarga(const BYTE* p, int n, const CString& strExt) {
  if (n < 18 || strExt.CompareNoCase(".tga") != 0) return false;
  static const BYTE kImageTypes[] = {0, 1, 2, 3, 9, 10, 11};
  return p[1] <= 1 && memchr(kImageTypes, p[2], sizeof kImageTypes) != NULL;
}

bool CFileType::IsPcx(const BYTE* p, int n) {
  if (n < 128 || p[0] != 0x0A || p[1] == 1 || p[1] > 5 || p[2] != 1 || p[64] != 0 || p[69] > 1) return false;
  for (int i = 74; i < 128; ++i)
    if (p[i] != 0) return false;
  return true;
}

bool CFileType::IsWbmp(const BYTE* p, int n, const CString& strExt) {
  return n >= 4 && strExt.CompareNoCase(".wbmp") == 0 && p[0] == 0 && p[1] == 0 && p[2] != 0 && p[3] != 0;
}

bool CFileType::IsPnm(const BYTE* p, int n, const CString& strExt) {
  if (n < 6) return false;
  if (strExt.CompareNoCase(".pnm") != 0 && strExt.CompareNoCase(".pbm") != 0 && strExt.CompareNoCase(".pgm") != 0 &&
      strExt.CompareNoCase(".ppm") != 0)
    return false;
  return p[0] == 'P' && p[1] >= '1' && p[1] <= '7';
}

FileTypeCode CFileType::PictureChain(const BYTE* p, int n, const CString& strExt) {
  if (n >= 58 && p[0] == 'B' && p[1] == 'M') return FT_BMP;
  if (FileTypeCode nJpeg = JpegVariant(p, n)) return nJpeg;
  if (n >= 8 && memcmp(p, "\x89PNG", 4) == 0) return FT_PNG;
  if (n >= 6 && memcmp(p, "GIF8", 4) == 0 && (p[4] == '7' || p[4] == '9') && p[5] == 'a') return FT_GIF;
  if (n >= 6 && p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == 0 && p[5] == 0) return FT_ICON;
  if ((n >= 3 && memcmp(p, "II*", 3) == 0) || (n >= 4 && memcmp(p, "MM\0*", 4) == 0)) return FT_TIFF;
  if (IsTarga(p, n, strExt)) return FT_TARGA;
  if (IsPcx(p, n)) return FT_PCX;
  if (IsWbmp(p, n, strExt)) return FT_WBMP;
  if (strExt.CompareNoCase(".wmf") == 0) return FT_WMF;
  if (strExt.CompareNoCase(".emf") == 0) return FT_EMF;
  if (n >= 4 && memcmp(p, "\x59\xA6\x6A\x95", 4) == 0) return FT_SUN_RASTER;
  if (IsPnm(p, n, strExt)) return FT_PNM;
  if (n >= 23 && memcmp(p, "\0\0\0\x0C\x6A\x50\x20\x20\x0D\x0A\x87\x0A\0\0\0\x14\x66\x74\x79\x70\x6A\x70\x32", 23) == 0)
    return FT_JP2;
  if (n >= 5 && memcmp(p, "\xFF\x4F\xFF\x51\0", 5) == 0) return FT_J2K;
  // PGX has a code of its own: the enhanced-metafile code would send it to
  // the metafile loader.
  if (n >= 2 && strExt.CompareNoCase(".pgx") == 0 && p[0] == 'P' && p[1] == 'G') return FT_PGX;
  return FT_UNKNOWN;
}
