// The cabinet calls: FCI makes cabinets (our own writer: stored, MSZIP through zlib, LZX
// through the LZX encoder the program hands it), FDI reads them (over libmspack, which also decodes
// Quantum). Both reach files only through the callbacks the caller gives them, with the
// runtime's open flags below, so the caller decides where a cabinet starts and what a
// handle is.
#pragma once

#include "win/base.h"

// Open flags and permissions as the C runtime gives them to the callbacks.
#define _O_RDONLY 0x0000
#define _O_WRONLY 0x0001
#define _O_RDWR 0x0002
#define _O_APPEND 0x0008
#define _O_SEQUENTIAL 0x0020
#define _O_CREAT 0x0100
#define _O_TRUNC 0x0200
#define _O_EXCL 0x0400
#define _O_BINARY 0x8000
#define _S_IWRITE 0x0080
#define _S_IREAD 0x0100

struct ERF {
  int erfOper;  // FCIERROR or FDIERROR
  int erfType;  // the errno of a failed callback, when there was one
  BOOL fError;
};
typedef ERF* PERF;

// Compression types: the low four bits the method, LZX's window exponent in bits 8-12.
typedef USHORT TCOMP;
#define tcompMASK_TYPE 0x000F
#define tcompTYPE_NONE 0x0000
#define tcompTYPE_MSZIP 0x0001
#define tcompTYPE_QUANTUM 0x0002
#define tcompTYPE_LZX 0x0003
#define tcompMASK_LZX_WINDOW 0x1F00
#define tcompSHIFT_LZX_WINDOW 8
#define tcompLZX_WINDOW_LO 0x0F00
#define tcompLZX_WINDOW_HI 0x1500

// Attribute bit of a name stored in UTF-8 (other names are CP932).
#define _A_NAME_IS_UTF 0x80

// ---- FCI ----

typedef void* HFCI;

#define CB_MAX_DISK_NAME 256
#define CB_MAX_CABINET_NAME 256
#define CB_MAX_CAB_PATH 256
#define CB_MAX_FILENAME 256  // a name in the cabinet, as stored, with its NUL

struct CCAB {
  ULONG cb;              // largest cabinet; this writer never splits one
  ULONG cbFolderThresh;  // a folder whose data blocks pass this is closed before the next file
  UINT cbReserveCFHeader;
  UINT cbReserveCFFolder;
  UINT cbReserveCFData;
  int iCab;
  int iDisk;
  int fFailOnIncompressible;
  USHORT setID;
  char szDisk[CB_MAX_DISK_NAME];
  char szCab[CB_MAX_CABINET_NAME];
  char szCabPath[CB_MAX_CAB_PATH];
};
typedef CCAB* PCCAB;

enum FCIERROR {
  FCIERR_NONE,
  FCIERR_OPEN_SRC,
  FCIERR_READ_SRC,
  FCIERR_ALLOC_FAIL,
  FCIERR_TEMP_FILE,
  FCIERR_BAD_COMPR_TYPE,
  FCIERR_CAB_FILE,
  FCIERR_USER_ABORT,
  FCIERR_MCI_FAIL,
  FCIERR_CAB_FORMAT_LIMIT,  // more than 65,535 files or data blocks, or 4 GB
};

#define statusFile 0
#define statusFolder 1
#define statusCabinet 2

