// FDI over libmspack: libmspack reads every cabinet and file through an mspack_system whose
// calls go to the caller's callbacks, so the caller's handles, its offset of a cabinet inside
// a self-extractor and its output files are used unchanged.
#include <mspack.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "cabformat.h"
#include "cabtable.h"
#include "win/cabinet.h"
#include "win/text.h"

namespace {

// The name handed to libmspack for a file's output: the handle the notification gave back.
const char TARGET_NAME[] = "\x01<fdi output handle>";
// How far a cabinet's stated length may run past the end of its file.
const off_t TRUNCATION_SLACK = 32;

struct FdiContext {
  mspack_system sys;  // first, so that libmspack's pointer is the context's
  PFNALLOC pfnAlloc;
  PFNFREE pfnFree;
  PFNOPEN pfnOpen;
  PFNREAD pfnRead;
  PFNWRITE pfnWrite;
  PFNCLOSE pfnClose;
  PFNSEEK pfnSeek;
  PERF perf;
  mscab_decompressor* pDecomp = nullptr;
  INT_PTR hTarget = -1;
  bool bTargetOpened = false;  // libmspack began the current file's output
  long nTargetWritten = 0;

  BOOL Fail(int oper) {
    if (perf) {
      perf->erfOper = oper;
      perf->erfType = 0;
      perf->fError = TRUE;
    }
    return FALSE;
  }
};

// A cabinet libmspack reads goes through a buffer of its own, as stdio buffers it for
// cabextract: the headers are read in pieces of 16 and 256 bytes with a tell and a seek
// back between them, and each data block is an 8-byte header and its bytes, every one
// a call of the caller's (and a system call) without the buffer.
const UINT READ_BUFFER = 65536;

struct FdiFile {
  FdiContext* pContext;
  INT_PTR hf;
  bool bOwned;
  std::unique_ptr<char[]> pBuffer;  // only for a cabinet opened to be read
  UINT nBufferPos = 0;
  UINT nBufferLength = 0;
  off_t nFilePos = -1;  // where the caller's handle stands, -1 until asked

