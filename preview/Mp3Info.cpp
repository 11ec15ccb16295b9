#include "Mp3Info.h"

#include <climits>
#include <cstring>
#include <string>
#include <string_view>

#include "win/text.h"

namespace {

// kbit/s by bitrate index: MPEG-1 layers I, II, III, then MPEG-2 and 2.5
// layers I, II, III. Index 0 is free format, 15 is not allowed.
const int kBitrates[6][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, -1},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, -1},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, -1},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, -1},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1},
};

const int kSampleRates[4][3] = {
    {11025, 12000, 8000},   // MPEG-2.5
    {0, 0, 0},              // reserved
    {22050, 24000, 16000},  // MPEG-2
    {44100, 48000, 32000},  // MPEG-1
};

enum { kVersionMpeg1 = 3 };
constexpr int kMaxSearchSteps = 10000;
constexpr int kTagSize = 128;

bool SeekTo(HANDLE hFile, ULONGLONG nPos) {
  LARGE_INTEGER li;
  li.QuadPart = static_cast<LONGLONG>(nPos);
  return ::SetFilePointerEx(hFile, li, NULL, FILE_BEGIN) != FALSE;
}

bool Position(HANDLE hFile, ULONGLONG& nPos) {
  LARGE_INTEGER zero, now;
  zero.QuadPart = 0;
  if (!::SetFilePointerEx(hFile, zero, &now, FILE_CURRENT)) return false;
  nPos = static_cast<ULONGLONG>(now.QuadPart);
  return true;
}

DWORD ReadUpTo(HANDLE hFile, BYTE* pBuffer, DWORD nCount) {
  DWORD nTotal = 0;
  while (nTotal < nCount) {
    DWORD nRead = 0;
    if (!::ReadFile(hFile, pBuffer + nTotal, nCount - nTotal, &nRead, NULL) || nRead == 0) break;
    nTotal += nRead;
  }
  return nTotal;
}

