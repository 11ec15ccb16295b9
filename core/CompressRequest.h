// A compression job's request: which files and folders, the archive to make and
// the format's options the user chose for this run.
#pragma once

#include "JobRequest.h"

// Which command chose the sources: each reads its own per-item setting.
enum CompressSource : short {
  kCompressFromFiles = 1,   // file compress
  kCompressFromFolder = 2,  // folder compress
  kCompressFromPanes = 3,   // two-pane compress
};

// The formats' options as [CompressOption], [CompressOption2], [RarDetail] and
// [TextEncodeOption] keep them.
struct ZipOptions {
  BOOL bPassword = FALSE;
  short nLevel = 0;
};
struct LzhOptions {
  short nLevel = 0;
  short nHeader = 0;
};
struct CabOptions {
  short nKind = 1;  // 1 LZX, 2 MSZIP, other none
  short nLzxLevel = 21;
};
struct GzipOptions {
  short nLevel = 0;
};
struct Bzip2Options {
  short nBlock = 9;  // 100 KB units
};
struct RarOptions {
  CString strProgram;  // archiver_list.ini WinRAR
  BOOL bLock = FALSE;
  BOOL bSolid = FALSE;
  BOOL bFileNameCrypt = FALSE;
  BOOL bRecovery = FALSE;
  BOOL bPassword = FALSE;
  short nLevel = 0;
  BOOL bMulti = FALSE;
  int nMultiSize = 1;
  short nMultiUnit = 0;
  short nRecMode = 1;
  short nDicMode = 1;
  short nRecPer = 1;
};
struct GcaOptions {
  CString strProgram;  // archiver_list.ini gcac
  BOOL bPassword = FALSE;
  short nMode = 0;
  BOOL bOptimize = FALSE;
  BOOL bHeader = FALSE;
};
struct SevenZipOptions {
  CString strProgram;  // archiver_list.ini 7z
  short nMode = 1;     // 1 7z, 2 ZIP
  short nMethod7z = 0;
  short nMethodZip = 0;
  CString strCommand;
  BOOL bHeaderCompress = FALSE;
  BOOL bSolid = FALSE;
  BOOL bHeaderFullCompress = FALSE;
  BOOL bHeaderEncrypt = FALSE;
  BOOL bPassword = FALSE;
  BOOL bThread = FALSE;
};
struct TextEncodeOptions {
  BOOL bBase64Jis = FALSE;
  short nBase64LineLength = 76;
  short nBase64Header = 0;
  short nBase64Attribution = 0;
  BOOL bUueSize = FALSE;
  short nUueAttribution = 0;
  BOOL bXxeSize = FALSE;
  short nXxeAttribution = 0;
  short nBinHexSign = 0;
};
struct CompressOptions {
  ZipOptions zip;
  LzhOptions lzh;
  CabOptions cab;
  GzipOptions gzip;
  Bzip2Options bzip2;
  RarOptions rar;
  GcaOptions gca;
  SevenZipOptions sevenZip;
  TextEncodeOptions text;
};

// Whether a job code runs a writer (the code is the format).
inline bool IsCompressJob(int nJobCode) { return nJobCode >= kJobFirstWriter && nJobCode <= kJobLastKind; }

class CAppSettings;
// The options as the settings record holds them now.
CompressOptions CompressOptionsOf(const CAppSettings& settings);

struct CompressRequest {
  JobSources sources;
  CompressFormat nFormat = kFormatZip;
  CompressSource nSource = kCompressFromFiles;
  CString strOutputFolder;  // with its trailing backslash
  CString strOutputName;    // the archive's name the dialog chose; empty for the rule's
  // 0 one archive; 1 one per file (a folder compress: one per folder); other
  // values make none
  short nEachMode = 0;
  BOOL bAutoFolder = FALSE;   // the entries lie in a folder named after the archive
  BOOL bStoreListed = FALSE;  // store the files the no-compression list names
  CString strNonCompressList;
  CompressOptions options;
  PasswordPolicy passwords;
};

// What the saved settings ask of a compression of the format from the source.
// The sources' folder is the filer's current folder, given; the output folder
// and name are the command's to set. The formats that make one output per file
// and the text encoders follow the file compress dialog's choices whatever the
// source.
CompressRequest CompressRequestOf(const CAppSettings& settings, const CString& strCurFolder, short nSource,
                                  short nFormat);