  off_t Tell() {
    if (nFilePos < 0) nFilePos = off_t(pContext->pfnSeek(hf, 0, SEEK_CUR));
    return nFilePos < 0 ? -1 : nFilePos - off_t(nBufferLength - nBufferPos);
  }
};

FdiContext* ContextOf(mspack_system* self) { return reinterpret_cast<FdiContext*>(self); }

mspack_file* SysOpen(mspack_system* self, const char* filename, int mode) {
  FdiContext* c = ContextOf(self);
  if (std::strcmp(filename, TARGET_NAME) == 0) {
    c->bTargetOpened = true;
    return reinterpret_cast<mspack_file*>(new (std::nothrow) FdiFile{c, c->hTarget, false, nullptr});
  }
  int flags = _O_BINARY;
  switch (mode) {
    case MSPACK_SYS_OPEN_READ:
      flags |= _O_RDONLY;
      break;
    case MSPACK_SYS_OPEN_WRITE:
      flags |= _O_WRONLY | _O_CREAT | _O_TRUNC;
      break;
    case MSPACK_SYS_OPEN_UPDATE:
      flags |= _O_RDWR;
      break;
    default:
      flags |= _O_WRONLY | _O_CREAT | _O_APPEND;
      break;
  }
  INT_PTR hf = c->pfnOpen(const_cast<char*>(filename), flags, _S_IREAD | _S_IWRITE);
  if (hf == -1) return nullptr;
  FdiFile* f = new (std::nothrow) FdiFile{c, hf, true, nullptr};
  if (f && mode == MSPACK_SYS_OPEN_READ) f->pBuffer.reset(new (std::nothrow) char[READ_BUFFER]);
  if (!f) c->pfnClose(hf);
  return reinterpret_cast<mspack_file*>(f);
}

void SysClose(mspack_file* file) {
  FdiFile* f = reinterpret_cast<FdiFile*>(file);
  if (!f) return;
  if (f->bOwned) f->pContext->pfnClose(f->hf);
  delete f;
}

// libmspack reads on with no file after a data block that says the next cabinet goes
// on with it where there is none: every call on no file fails.
int SysRead(mspack_file* file, void* buffer, int bytes) {
  FdiFile* f = reinterpret_cast<FdiFile*>(file);
  if (!f) return -1;
  if (!f->pBuffer) {
    UINT n = f->pContext->pfnRead(f->hf, buffer, UINT(bytes));
    return n == UINT(-1) ? -1 : int(n);
  }
  char* out = static_cast<char*>(buffer);
  UINT nWanted = bytes < 0 ? 0 : UINT(bytes);
  UINT nDone = 0;
  while (nDone < nWanted) {
    if (f->nBufferPos == f->nBufferLength) {
      // A read as large as the buffer goes straight to the caller's memory.
      const bool bDirect = nWanted - nDone >= READ_BUFFER;
      UINT n = f->pContext->pfnRead(f->hf, bDirect ? out + nDone : f->pBuffer.get(),
                                    bDirect ? nWanted - nDone : READ_BUFFER);
      if (n == UINT(-1)) return nDone ? int(nDone) : -1;
      // At the end the buffer keeps what it holds, for a seek back into it.
      if (n == 0) break;
      if (f->nFilePos >= 0) f->nFilePos += off_t(n);
      if (bDirect) {
        f->nBufferPos = f->nBufferLength = 0;
        nDone += n;
        continue;
      }
      f->nBufferPos = 0;
      f->nBufferLength = n;
    }
    UINT n = std::min(nWanted - nDone, f->nBufferLength - f->nBufferPos);
    std::memcpy(out + nDone, f->pBuffer.get() + f->nBufferPos, n);
    f->nBufferPos += n;
    nDone += n;
  }
  return int(nDone);
}

int SysWrite(mspack_file* file, void* buffer, int bytes) {
  FdiFile* f = reinterpret_cast<FdiFile*>(file);
  if (!f) return -1;
  UINT n = f->pContext->pfnWrite(f->hf, buffer, UINT(bytes));
  if (n == UINT(-1)) return -1;
  if (!f->bOwned) f->pContext->nTargetWritten += long(n);
  return int(n);
}

int SysSeek(mspack_file* file, off_t offset, int mode) {
  FdiFile* f = reinterpret_cast<FdiFile*>(file);
  if (!f) return -1;
  int origin = mode == MSPACK_SYS_SEEK_START ? SEEK_SET : mode == MSPACK_SYS_SEEK_CUR ? SEEK_CUR : SEEK_END;
  if (f->pBuffer && origin != SEEK_END) {
    const off_t nAt = f->Tell();
    if (nAt < 0) return -1;
    const off_t nTo = origin == SEEK_SET ? offset : nAt + offset;
    // Within what the buffer holds: no call at all.
    const off_t nBufferStart = f->nFilePos - off_t(f->nBufferLength);
    if (nTo >= nBufferStart && nTo <= f->nFilePos) {
      f->nBufferPos = UINT(nTo - nBufferStart);
      return 0;
    }
    offset = nTo;
    origin = SEEK_SET;
  }
  f->nBufferPos = f->nBufferLength = 0;
  const long nTo = f->pContext->pfnSeek(f->hf, long(offset), origin);
  f->nFilePos = nTo;
  return nTo == -1 ? -1 : 0;
}

off_t SysTell(mspack_file* file) {
  FdiFile* f = reinterpret_cast<FdiFile*>(file);
  if (!f) return -1;
  if (f->pBuffer) return f->Tell();
  return off_t(f->pContext->pfnSeek(f->hf, 0, SEEK_CUR));
}

void SysMessage(mspack_file*, const char*, ...) {}

// libmspack's free has no system argument to find the caller's allocator by, so its blocks
// come from the runtime's heap.
void* SysAlloc(mspack_system*, size_t bytes) { return std::malloc(bytes); }
void SysFree(void* p) { std::free(p); }

void SysCopy(void* src, void* dest, size_t bytes) { std::memmove(dest, src, bytes); }

USHORT DosDate(const mscabd_file* f) { return USHORT((f->date_y - 1980) << 9 | f->date_m << 5 | f->date_d); }
USHORT DosTime(const mscabd_file* f) { return USHORT(f->time_h << 11 | f->time_m << 5 | f->time_s / 2); }

// CP932 unless the cabinet flags the name as UTF-8; bytes that are neither keep a private
// character each, so no name is lost.
std::string NameOf(const mscabd_file* f) {
  std::string_view raw(f->filename);
  std::string out;
  if (!(f->attribs & MSCAB_ATTRIB_UTF_NAME) && bfwin::Cp932ToUtf8(raw, &out)) return out;
  return bfwin::NameFromArchive(raw, (f->attribs & MSCAB_ATTRIB_UTF_NAME) != 0);
}

// Whether two paths name one cabinet as the caller finds them, whatever the case of
// their letters.
bool SamePath(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
         });
}

