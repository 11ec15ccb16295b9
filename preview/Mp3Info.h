// Length, bitrate, sample rate and channel mode of an MPEG audio file, found by
// walking its frame headers (the audio itself is skipped), and the texts of an
// ID3 version 1 tag at its end. Only reads.
#pragma once

#include <afx.h>

CString FormatDuration(int nSeconds);  // "%d:%02d"

class CMp3Info {
public:
  explicit CMp3Info(LPCTSTR lpszPath = "");
  virtual ~CMp3Info();

  // FALSE only when the file cannot be opened; frames and tag are optional.
  BOOL Open(LPCTSTR lpszPath);
  void Reset();
  // From the file's position (moved forward by nDistance when positive), the
  // first four bytes whose big-endian word has the 11 sync bits set; the
  // position then lies after them. Gives up after 10,000 steps.
  BOOL FindFrameHeader(HANDLE hFile, DWORD& dwHeader, int nDistance);

  const CString& GetTitle() const { return m_strTitle; }
  const CString& GetArtist() const { return m_strArtist; }
  const CString& GetAlbum() const { return m_strAlbum; }
  const CString& GetComment() const { return m_strComment; }
  const CString& GetYear() const { return m_strYear; }

  static void ReverseBytes(BYTE* pBuffer, int nLength);

  CString m_strFileName;
  int m_nFrames;
  int m_nVersion;      // 3 MPEG-1, 2 MPEG-2, 1 MPEG-2.5, 0 reserved
  int m_nLayer;        // 1, 2, 3; 0 reserved
  int m_nBitrate;      // average over the frames with a bitrate, kbit/s
  int m_nSampleRate;   // Hz, of the last frame that gave one
  int m_nChannelMode;  // of the last frame
  int m_nDuration;     // whole seconds

private:
  void ReadId3v1(HANDLE hFile, ULONGLONG nLength);
  static ULONGLONG Id3v2Length(HANDLE hFile, ULONGLONG nLength);

  CString m_strTitle;
  CString m_strArtist;
  CString m_strAlbum;
  CString m_strComment;
  CString m_strYear;
};