typedef int (*PFNFCIFILEPLACED)(PCCAB pccab, char* pszFile, long cbFile, BOOL fContinuation, void* pv);
typedef void* (*PFNFCIALLOC)(ULONG cb);
typedef void (*PFNFCIFREE)(void* memory);
typedef INT_PTR (*PFNFCIOPEN)(char* pszFile, int oflag, int pmode, int* err, void* pv);
typedef UINT (*PFNFCIREAD)(INT_PTR hf, void* memory, UINT cb, int* err, void* pv);
typedef UINT (*PFNFCIWRITE)(INT_PTR hf, void* memory, UINT cb, int* err, void* pv);
typedef int (*PFNFCICLOSE)(INT_PTR hf, int* err, void* pv);
typedef long (*PFNFCISEEK)(INT_PTR hf, long dist, int seektype, int* err, void* pv);
typedef int (*PFNFCIDELETE)(char* pszFile, int* err, void* pv);
typedef BOOL (*PFNFCIGETTEMPFILE)(char* pszTempName, int cbTempName, void* pv);
typedef BOOL (*PFNFCIGETNEXTCABINET)(PCCAB pccab, ULONG cbPrevCab, void* pv);
// statusFile: cb1 the compressed and cb2 the input bytes of one data block; statusFolder,
// while the flush copies the folders' data into the cabinet: cb1 copied so far of cb2.
// -1 aborts either.
typedef long (*PFNFCISTATUS)(UINT typeStatus, ULONG cb1, ULONG cb2, void* pv);
typedef INT_PTR (*PFNFCIGETOPENINFO)(char* pszName, USHORT* pdate, USHORT* ptime, USHORT* pattribs, int* err,
                                     void* pv);

HFCI FCICreate(PERF perf, PFNFCIFILEPLACED pfnfcifp, PFNFCIALLOC pfna, PFNFCIFREE pfnf, PFNFCIOPEN pfnopen,
               PFNFCIREAD pfnread, PFNFCIWRITE pfnwrite, PFNFCICLOSE pfnclose, PFNFCISEEK pfnseek,
               PFNFCIDELETE pfndelete, PFNFCIGETTEMPFILE pfnfcigtf, PCCAB pccab, void* pv);
// pszFileName is the name in the cabinet (UTF-8, '\\' between folders); it is stored in
// CP932 when CP932 holds it, else in UTF-8 with _A_NAME_IS_UTF. A name the cabinet cannot
// hold (CB_MAX_FILENAME bytes or more as stored) fails with FCIERR_CAB_FORMAT_LIMIT before
// its source is opened, and the cabinet goes on with the next file.
BOOL FCIAddFile(HFCI hfci, char* pszSourceFile, char* pszFileName, BOOL fExecute, PFNFCIGETNEXTCABINET pfnfcignc,
                PFNFCISTATUS pfnfcis, PFNFCIGETOPENINFO pfnfcigoi, TCOMP typeCompress);
BOOL FCIFlushFolder(HFCI hfci, PFNFCIGETNEXTCABINET pfnfcignc, PFNFCISTATUS pfnfcis);
BOOL FCIFlushCabinet(HFCI hfci, BOOL fGetNextCab, PFNFCIGETNEXTCABINET pfnfcignc, PFNFCISTATUS pfnfcis);
BOOL FCIDestroy(HFCI hfci);

// Not a cabinet call of Windows: the layer carries no LZX encoder of its own, so whoever
// makes a cabinet hands FCI the program's (FCISetLzxEncoder) before adding LZX files;
// without one they fail with FCIERR_BAD_COMPR_TYPE. The encoder outlives the HFCI.
class CWorkerPool;

class CFciLzxSink {
public:
  // One frame, a data block: nSize compressed bytes standing for nUncompressed input bytes
  // (32768 but for the stream's last frame). false stops the encoder.
  virtual bool PutFrame(const BYTE* pData, size_t nSize, UINT nUncompressed) = 0;

protected:
  ~CFciLzxSink() {}
};

class CFciLzxEncoder {
public:
  virtual ~CFciLzxEncoder() {}
  // Starts a folder's stream; blocks may be parsed on pPool's workers, the frames go to
  // pSink on the caller's thread. false when memory runs out.
  virtual bool Begin(int nWindowBits, CFciLzxSink* pSink, CWorkerPool* pPool) = 0;
  // false when the sink refused a frame.
  virtual bool Write(const void* pData, size_t nLength) = 0;
  // Hands on the frames of the blocks being parsed.
  virtual bool Settle() = 0;
  // Codes what is left and hands on the last frame.
  virtual bool Finish() = 0;
};

BOOL FCISetLzxEncoder(HFCI hfci, CFciLzxEncoder* pEncoder);

// ---- FDI ----

