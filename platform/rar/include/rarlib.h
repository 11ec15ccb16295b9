// The RAR library's calls as the program's RAR reader makes them: open an
// archive (with all its volumes), walk its headers, skip or extract each entry,
// close. Reading and decoding are libarchive's (formats rar and rar5); the few
// listing fields libarchive keeps to itself (method, version, solid and volume
// flags, encryption) come from a header reader of our own.
#pragma once

#include "win/base.h"

// Results of the calls.
enum {
  ERAR_SUCCESS = 0,
  ERAR_END_ARCHIVE = 10,
  ERAR_NO_MEMORY = 11,
  ERAR_BAD_DATA = 12,
  ERAR_BAD_ARCHIVE = 13,
  ERAR_UNKNOWN_FORMAT = 14,
  ERAR_EOPEN = 15,
  ERAR_ECREATE = 16,
  ERAR_ECLOSE = 17,
  ERAR_EREAD = 18,
  ERAR_EWRITE = 19,
  // Encrypted data or headers: libarchive does not decrypt them, so they cannot
  // be read here whatever the password.
  ERAR_ENCRYPTED = 22,
  // The entry's bytes came to their end, but they are not those its header's check
  // value (CRC-32 or BLAKE2sp) and size were made of: the entry is damaged, and the
  // archive reads on past it.
  ERAR_BAD_CHECK = 30,
  // The walk met the archive's last byte at an entry's end, but the archive's
  // writer always puts its end-of-archive header there: the archive was cut short.
  ERAR_END_MISSING = 31,
  // An entry of a solid RAR 4 (or older) archive that goes on from the entry
  // before it: libarchive decodes none of them.
  ERAR_SOLID_UNREAD = 32,
};

// Open modes and operations.
enum { RAR_OM_LIST = 0, RAR_OM_EXTRACT = 1 };
enum { RAR_SKIP = 0, RAR_TEST = 1, RAR_EXTRACT = 2 };

// Callback messages and the modes of the change-volume call.
enum { UCM_CHANGEVOLUME = 0, UCM_PROCESSDATA = 1, UCM_NEEDPASSWORD = 2 };
enum { RAR_VOL_ASK = 0, RAR_VOL_NOTIFY = 1 };

// Archive flags of the open record.
enum {
  ROADF_VOLUME = 0x0001,
  ROADF_COMMENT = 0x0002,
  ROADF_LOCK = 0x0004,
  ROADF_SOLID = 0x0008,
  ROADF_NEWNUMBERING = 0x0010,
  ROADF_ENCHEADERS = 0x0080,
  ROADF_FIRSTVOLUME = 0x0100,
};

// Entry flags of the header record.
enum {
  RHDF_SPLITBEFORE = 0x01,
  RHDF_SPLITAFTER = 0x02,
  RHDF_ENCRYPTED = 0x04,
  RHDF_SOLID = 0x10,
  RHDF_DIRECTORY = 0x20,
};

// What a link entry redirects to; such entries are never made as links here.
enum { RAR_REDIR_NONE = 0, RAR_REDIR_UNIXSYMLINK = 1, RAR_REDIR_WINSYMLINK = 2, RAR_REDIR_JUNCTION = 3,
       RAR_REDIR_HARDLINK = 4, RAR_REDIR_FILECOPY = 5 };

typedef int(CALLBACK* UNRARCALLBACK)(UINT msg, LPARAM UserData, LPARAM P1, LPARAM P2);
typedef int(CALLBACK* CHANGEVOLPROC)(char* ArcName, int Mode);

struct RAROpenArchiveDataEx {
  char* ArcName;  // a Windows path, UTF-8
  UINT OpenMode;
  UINT OpenResult;
  char* CmtBuf;
  UINT CmtBufSize;
  UINT CmtSize;
  UINT CmtState;
  UINT Flags;
  UINT Reserved[32];
};

struct RARHeaderDataEx {
  char ArcName[1024];
  // UTF-8, levels separated by '\\'; room for a whole path of this system, beyond
  // which the reader refuses a name all the same.
  char FileName[4096];
  UINT Flags;
  UINT PackSize;
  UINT PackSizeHigh;
  UINT UnpSize;
  UINT UnpSizeHigh;
  UINT HostOS;
  UINT FileCRC;
  UINT FileTime;  // DOS date (high half) and time, local
  UINT UnpVer;    // version times ten
  UINT Method;    // 0x30 stored to 0x35 best
  UINT FileAttr;  // 0x10 folder, 0x20 file
  char* CmtBuf;
  UINT CmtBufSize;
  UINT CmtSize;
  UINT CmtState;
  UINT RedirType;
  char RedirName[1024];
  UINT Reserved[64];
};

HANDLE RAROpenArchiveEx(RAROpenArchiveDataEx* pArchiveData);
int RARCloseArchive(HANDLE hArcData);
int RARReadHeaderEx(HANDLE hArcData, RARHeaderDataEx* pHeaderData);
// DestName: the whole output path of RAR_EXTRACT (DestPath is not used). The
// entry's bytes go to that file as a plain file, whatever the entry is; a file
// that does not end well is removed.
// RAR_TEST hands the entry's bytes to the callback (UCM_PROCESSDATA: P1 the
// bytes, P2 their count) for the caller to write; -1 from it stops the call.
// Both end with ERAR_BAD_CHECK when the bytes, all handed on, differ from those the
// entry's header describes.
int RARProcessFile(HANDLE hArcData, int Operation, char* DestPath, char* DestName);
void RARSetCallback(HANDLE hArcData, UNRARCALLBACK Callback, LPARAM UserData);
void RARSetChangeVolProc(HANDLE hArcData, CHANGEVOLPROC ChangeVolProc);