// Whether a cabinet's tables agree (cabtable.h), read through the caller's callbacks. The
// file records are read a few bytes at a time, one after another, and the data block
// headers one every few kilobytes: a window of the cabinet serves them, so that a
// cabinet of many small files does not cost two calls per record.
bool TablesAgree(FdiContext* c, const std::string& path) {
  INT_PTR hf = c->pfnOpen(const_cast<char*>(path.c_str()), _O_BINARY | _O_RDONLY, 0);
  if (hf == -1) return false;
  const long nEnd = c->pfnSeek(hf, 0, SEEK_END);
  const size_t WINDOW = 16384;
  std::vector<BYTE> window;
  uint64_t nWindowAt = 0;
  const cabformat::ReadAt read = [&](uint64_t nAt, void* pData, size_t nBytes) -> size_t {
    if (nAt < nWindowAt || nAt + nBytes > nWindowAt + window.size()) {
      const size_t nWanted = std::max(nBytes, WINDOW);
      if (nAt > uint64_t(LONG_MAX) || nWanted > 0xFFFF || c->pfnSeek(hf, long(nAt), SEEK_SET) != long(nAt)) return 0;
      window.resize(nWanted);
      const UINT n = c->pfnRead(hf, window.data(), UINT(nWanted));
      window.resize(n == UINT(-1) ? 0 : n);
      nWindowAt = nAt;
    }
    const size_t nHave = nAt - nWindowAt < window.size() ? std::min<size_t>(nBytes, window.size() - (nAt - nWindowAt)) : 0;
    if (nHave) std::memcpy(pData, window.data() + (nAt - nWindowAt), nHave);
    return nHave;
  };
  const bool bAgree = nEnd >= 0 && cabformat::TablesAgree(read, uint64_t(nEnd));
  c->pfnClose(hf);
  return bAgree;
}

}  // namespace

HFDI FDICreate(PFNALLOC pfnalloc, PFNFREE pfnfree, PFNOPEN pfnopen, PFNREAD pfnread, PFNWRITE pfnwrite,
               PFNCLOSE pfnclose, PFNSEEK pfnseek, int cpuType, PERF perf) {
  if (perf) *perf = ERF{};
  if (!pfnalloc || !pfnfree || !pfnopen || !pfnread || !pfnwrite || !pfnclose || !pfnseek) {
    if (perf) *perf = ERF{FDIERROR_ALLOC_FAIL, 0, TRUE};
    return nullptr;
  }
  FdiContext* c = new (std::nothrow) FdiContext{};
  if (!c) {
    if (perf) *perf = ERF{FDIERROR_ALLOC_FAIL, 0, TRUE};
    return nullptr;
  }
  c->sys.open = SysOpen;
  c->sys.close = SysClose;
  c->sys.read = SysRead;
  c->sys.write = SysWrite;
  c->sys.seek = SysSeek;
  c->sys.tell = SysTell;
  c->sys.message = SysMessage;
  c->sys.alloc = SysAlloc;
  c->sys.free = SysFree;
  c->sys.copy = SysCopy;
  c->pfnAlloc = pfnalloc;
  c->pfnFree = pfnfree;
  c->pfnOpen = pfnopen;
  c->pfnRead = pfnread;
  c->pfnWrite = pfnwrite;
  c->pfnClose = pfnclose;
  c->pfnSeek = pfnseek;
  c->perf = perf;
  c->pDecomp = mspack_create_cab_decompressor(&c->sys);
  if (!c->pDecomp) {
    delete c;
    if (perf) *perf = ERF{FDIERROR_ALLOC_FAIL, 0, TRUE};
    return nullptr;
  }
  // Larger reads than libmspack's default 4 KB: each is a call of the caller's.
  c->pDecomp->set_param(c->pDecomp, MSCABD_PARAM_DECOMPBUF, 65536);
  return c;
}

