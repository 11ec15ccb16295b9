// The messages the classifier's probes send to the main window, and their
// payloads. The records live on the sender's stack for the duration of the
// SendMessage call: the receiver copies what it keeps.
#pragma once

#include <afx.h>

constexpr UINT WM_SWF_INFO = 2059;  // wParam: SwfInfoRecord*
constexpr UINT WM_EXE_INFO = 2060;  // wParam: CString* (compiler or packer), lParam: ExeInfoTarget
constexpr UINT WM_MP3_INFO = 2062;  // wParam: Mp3InfoRecord*

// The information field that receives the executable's compiler or packer.
enum ExeInfoTarget { EXE_INFO_FIELD_4 = 4, EXE_INFO_FIELD_5 = 5 };

struct Mp3InfoRecord {
  CString strDuration;  // "m:ss"
  int nBitrate = 0;     // average, kbit/s
  int nSampleRate = 0;  // Hz
  int nChannelMode = 0;  // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
  CString strArtist;
  CString strTitle;
  CString strAlbum;
  CString strComment;
  CString strYear;
};

struct SwfInfoRecord {
  CString strType;     // "FWS type" or "CWS type"
  CString strVersion;  // "Version n"
};
