// FCI: the data blocks of every folder go to one temporary file as they are made, and the
// file records to another, so that neither grows in memory with the files; flushing the
// cabinet writes the header and the folder records and then copies the file records and
// the blocks behind them. A cabinet is never split over several files.
//
// An MSZIP block depends on the block before only through that block's input, its
// dictionary: blocks are packed side by side on all cores and written in order, the
// same bytes as packed one after another. An LZX folder's blocks are parsed on the same
// workers (see the LZX encoder).
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "WorkerPool.h"
#include "cabformat.h"
#include "win/cabinet.h"
#include "win/text.h"

namespace {

struct FolderRecord {
  TCOMP type;
  uint64_t dataStart;  // in the temporary file
  UINT nBlocks;
};

struct FileRecord {
  std::string name;  // as stored
  UINT size;
  UINT offset;  // in the folder's input
  USHORT folder;
  USHORT date;
  USHORT time;
  USHORT attribs;

  // Appends the record as the cabinet holds it.
  void PutTo(std::vector<BYTE>* pOut) const {
    const size_t at = pOut->size();
    pOut->resize(at + cabformat::FILE + name.size() + 1);
    BYTE* q = pOut->data() + at;
    cabformat::Put32(q, size);
    cabformat::Put32(q + 4, offset);
    cabformat::Put16(q + 8, folder);
    cabformat::Put16(q + 10, date);
    cabformat::Put16(q + 12, time);
    cabformat::Put16(q + 14, attribs);
    std::memcpy(q + cabformat::FILE, name.c_str(), name.size() + 1);
  }
};

// A work file of FCI's: made when first needed, removed with the cabinet.
struct WorkFile {
  char szName[CB_MAX_CAB_PATH] = {};
  INT_PTR hf = -1;
  uint64_t nSize = 0;
};

// Work files are written and copied in pieces of this size.
const size_t WORK_PIECE = 1 << 16;

// Every MSZIP block is packed by a deflate state of its worker's own, reset before each
// block, so a block's bytes do not depend on which worker packed it.
class MsZipPacker {
public:
  ~MsZipPacker() {
    if (m_bReady) deflateEnd(&m_zs);
  }
  // "CK" and a whole Deflate stream of the input, the block before's input as its
  // dictionary.
  bool Pack(const std::vector<BYTE>& input, const std::vector<BYTE>* pDictionary, std::vector<BYTE>* pOut) {
    if (!Ready()) return false;
    deflateReset(&m_zs);
    if (pDictionary && !pDictionary->empty())
      deflateSetDictionary(&m_zs, pDictionary->data(), uInt(pDictionary->size()));
    const uInt n = uInt(input.size());
    pOut->resize(Bound(n));
    (*pOut)[0] = 'C';
    (*pOut)[1] = 'K';
    m_zs.next_in = const_cast<BYTE*>(input.data());
    m_zs.avail_in = n;
    m_zs.next_out = pOut->data() + 2;
    m_zs.avail_out = uInt(pOut->size() - 2);
    if (deflate(&m_zs, Z_FINISH) != Z_STREAM_END) return false;
    pOut->resize(pOut->size() - m_zs.avail_out);
    return true;
  }
  // The most a block of n input bytes packs to.
  size_t Bound(size_t n) { return Ready() ? 2 + deflateBound(&m_zs, uLong(n)) : 2 + n + n / 2 + 1024; }

private:
  bool Ready() {
    if (!m_bReady)
      m_bReady = deflateInit2(&m_zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    return m_bReady;
  }
  z_stream m_zs{};
  bool m_bReady = false;
};

MsZipPacker& ThreadPacker() {
  thread_local MsZipPacker packer;
  return packer;
}

// One MSZIP block on its way: its input, the block before's input, and what it packs to.
struct MsZipJob {
  std::shared_ptr<const std::vector<BYTE>> input;
  std::shared_ptr<const std::vector<BYTE>> dictionary;
  std::vector<BYTE> packed;
  size_t nBound = 0;
  bool ok = false;
  std::future<void> done;
};

struct FciContext;

class BlockSink : public CFciLzxSink {
public:
  explicit BlockSink(FciContext* p) : m_p(p) {}
  bool PutFrame(const BYTE* pData, size_t nSize, UINT nUncompressed) override;

private:
  FciContext* m_p;
};

struct FciContext {
  PERF perf;
  PFNFCIFILEPLACED pfnPlaced;
  PFNFCIALLOC pfnAlloc;
  PFNFCIFREE pfnFree;
  PFNFCIOPEN pfnOpen;
  PFNFCIREAD pfnRead;
  PFNFCIWRITE pfnWrite;
  PFNFCICLOSE pfnClose;
  PFNFCISEEK pfnSeek;
  PFNFCIDELETE pfnDelete;
  PFNFCIGETTEMPFILE pfnTemp;
  PFNFCISTATUS pfnStatus = nullptr;
  CCAB ccab;
  void* pv;