BOOL FDIIsCabinet(HFDI hfdi, INT_PTR hf, PFDICABINETINFO pfdici) {
  FdiContext* c = static_cast<FdiContext*>(hfdi);
  if (!c) return FALSE;
  BYTE h[cabformat::HEADER];
  if (c->pfnRead(hf, h, sizeof h) != sizeof h || std::memcmp(h, "MSCF", 4) != 0) return c->Fail(FDIERROR_NOT_A_CABINET);
  if (pfdici) {
    UINT flags = cabformat::Get16(h + 30);
    pfdici->cbCabinet = long(cabformat::Get32(h + 8));
    pfdici->cFolders = USHORT(cabformat::Get16(h + 26));
    pfdici->cFiles = USHORT(cabformat::Get16(h + 28));
    pfdici->setID = USHORT(cabformat::Get16(h + 32));
    pfdici->iCabinet = USHORT(cabformat::Get16(h + 34));
    pfdici->hasprev = (flags & 1) != 0;
    pfdici->hasnext = (flags & 2) != 0;
    pfdici->fReserve = (flags & 4) != 0;
  }
  return TRUE;
}

BOOL FDICopy(HFDI hfdi, char* pszCabinet, char* pszCabPath, int flags, PFNFDINOTIFY pfnfdin, void* pfnfdid,
             void* pvUser) {
  FdiContext* c = static_cast<FdiContext*>(hfdi);
  if (!c || !pszCabinet || !pszCabPath || !pfnfdin) return FALSE;
  mscab_decompressor* d = c->pDecomp;
  // libmspack keeps each cabinet's path to open it again while extracting.
  std::list<std::string> paths{std::string(pszCabPath) + pszCabinet};
  mscabd_cabinet* cab = d->open(d, paths.back().data());
  if (!cab) {
    int e = d->last_error(d);
    return c->Fail(e == MSPACK_ERR_OPEN ? FDIERROR_CABINET_NOT_FOUND
                   : e == MSPACK_ERR_NOMEMORY ? FDIERROR_ALLOC_FAIL
                                              : FDIERROR_NOT_A_CABINET);
  }
  // A cabinet that claims to run on well past the end of its file has lost its data:
  // it is not taken for one, as cabextract does not take it.
  if (mspack_file* fh = SysOpen(&c->sys, paths.back().c_str(), MSPACK_SYS_OPEN_READ)) {
    off_t nFileLength = SysSeek(fh, 0, MSPACK_SYS_SEEK_END) == 0 ? SysTell(fh) : 0;
    SysClose(fh);
    if (off_t(cab->length) >= nFileLength + TRUNCATION_SLACK) {
      d->close(d, cab);
      return c->Fail(FDIERROR_NOT_A_CABINET);
    }
  }
  BOOL ok = TRUE;
  bool bComplete = true;
  // Each cabinet is judged as it is opened, while the caller's offset is its own.
  bool bTablesAgree = TablesAgree(c, paths.back());

  // The set's later cabinets, each as the notification names it, opened in order and
  // joined from the last back to the first: libmspack's join leaves the cabinet on its
  // right pointing at a folder it may have freed, so no cabinet joined on the right is
  // ever joined on the left after that.
  struct Later {
    mscabd_cabinet* cab;
    bool bTablesAgree;
  };
  std::vector<Later> later;
  for (mscabd_cabinet* last = cab; last->nextname;) {
    char folder[CB_MAX_CAB_PATH] = {};
    std::strncpy(folder, pszCabPath, sizeof folder - 1);
    std::string name = last->nextname;
    std::string info = last->nextinfo ? last->nextinfo : "";
    FDINOTIFICATION n{};
    n.psz1 = name.data();
    n.psz2 = info.data();
    n.psz3 = folder;
    n.pv = pvUser;
    n.setID = last->set_id;
    n.iCabinet = USHORT(last->set_index + 1);
    if (pfnfdin(fdintNEXT_CABINET, &n) == -1) {
      bComplete = false;
      break;
    }
    // A set that comes back to a cabinet it holds would go round for ever.
    const std::string path = std::string(n.psz3) + n.psz1;
    if (std::any_of(paths.begin(), paths.end(), [&](const std::string& p) { return SamePath(p, path); })) {
      bComplete = false;
      break;
    }
    paths.push_back(path);
    mscabd_cabinet* next = d->open(d, paths.back().data());
    if (!next) {
      bComplete = false;
      break;
    }
    later.push_back({next, TablesAgree(c, paths.back())});
    last = next;
  }
  // A join that fails ends the set before its right cabinet, which is closed with those
  // already joined to it.
  size_t nJoined = later.size();
  for (size_t i = later.size(); i-- > 0;) {
    if (d->append(d, i == 0 ? cab : later[i - 1].cab, later[i].cab) == MSPACK_ERR_OK) continue;
    d->close(d, later[i].cab);
    nJoined = i;
    bComplete = false;
  }
  for (size_t i = 0; i < nJoined; ++i) bTablesAgree = later[i].bTablesAgree && bTablesAgree;

  // Each folder's number, found once rather than by a walk of the list per file.
  std::unordered_map<const mscabd_folder*, USHORT> folderIndex;
  USHORT nFolders = 0;
  for (mscabd_folder* fo = cab->folders; fo; fo = fo->next) folderIndex.emplace(fo, nFolders++);

  for (mscabd_file* f = cab->files; f; f = f->next) {
    std::string name = NameOf(f);
    FDINOTIFICATION n{};
    n.cb = long(f->length);
    n.psz1 = name.data();
    n.pv = pvUser;
    n.date = DosDate(f);
    n.time = DosTime(f);
    n.attribs = USHORT(f->attribs);
    n.setID = cab->set_id;
    auto at = folderIndex.find(f->folder);
    n.iFolder = at == folderIndex.end() ? nFolders : at->second;
    INT_PTR r = pfnfdin(fdintCOPY_FILE, &n);
    if (r == -1) {
      ok = c->Fail(FDIERROR_USER_ABORT);
      break;
    }
    if (r == 0) continue;
    c->hTarget = r;
    c->bTargetOpened = false;
    c->nTargetWritten = 0;
    int e = d->extract(d, f, const_cast<char*>(TARGET_NAME));
    c->hTarget = -1;
    n.hf = r;
    n.cb = c->bTargetOpened ? c->nTargetWritten : -1;
    n.fdie = e == MSPACK_ERR_OK ? FDIERROR_NONE : e == MSPACK_ERR_WRITE ? FDIERROR_TARGET_FILE : FDIERROR_CORRUPT_CABINET;
    pfnfdin(fdintCLOSE_FILE_INFO, &n);
    if (e != MSPACK_ERR_OK) {
      ok = c->Fail(n.fdie);
      // Without the rest of the set, the first file that needs it ends the walk.
      if (!bComplete) break;
    }
  }
  d->close(d, cab);  // closes the whole set
  // What the walk wrote stays; the damage of the tables is told once it is done.
  if (ok && !bTablesAgree) ok = c->Fail(FDIERROR_CORRUPT_CABINET);
  return ok;
}

BOOL FDIDestroy(HFDI hfdi) {
  FdiContext* c = static_cast<FdiContext*>(hfdi);
  if (!c) return FALSE;
  mspack_destroy_cab_decompressor(c->pDecomp);
  delete c;
  return TRUE;
}
