// The split and CRC-list jobs' requests: which files, where the pieces go and how
// large they are, and which checksum a list is made of.
#pragma once

#include "JobRequest.h"

// How the pieces are sized and restored, as [Divide] keeps it.
struct DivideOptions {
  short nSizeMode = 2;    // 1 a preset medium, 2 an own size
  short nFormatType = 1;  // the preset, 1-9
  int nOwnSize = 1;       // in nOwnUnit units
  short nOwnUnit = 3;     // 1 byte, 2 KB, 3 MB
  int nRecType = 1;       // 1 a copy of the join program, 2 a batch file
  BOOL bAutoFolder = FALSE;  // the pieces of each file in a folder named after them
};

class CAppSettings;
// The options as the settings record holds them now.
DivideOptions DivideOptionsOf(const CAppSettings& settings);

struct DivideRequest {
  JobSources sources;       // the files to split, relative to sources.strFolder
  CString strOutputFolder;  // with its trailing backslash
  CString strOutputName;    // the pieces' base name when one file is split
  DivideOptions options;
};

// Which checksum a CRC list holds.
enum CrcKind : short {
  kCrc16 = 1,
  kCrc32 = 2,
};

struct CrcListRequest {
  JobSources sources;     // the files to list, or the lists to verify
  CrcKind nKind = kCrc16;  // what a new list holds; a verified list says its own
};

// The jobs that run on a CrcListRequest: a list made, or lists verified.
inline bool IsCrcListJob(JobCode nJobCode) { return nJobCode == kJobCrcList || nJobCode == kJobCrcCheck; }