  WorkFile data;   // the data blocks
  WorkFile table;  // the file records, but for those still in tableTail
  std::vector<BYTE> tableTail;
  UINT nFiles = 0;
  std::vector<FolderRecord> folders;

  bool bFolderOpen = false;
  TCOMP type = 0;
  uint64_t nFolderInput = 0;
  uint64_t nFolderCoded = 0;  // input bytes that data blocks stand for
  UINT nFolderBlocks = 0;
  std::vector<BYTE> block;  // input of the next stored or MSZIP block
  std::shared_ptr<const std::vector<BYTE>> dictionary;  // the MSZIP block before's input
  std::deque<std::unique_ptr<MsZipJob>> mszipJobs;      // packed or being packed, in order
  CFciLzxEncoder* pLzx = nullptr;  // the caller's
  BlockSink sink{this};
  int nBlockError = FCIERR_NONE;
  // Last, so that its workers stop before the jobs they work on go.
  std::unique_ptr<CWorkerPool> pool;

  bool Fail(int oper, int err = 0) {
    if (perf) {
      perf->erfOper = oper;
      perf->erfType = err;
      perf->fError = TRUE;
    }
    return false;
  }
  uint64_t FolderSize() const { return data.nSize - folders.back().dataStart + (nFolderInput - nFolderCoded); }
  bool OpenWork(WorkFile& w);
  bool OpenTemp();
  bool Append(WorkFile& w, const void* p, UINT n);
  bool WriteData(const void* p, UINT n) { return Append(data, p, n); }
  bool AddRecord(const FileRecord& rec);
  bool CopyWork(WorkFile& w, INT_PTR hfTo, bool bFolders = false);
  bool PutBlock(const BYTE* pData, UINT nSize, UINT nUncompressed);
  bool PackBlock();
  bool RetireMsZip();
  bool DrainMsZip();
  bool FolderFull();
  bool OpenFolder(TCOMP t);
  bool Feed(const BYTE* p, size_t n);
  bool CloseFolder();
  bool WriteCabinet();
  void DropWork(WorkFile& w);
  void DropTemp();
};

bool BlockSink::PutFrame(const BYTE* pData, size_t nSize, UINT nUncompressed) {
  return m_p->PutBlock(pData, UINT(nSize), nUncompressed);
}

bool FciContext::OpenWork(WorkFile& w) {
  if (w.hf != -1) return true;
  if (!pfnTemp(w.szName, sizeof w.szName, pv)) return Fail(FCIERR_TEMP_FILE);
  int err = 0;
  w.hf = pfnOpen(w.szName, _O_RDWR | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE, &err, pv);
  if (w.hf == -1) return Fail(FCIERR_TEMP_FILE, err);
  w.nSize = 0;
  return true;
}

bool FciContext::OpenTemp() { return OpenWork(data) && OpenWork(table); }

void FciContext::DropWork(WorkFile& w) {
  if (w.hf == -1) return;
  int err = 0;
  pfnClose(w.hf, &err, pv);
  pfnDelete(w.szName, &err, pv);
  w.hf = -1;
  w.nSize = 0;
}

void FciContext::DropTemp() {
  DropWork(data);
  DropWork(table);
  std::vector<BYTE>().swap(tableTail);
  nFiles = 0;
}

bool FciContext::Append(WorkFile& w, const void* p, UINT n) {
  int err = 0;
  if (pfnWrite(w.hf, const_cast<void*>(p), n, &err, pv) != n) return Fail(FCIERR_TEMP_FILE, err);
  w.nSize += n;
  return true;
}

// The records gather into pieces before they go to their work file.
bool FciContext::AddRecord(const FileRecord& rec) {
  rec.PutTo(&tableTail);
  ++nFiles;
  if (tableTail.size() < WORK_PIECE) return true;
  const bool ok = Append(table, tableTail.data(), UINT(tableTail.size()));
  tableTail.clear();
  return ok;
}

// Copies a work file whole behind what hfTo holds. The folders' data is told piece by
// piece as statusFolder (copied so far, the whole), and the caller may stop the copy.
bool FciContext::CopyWork(WorkFile& w, INT_PTR hfTo, bool bFolders) {
  if (!w.nSize) return true;
  int err = 0;
  if (pfnSeek(w.hf, 0, SEEK_SET, &err, pv) != 0) return Fail(FCIERR_TEMP_FILE, err);
  std::vector<BYTE> buf(WORK_PIECE);
  for (uint64_t left = w.nSize; left;) {
    UINT n = UINT(std::min<uint64_t>(left, buf.size()));
    if (pfnRead(w.hf, buf.data(), n, &err, pv) != n) return Fail(FCIERR_TEMP_FILE, err);
    if (pfnWrite(hfTo, buf.data(), n, &err, pv) != n) return Fail(FCIERR_CAB_FILE, err);
    left -= n;
    if (bFolders && pfnStatus && pfnStatus(statusFolder, ULONG(w.nSize - left), ULONG(w.nSize), pv) == -1)
      return Fail(FCIERR_USER_ABORT);
  }
  return true;
}

bool FciContext::PutBlock(const BYTE* pData, UINT nSize, UINT nUncompressed) {
  // A block no reader takes would lose the folder: the cabinet fails instead.
  if (nSize > cabformat::DATA_MAX || nUncompressed > cabformat::BLOCK_MAX) {
    nBlockError = FCIERR_MCI_FAIL;
    return Fail(FCIERR_MCI_FAIL);
  }
  if (nFolderBlocks == 0xFFFF) {
    nBlockError = FCIERR_CAB_FORMAT_LIMIT;
    return Fail(FCIERR_CAB_FORMAT_LIMIT);
  }
  BYTE head[cabformat::DATA_HEADER];
  cabformat::Put16(head + 4, nSize);
  cabformat::Put16(head + 6, nUncompressed);
  uint32_t sum = cabformat::Checksum(pData, nSize, 0);
  cabformat::Put32(head, cabformat::Checksum(head + 4, 4, sum));
  if (!WriteData(head, sizeof head) || !WriteData(pData, nSize)) {
    nBlockError = FCIERR_TEMP_FILE;
    return false;
  }
  ++nFolderBlocks;
  nFolderCoded += nUncompressed;
  if (pfnStatus && pfnStatus(statusFile, nSize, nUncompressed, pv) == -1) {
    nBlockError = FCIERR_USER_ABORT;
    return Fail(FCIERR_USER_ABORT);
  }
  return true;
}

// A stored block is written at once; an MSZIP block goes to a worker, and the oldest
// ones are written as they are done.
bool FciContext::PackBlock() {
  UINT n = UINT(block.size());
  if ((type & tcompMASK_TYPE) == tcompTYPE_NONE) {
    bool ok = PutBlock(block.data(), n, n);
    block.clear();
    return ok;
  }
  if (!pool) pool.reset(new CWorkerPool(CWorkerPool::DefaultThreads()));
  std::unique_ptr<MsZipJob> job(new MsZipJob);
  auto input = std::make_shared<std::vector<BYTE>>();
  input->swap(block);
  block.reserve(cabformat::BLOCK_MAX);
  job->input = input;
  job->dictionary = dictionary;
  job->nBound = ThreadPacker().Bound(n);
  dictionary = input;
  MsZipJob* p = job.get();
  p->done = pool->Run([p] {
    p->ok = ThreadPacker().Pack(*p->input, p->dictionary.get(), &p->packed);
    p->dictionary.reset();
  });
  mszipJobs.push_back(std::move(job));
  // Enough blocks on their way to keep every worker busy; past that the reading waits.
  while (mszipJobs.size() > size_t(2 * pool->GetThreads()))
    if (!RetireMsZip()) return false;
  // Blocks already done are written now, so that the progress follows the packing.
  while (!mszipJobs.empty() &&
         mszipJobs.front()->done.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
    if (!RetireMsZip()) return false;
  return true;
}

// Waits for the oldest MSZIP block and writes it.
bool FciContext::RetireMsZip() {
  std::unique_ptr<MsZipJob> job = std::move(mszipJobs.front());
  mszipJobs.pop_front();
  job->done.wait();
  if (!job->ok) return Fail(FCIERR_MCI_FAIL);
  return PutBlock(job->packed.data(), UINT(job->packed.size()), UINT(job->input->size()));
}

bool FciContext::DrainMsZip() {
  bool ok = true;
  while (!mszipJobs.empty()) ok = RetireMsZip() && ok;
  return ok;
}

// Whether the open folder has reached the threshold: its data as written, and what is
// still to be written as it came in. The MSZIP blocks on their way are counted at the
// least and the most they may pack to, and waited for only when the two answers differ.
bool FciContext::FolderFull() {
  if ((type & tcompMASK_TYPE) == tcompTYPE_LZX) {
    // The input of the LZX blocks still on their way (and of the one being filled) is
    // counted at the rate the folder's written blocks packed at, so that a file's end
    // does not wait for the workers; until a block is written, the blocks are waited for
    // and what is left counted as it came in. Which blocks are written at a file's end
    // follows from the input alone, so the cabinet is the same with any number of
    // workers.
    if (nFolderCoded == 0) {
      // A failure is told by the folder's close.
      if (!pLzx->Settle()) return true;
      if (nFolderCoded == 0) return FolderSize() >= ccab.cbFolderThresh;
    }
    const uint64_t nWritten = data.nSize - folders.back().dataStart;
    return nWritten + (nFolderInput - nFolderCoded) * nWritten / nFolderCoded >= ccab.cbFolderThresh;
  }
  uint64_t nLeast = FolderSize(), nMost = FolderSize();
  for (const auto& job : mszipJobs) {
    const uint64_t nInput = job->input->size();
    nLeast = nLeast + cabformat::DATA_HEADER - std::min<uint64_t>(nLeast + cabformat::DATA_HEADER, nInput);
    nMost = nMost + cabformat::DATA_HEADER + job->nBound - nInput;
  }
  if (nMost < ccab.cbFolderThresh) return false;
  if (nLeast >= ccab.cbFolderThresh) return true;
  // A failure is told by the folder's close, which drains again.
  if (!DrainMsZip()) return true;
  return FolderSize() >= ccab.cbFolderThresh;
}

bool FciContext::OpenFolder(TCOMP t) {
  if (!OpenTemp()) return false;
  type = t;
  nFolderInput = 0;
  nFolderCoded = 0;
  nFolderBlocks = 0;
  nBlockError = FCIERR_NONE;
  block.clear();
  dictionary.reset();
  folders.push_back({t, data.nSize, 0});
  if ((t & tcompMASK_TYPE) == tcompTYPE_LZX) {
    if (!pool) pool.reset(new CWorkerPool(CWorkerPool::DefaultThreads()));
    if (!pLzx->Begin((t & tcompMASK_LZX_WINDOW) >> tcompSHIFT_LZX_WINDOW, &sink, pool.get()))
      return Fail(FCIERR_ALLOC_FAIL);
  }
  bFolderOpen = true;
  return true;
}

bool FciContext::Feed(const BYTE* p, size_t n) {
  nFolderInput += n;
  if ((type & tcompMASK_TYPE) == tcompTYPE_LZX) {
    if (pLzx->Write(p, n)) return true;
    return nBlockError ? false : Fail(FCIERR_MCI_FAIL);
  }
  while (n) {
    size_t take = std::min(n, size_t(cabformat::BLOCK_MAX) - block.size());
    block.insert(block.end(), p, p + take);
    p += take;
    n -= take;
    if (block.size() == cabformat::BLOCK_MAX && !PackBlock()) return false;
  }
  return true;
}

bool FciContext::CloseFolder() {
  if (!bFolderOpen) return true;
  bFolderOpen = false;
  bool ok;
  if ((type & tcompMASK_TYPE) == tcompTYPE_LZX) {
    ok = pLzx->Finish() || (nBlockError ? false : Fail(FCIERR_MCI_FAIL));
  } else {
    ok = block.empty() || PackBlock();
    ok = DrainMsZip() && ok;
    dictionary.reset();
  }
  folders.back().nBlocks = nFolderBlocks;
  return ok;
}

bool FciContext::WriteCabinet() {
  const uint64_t nTable = table.nSize + tableTail.size();
  const uint64_t nHead = cabformat::HEADER + uint64_t(folders.size()) * cabformat::FOLDER + nTable;
  const uint64_t nData = data.nSize;
  if (nHead + nData > 0xFFFFFFFFu) return Fail(FCIERR_CAB_FORMAT_LIMIT);
  // The header and the folder records; the file records follow from their work file.
  std::vector<BYTE> head(cabformat::HEADER + folders.size() * cabformat::FOLDER, 0);
  BYTE* h = head.data();
  std::memcpy(h, "MSCF", 4);
  cabformat::Put32(h + 8, UINT(nHead + nData));
  cabformat::Put32(h + 16, UINT(head.size()));
  h[24] = 3;
  h[25] = 1;
  cabformat::Put16(h + 26, UINT(folders.size()));
  cabformat::Put16(h + 28, nFiles);
  cabformat::Put16(h + 32, ccab.setID);
  cabformat::Put16(h + 34, UINT(ccab.iCab > 0 ? ccab.iCab - 1 : 0));
  BYTE* q = h + cabformat::HEADER;
  for (const FolderRecord& f : folders) {
    cabformat::Put32(q, UINT(nHead + f.dataStart));
    cabformat::Put16(q + 4, f.nBlocks);
    cabformat::Put16(q + 6, f.type);
    q += cabformat::FOLDER;
  }
  if (!tableTail.empty()) {
    if (!OpenWork(table) || !Append(table, tableTail.data(), UINT(tableTail.size()))) return false;
    tableTail.clear();
  }

  std::string path = std::string(ccab.szCabPath) + ccab.szCab;
  int err = 0;
  INT_PTR hf = pfnOpen(path.data(), _O_RDWR | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE, &err, pv);
  if (hf == -1) return Fail(FCIERR_CAB_FILE, err);
  bool ok = pfnWrite(hf, head.data(), UINT(head.size()), &err, pv) == head.size();
  if (!ok) Fail(FCIERR_CAB_FILE, err);
  ok = ok && CopyWork(table, hf) && CopyWork(data, hf, true);
  int closeErr = 0;
  if (pfnClose(hf, &closeErr, pv) != 0 && ok) ok = Fail(FCIERR_CAB_FILE, closeErr);
  if (!ok) return false;
  if (pfnStatus) pfnStatus(statusCabinet, ULONG(nHead + nData), ULONG(nHead + nData), pv);
  return true;
}

}  // namespace

HFCI FCICreate(PERF perf, PFNFCIFILEPLACED pfnfcifp, PFNFCIALLOC pfna, PFNFCIFREE pfnf, PFNFCIOPEN pfnopen,
               PFNFCIREAD pfnread, PFNFCIWRITE pfnwrite, PFNFCICLOSE pfnclose, PFNFCISEEK pfnseek,
               PFNFCIDELETE pfndelete, PFNFCIGETTEMPFILE pfnfcigtf, PCCAB pccab, void* pv) {
  if (perf) *perf = ERF{};
  if (!pfna || !pfnf || !pfnopen || !pfnread || !pfnwrite || !pfnclose || !pfnseek || !pfndelete ||
      !pfnfcigtf || !pccab) {
    if (perf) *perf = ERF{FCIERR_ALLOC_FAIL, 0, TRUE};
    return nullptr;
  }
  FciContext* c = new (std::nothrow) FciContext;
  if (!c) {
    if (perf) *perf = ERF{FCIERR_ALLOC_FAIL, 0, TRUE};
    return nullptr;
  }
  c->perf = perf;
  c->pfnPlaced = pfnfcifp;
  c->pfnAlloc = pfna;
  c->pfnFree = pfnf;
  c->pfnOpen = pfnopen;
  c->pfnRead = pfnread;
  c->pfnWrite = pfnwrite;
  c->pfnClose = pfnclose;
  c->pfnSeek = pfnseek;
  c->pfnDelete = pfndelete;
  c->pfnTemp = pfnfcigtf;
  c->ccab = *pccab;
  c->pv = pv;
  return c;
}

BOOL FCIAddFile(HFCI hfci, char* pszSourceFile, char* pszFileName, BOOL fExecute, PFNFCIGETNEXTCABINET pfnfcignc,
                PFNFCISTATUS pfnfcis, PFNFCIGETOPENINFO pfnfcigoi, TCOMP typeCompress) {
  FciContext* c = static_cast<FciContext*>(hfci);
  if (!c || !pszSourceFile || !pszFileName || !pfnfcigoi) return FALSE;
  c->pfnStatus = pfnfcis;
  int method = typeCompress & tcompMASK_TYPE;
  int window = (typeCompress & tcompMASK_LZX_WINDOW) >> tcompSHIFT_LZX_WINDOW;
  if ((method != tcompTYPE_NONE && method != tcompTYPE_MSZIP && method != tcompTYPE_LZX) ||
      (method == tcompTYPE_LZX && (!c->pLzx || window < tcompLZX_WINDOW_LO >> tcompSHIFT_LZX_WINDOW ||
                                   window > tcompLZX_WINDOW_HI >> tcompSHIFT_LZX_WINDOW)))
    return c->Fail(FCIERR_BAD_COMPR_TYPE);
  if (method != tcompTYPE_LZX) typeCompress = TCOMP(method);
  if (c->nFiles >= 0xFFFF) return c->Fail(FCIERR_CAB_FORMAT_LIMIT);

  FileRecord rec{};
  const bool bUtf8 = !bfwin::Utf8ToCp932(pszFileName, &rec.name);
  if (bUtf8) rec.name = pszFileName;
  // Readers take no longer name: the whole cabinet would be lost to them.
  if (rec.name.size() >= CB_MAX_FILENAME) return c->Fail(FCIERR_CAB_FORMAT_LIMIT);
  int err = 0;
  INT_PTR hf = pfnfcigoi(pszSourceFile, &rec.date, &rec.time, &rec.attribs, &err, c->pv);
  if (hf == -1) return c->Fail(FCIERR_OPEN_SRC, err);
  rec.attribs &= USHORT(~_A_NAME_IS_UTF);
  if (fExecute) rec.attribs |= 0x40;
  if (bUtf8) rec.attribs |= _A_NAME_IS_UTF;

  // The threshold counts the folder's data as written (and what the encoder still holds
  // as it came in), so that text makes long folders and the LZX window reaches far.
  if (c->bFolderOpen && (c->type != typeCompress || c->FolderFull()) && !c->CloseFolder()) {
    c->pfnClose(hf, &err, c->pv);
    return FALSE;
  }
  if (!c->bFolderOpen) {
    if (c->folders.size() >= 0xFFFC) {
      c->pfnClose(hf, &err, c->pv);
      return c->Fail(FCIERR_CAB_FORMAT_LIMIT);
    }
    if (!c->OpenFolder(typeCompress)) {
      c->pfnClose(hf, &err, c->pv);
      return FALSE;
    }
  }
  rec.folder = USHORT(c->folders.size() - 1);
  if (c->nFolderInput > 0xFFFFFFFFu) {
    c->pfnClose(hf, &err, c->pv);
    return c->Fail(FCIERR_CAB_FORMAT_LIMIT);
  }
  rec.offset = UINT(c->nFolderInput);
  // The size first, so that every read asks for bytes that are there: the callbacks
  // may take a short count as a failure.
  long nEnd = c->pfnSeek(hf, 0, SEEK_END, &err, c->pv);
  if (nEnd < 0 || c->pfnSeek(hf, 0, SEEK_SET, &err, c->pv) != 0) {
    c->pfnClose(hf, &err, c->pv);
    return c->Fail(FCIERR_READ_SRC, err);
  }
  const uint64_t nSize = uint64_t(nEnd);
  if (nSize > 0xFFFFFFFFu || c->nFolderInput + nSize > 0xFFFFFFFFu) {
    c->pfnClose(hf, &err, c->pv);
    return c->Fail(FCIERR_CAB_FORMAT_LIMIT);
  }
  std::vector<BYTE> buf(cabformat::BLOCK_MAX);
  for (uint64_t left = nSize; left;) {
    UINT want = UINT(std::min<uint64_t>(left, buf.size()));
    UINT n = c->pfnRead(hf, buf.data(), want, &err, c->pv);
    if (n != want) {
      c->pfnClose(hf, &err, c->pv);
      return c->Fail(FCIERR_READ_SRC, err);
    }
    left -= n;
    if (!c->Feed(buf.data(), n)) {
      c->pfnClose(hf, &err, c->pv);
      return FALSE;
    }
  }
  if (c->pfnClose(hf, &err, c->pv) != 0) return c->Fail(FCIERR_READ_SRC, err);
  rec.size = UINT(nSize);
  if (!c->AddRecord(rec)) return FALSE;
  if (c->pfnPlaced) c->pfnPlaced(&c->ccab, pszFileName, long(nSize), FALSE, c->pv);
  return TRUE;
}

BOOL FCISetLzxEncoder(HFCI hfci, CFciLzxEncoder* pEncoder) {
  FciContext* c = static_cast<FciContext*>(hfci);
  if (!c) return FALSE;
  c->pLzx = pEncoder;
  return TRUE;
}

BOOL FCIFlushFolder(HFCI hfci, PFNFCIGETNEXTCABINET pfnfcignc, PFNFCISTATUS pfnfcis) {
  FciContext* c = static_cast<FciContext*>(hfci);
  if (!c) return FALSE;
  c->pfnStatus = pfnfcis;
  return c->CloseFolder();
}

BOOL FCIFlushCabinet(HFCI hfci, BOOL fGetNextCab, PFNFCIGETNEXTCABINET pfnfcignc, PFNFCISTATUS pfnfcis) {
  FciContext* c = static_cast<FciContext*>(hfci);
  if (!c) return FALSE;
  c->pfnStatus = pfnfcis;
  if (!c->CloseFolder()) return FALSE;
  bool ok = c->WriteCabinet();
  c->DropTemp();
  c->folders.clear();
  if (ok && fGetNextCab && pfnfcignc) {
    c->ccab.iCab++;
    pfnfcignc(&c->ccab, 0, c->pv);
  }
  return ok;
}

BOOL FCIDestroy(HFCI hfci) {
  FciContext* c = static_cast<FciContext*>(hfci);
  if (!c) return FALSE;
  // The workers stop before the blocks they pack go.
  c->pool.reset();
  c->DropTemp();
  delete c;
  return TRUE;
}