// A tag text ends at its first NUL or after its bytes. Tags come from
// Windows tools in code page 932 or from elsewhere in UTF-8; what is neither
// is the tag format's own Latin-1.
CString TagText(const BYTE* p, int nLength) {
  const void* pNul = memchr(p, 0, nLength);
  const int nText = pNul ? static_cast<int>(static_cast<const BYTE*>(pNul) - p) : nLength;
  const std::string_view bytes(reinterpret_cast<const char*>(p), nText);
  if (bfwin::IsValidUtf8(bytes)) return CString(bytes.data(), nText);
  std::string text;
  if (!bfwin::Cp932ToUtf8(bytes, &text)) {
    text.clear();
    for (unsigned char c : bytes) {
      if (c < 0x80) {
        text += static_cast<char>(c);
      } else {
        text += static_cast<char>(0xC0 | c >> 6);
        text += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
  }
  return CString(text.c_str(), static_cast<int>(text.size()));
}

}  // namespace

CString FormatDuration(int nSeconds) {
  CString strText;
  strText.Format("%d:%02d", nSeconds / 60, nSeconds % 60);
  return strText;
}

CMp3Info::CMp3Info(LPCTSTR lpszPath) {
  Reset();
  if (lpszPath && *lpszPath) Open(lpszPath);
}

CMp3Info::~CMp3Info() = default;

void CMp3Info::Reset() {
  m_strFileName.Empty();
  m_nFrames = m_nVersion = m_nLayer = m_nBitrate = m_nSampleRate = m_nChannelMode = m_nDuration = 0;
  m_strTitle.Empty();
  m_strArtist.Empty();
  m_strAlbum.Empty();
  m_strComment.Empty();
  m_strYear.Empty();
}

void CMp3Info::ReverseBytes(BYTE* pBuffer, int nLength) {
  for (int i = 0, j = nLength - 1; i < j; ++i, --j) {
    const BYTE b = pBuffer[i];
    pBuffer[i] = pBuffer[j];
    pBuffer[j] = b;
  }
}

BOOL CMp3Info::FindFrameHeader(HANDLE hFile, DWORD& dwHeader, int nDistance) {
  ULONGLONG nStart;
  if (!Position(hFile, nStart)) return FALSE;
  if (nDistance > 0) nStart += static_cast<ULONGLONG>(nDistance);
  // Read in chunks, small first: a header usually stands right where the
  // search starts.
  BYTE chunk[4096 + 3];
  DWORD nWant = 64;
  int nExamined = 0;
  while (nExamined < kMaxSearchSteps + 1) {
    const int nWordsLeft = kMaxSearchSteps + 1 - nExamined;
    if (nWant > static_cast<DWORD>(nWordsLeft) + 3) nWant = static_cast<DWORD>(nWordsLeft) + 3;
    if (!SeekTo(hFile, nStart + nExamined)) return FALSE;
    const DWORD nGot = ReadUpTo(hFile, chunk, nWant);
    for (DWORD i = 0; i + 4 <= nGot; ++i, ++nExamined) {
      const BYTE* w = chunk + i;  // the header is big-endian
      const DWORD dwWord = DWORD(w[0]) << 24 | DWORD(w[1]) << 16 | DWORD(w[2]) << 8 | w[3];
      if (dwWord >= 0xFFE00000u) {
        dwHeader = dwWord;
        return SeekTo(hFile, nStart + nExamined + 4);
      }
    }
    if (nGot < nWant) return FALSE;  // the file ends
    nWant = sizeof chunk;
  }
  return FALSE;
}

ULONGLONG CMp3Info::Id3v2Length(HANDLE hFile, ULONGLONG nLength) {
  BYTE h[10];
  if (!SeekTo(hFile, 0) || ReadUpTo(hFile, h, 10) != 10) return 0;
  if (memcmp(h, "ID3", 3) != 0 || h[3] == 0xFF || h[4] == 0xFF || ((h[6] | h[7] | h[8] | h[9]) & 0x80)) return 0;
  ULONGLONG nTag = 10 + ((ULONGLONG)h[6] << 21 | (ULONGLONG)h[7] << 14 | (ULONGLONG)h[8] << 7 | h[9]);
  if (h[5] & 0x10) nTag += 10;  // a footer follows the tag
  return nTag <= nLength ? nTag : 0;
}

BOOL CMp3Info::Open(LPCTSTR lpszPath) {
  Reset();
  HANDLE hFile = ::CreateFile(lpszPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              NULL);
  if (hFile == INVALID_HANDLE_VALUE) return FALSE;
  LARGE_INTEGER size;
  const ULONGLONG nLength = ::GetFileSizeEx(hFile, &size) && size.QuadPart > 0 ? size.QuadPart : 0;

  // An ID3v2 tag in front is skipped whole: its pictures and texts are no
  // frames, and a large one would hide the first frame from the search.
  SeekTo(hFile, Id3v2Length(hFile, nLength));
  LONGLONG nBitrateSum = 0;
  int nBitrateFrames = 0;
  double dSeconds = 0;
  int nBitrate = 0;
  DWORD h;
  // Only a file with a length is walked: a pipe or a device may never end.
  BOOL bFound = nLength > 0 && FindFrameHeader(hFile, h, 0);
  while (bFound) {
    if (m_nFrames == 0) {
      m_nVersion = static_cast<int>((h >> 19) & 3);
      static const int kLayers[4] = {0, 3, 2, 1};
      m_nLayer = kLayers[(h >> 17) & 3];
    }
    if (m_nLayer != 0) {
      const int nRow = (m_nVersion == kVersionMpeg1 ? 0 : 3) + m_nLayer - 1;
      nBitrate = kBitrates[nRow][(h >> 12) & 15];
    }
    if (nBitrate > 0) {
      nBitrateSum += nBitrate;
      ++nBitrateFrames;
    }
    const int nRateIndex = static_cast<int>((h >> 10) & 3);
    if (nRateIndex < 3 && kSampleRates[m_nVersion][nRateIndex] != 0) m_nSampleRate = kSampleRates[m_nVersion][nRateIndex];
    if (m_nSampleRate == 0) break;
    m_nChannelMode = static_cast<int>((h >> 6) & 3);

    // An MPEG-2 or 2.5 layer III frame holds half the samples of an MPEG-1 one.
    const int nPadding = static_cast<int>((h >> 9) & 1);
    int nFrameLength;
    if (m_nLayer == 1)
      nFrameLength = (12000 * nBitrate / m_nSampleRate + nPadding) * 4;
    else if (m_nLayer == 3 && m_nVersion != kVersionMpeg1)
      nFrameLength = 72000 * nBitrate / m_nSampleRate + nPadding;
    else
      nFrameLength = 144000 * nBitrate / m_nSampleRate + nPadding;

    ++m_nFrames;
    if (m_nFrames == INT_MAX) break;
    // Index 15 is no bitrate at all: it gives no time, as free format does.
    if (nBitrate > 0) dSeconds += nFrameLength * 8.0 / (nBitrate * 1000.0);
    bFound = FindFrameHeader(hFile, h, nFrameLength - 4);
  }
  // The mean over the frames that have a bitrate: a free-format frame would
  // otherwise pull it down without adding any time.
  if (nBitrateFrames > 0) m_nBitrate = static_cast<int>(nBitrateSum / nBitrateFrames);
  if (m_nFrames > 0) {
    m_nDuration = dSeconds < 2147483647.0 ? static_cast<int>(dSeconds) : 2147483647;
  }

  ReadId3v1(hFile, nLength);
  m_strFileName = lpszPath;
  ::CloseHandle(hFile);
  return TRUE;
}

void CMp3Info::ReadId3v1(HANDLE hFile, ULONGLONG nLength) {
  if (nLength < kTagSize) return;
  BYTE tag[kTagSize];
  if (!SeekTo(hFile, nLength - kTagSize) || ReadUpTo(hFile, tag, kTagSize) != kTagSize) return;
  if (memcmp(tag, "TAG", 3) != 0) return;
  m_strTitle = TagText(tag + 3, 30);
  m_strArtist = TagText(tag + 33, 30);
  m_strAlbum = TagText(tag + 63, 30);
  m_strYear = TagText(tag + 93, 4);
  // Version 1.1 keeps the track number in the comment's last byte.
  m_strComment = TagText(tag + 97, tag[125] != 0 ? 30 : 28);
}