typedef void* HFDI;

#define cpuUNKNOWN (-1)
#define cpu80286 0
#define cpu80386 1

struct FDICABINETINFO {
  long cbCabinet;
  USHORT cFolders;
  USHORT cFiles;
  USHORT setID;
  USHORT iCabinet;
  BOOL fReserve;
  BOOL hasprev;
  BOOL hasnext;
};
typedef FDICABINETINFO* PFDICABINETINFO;

enum FDIERROR {
  FDIERROR_NONE,
  FDIERROR_CABINET_NOT_FOUND,
  FDIERROR_NOT_A_CABINET,
  FDIERROR_UNKNOWN_CABINET_VERSION,
  FDIERROR_CORRUPT_CABINET,
  FDIERROR_ALLOC_FAIL,
  FDIERROR_BAD_COMPR_TYPE,
  FDIERROR_MDI_FAIL,
  FDIERROR_TARGET_FILE,
  FDIERROR_RESERVE_MISMATCH,
  FDIERROR_WRONG_CABINET,
  FDIERROR_USER_ABORT,
};

enum FDINOTIFICATIONTYPE {
  fdintCABINET_INFO,
  fdintPARTIAL_FILE,
  fdintCOPY_FILE,
  fdintCLOSE_FILE_INFO,
  fdintNEXT_CABINET,
  fdintENUMERATE,
};

struct FDINOTIFICATION {
  long cb;  // the file's size; CLOSE_FILE_INFO: the bytes written, -1 when its data was never reached
  char* psz1;  // the name in the cabinet, in UTF-8 with '\\' as kept; NEXT_CABINET: the next cabinet
  char* psz2;
  char* psz3;  // NEXT_CABINET: the folder of the cabinets, with its trailing separator
  void* pv;
  INT_PTR hf;
  USHORT date;
  USHORT time;
  USHORT attribs;
  USHORT setID;
  USHORT iCabinet;
  USHORT iFolder;
  // CLOSE_FILE_INFO: FDIERROR_NONE when the file came out whole; FDIERROR_CORRUPT_CABINET
  // when its data was damaged or missing (the walk then goes on with the next file).
  FDIERROR fdie;
};
typedef FDINOTIFICATION* PFDINOTIFICATION;

// COPY_FILE: 0 skips the file, -1 stops the walk, else the handle to write it to.
// CLOSE_FILE_INFO: the callback closes hf itself. NEXT_CABINET: -1 stops the walk.
typedef INT_PTR (*PFNFDINOTIFY)(FDINOTIFICATIONTYPE fdint, PFDINOTIFICATION pfdin);
typedef void* (*PFNALLOC)(ULONG cb);
typedef void (*PFNFREE)(void* pv);
typedef INT_PTR (*PFNOPEN)(char* pszFile, int oflag, int pmode);
typedef UINT (*PFNREAD)(INT_PTR hf, void* pv, UINT cb);
typedef UINT (*PFNWRITE)(INT_PTR hf, void* pv, UINT cb);
typedef int (*PFNCLOSE)(INT_PTR hf);
typedef long (*PFNSEEK)(INT_PTR hf, long dist, int seektype);

HFDI FDICreate(PFNALLOC pfnalloc, PFNFREE pfnfree, PFNOPEN pfnopen, PFNREAD pfnread, PFNWRITE pfnwrite,
               PFNCLOSE pfnclose, PFNSEEK pfnseek, int cpuType, PERF perf);
// Reads the cabinet header at hf's current position.
BOOL FDIIsCabinet(HFDI hfdi, INT_PTR hf, PFDICABINETINFO pfdici);
// Walks every file of the cabinet pszCabPath + pszCabinet and of the cabinets that follow it.
// FALSE when the cabinet could not be read, the walk was stopped, or a file was damaged.
BOOL FDICopy(HFDI hfdi, char* pszCabinet, char* pszCabPath, int flags, PFNFDINOTIFY pfnfdin, void* pfnfdid,
             void* pvUser);
BOOL FDIDestroy(HFDI hfdi);
