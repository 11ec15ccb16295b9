// FCI: the data blocks of every folder go to one temporary file as they are made; flushing
// the cabinet writes the header, the folder and file records and then copies the blocks
// behind them. A cabinet is never split over several files.
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cabformat.h"
#include "lzx/LzxEncoder.h"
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
};

struct FciContext;

class BlockSink : public CLzxFrameSink {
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

  char szTemp[CB_MAX_CAB_PATH] = {};
  INT_PTR hfData = -1;
  uint64_t nData = 0;
  std::vector<FolderRecord> folders;
  std::vector<FileRecord> files;

  bool bFolderOpen = false;
  TCOMP type = 0;
  uint64_t nFolderInput = 0;
  uint64_t nFolderCoded = 0;  // input bytes that data blocks stand for
  UINT nFolderBlocks = 0;
  std::vector<BYTE> block;  // input of the next stored or MSZIP block
  std::vector<BYTE> dictionary;
  std::vector<BYTE> packed;
  z_stream zs{};
  bool bZlib = false;
  CLzxEncoder lzx;
  BlockSink sink{this};
  int nBlockError = FCIERR_NONE;

  bool Fail(int oper, int err = 0) {
    if (perf) {
      perf->erfOper = oper;
      perf->erfType = err;
      perf->fError = TRUE;
    }
    return false;
  }
  uint64_t FolderSize() const { return nData - folders.back().dataStart + (nFolderInput - nFolderCoded); }
  bool OpenTemp();
  bool WriteData(const void* p, UINT n);
  bool PutBlock(const BYTE* pData, UINT nSize, UINT nUncompressed);
  bool PackBlock();
  bool OpenFolder(TCOMP t);
  bool Feed(const BYTE* p, size_t n);
  bool CloseFolder();
  bool WriteCabinet();
  void DropTemp();
};

bool BlockSink::PutFrame(const BYTE* pData, size_t nSize, UINT nUncompressed) {
  return m_p->PutBlock(pData, UINT(nSize), nUncompressed);
}

bool FciContext::OpenTemp() {
  if (hfData != -1) return true;
  if (!pfnTemp(szTemp, sizeof szTemp, pv)) return Fail(FCIERR_TEMP_FILE);
  int err = 0;
  hfData = pfnOpen(szTemp, _O_RDWR | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE, &err, pv);
  if (hfData == -1) return Fail(FCIERR_TEMP_FILE, err);
  nData = 0;
  return true;
}

void FciContext::DropTemp() {
  if (hfData == -1) return;
  int err = 0;
  pfnClose(hfData, &err, pv);
  pfnDelete(szTemp, &err, pv);
  hfData = -1;
}

bool FciContext::WriteData(const void* p, UINT n) {
  int err = 0;
  if (pfnWrite(hfData, const_cast<void*>(p), n, &err, pv) != n) return Fail(FCIERR_TEMP_FILE, err);
  nData += n;
  return true;
}

bool FciContext::PutBlock(const BYTE* pData, UINT nSize, UINT nUncompressed) {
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

// One MSZIP block: "CK" and a whole Deflate stream whose dictionary is the block before.
bool FciContext::PackBlock() {
  UINT n = UINT(block.size());
  if ((type & tcompMASK_TYPE) == tcompTYPE_NONE) {
    bool ok = PutBlock(block.data(), n, n);
    block.clear();
    return ok;
  }
  deflateReset(&zs);
  if (!dictionary.empty()) deflateSetDictionary(&zs, dictionary.data(), uInt(dictionary.size()));
  packed.resize(2 + deflateBound(&zs, n));
  packed[0] = 'C';
  packed[1] = 'K';
  zs.next_in = block.data();
  zs.avail_in = n;
  zs.next_out = packed.data() + 2;
  zs.avail_out = uInt(packed.size() - 2);
  if (deflate(&zs, Z_FINISH) != Z_STREAM_END) return Fail(FCIERR_MCI_FAIL);
  bool ok = PutBlock(packed.data(), UINT(packed.size() - zs.avail_out), n);
  dictionary.swap(block);
  block.clear();
  return ok;
}

bool FciContext::OpenFolder(TCOMP t) {
  if (!OpenTemp()) return false;
  type = t;
  nFolderInput = 0;
  nFolderCoded = 0;
  nFolderBlocks = 0;
  nBlockError = FCIERR_NONE;
  block.clear();
  dictionary.clear();
  folders.push_back({t, nData, 0});
  if ((t & tcompMASK_TYPE) == tcompTYPE_MSZIP && !bZlib) {
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      return Fail(FCIERR_ALLOC_FAIL);
    bZlib = true;
  }
  if ((t & tcompMASK_TYPE) == tcompTYPE_LZX &&
      !lzx.Begin((t & tcompMASK_LZX_WINDOW) >> tcompSHIFT_LZX_WINDOW, &sink))
    return Fail(FCIERR_ALLOC_FAIL);
  bFolderOpen = true;
  return true;
}

bool FciContext::Feed(const BYTE* p, size_t n) {
  nFolderInput += n;
  if ((type & tcompMASK_TYPE) == tcompTYPE_LZX) {
    if (lzx.Write(p, n)) return true;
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
    ok = lzx.Finish() || (nBlockError ? false : Fail(FCIERR_MCI_FAIL));
  } else {
    ok = block.empty() || PackBlock();
  }
  folders.back().nBlocks = nFolderBlocks;
  return ok;
}

bool FciContext::WriteCabinet() {
  size_t nNames = 0;
  for (const FileRecord& f : files) nNames += f.name.size() + 1;
  uint64_t nHead = cabformat::HEADER + uint64_t(folders.size()) * cabformat::FOLDER +
                   uint64_t(files.size()) * cabformat::FILE + nNames;
  if (nHead + nData > 0xFFFFFFFFu) return Fail(FCIERR_CAB_FORMAT_LIMIT);
  std::vector<BYTE> head(size_t(nHead), 0);
  BYTE* h = head.data();
  std::memcpy(h, "MSCF", 4);
  cabformat::Put32(h + 8, UINT(nHead + nData));
  cabformat::Put32(h + 16, UINT(cabformat::HEADER + folders.size() * cabformat::FOLDER));
  h[24] = 3;
  h[25] = 1;
  cabformat::Put16(h + 26, UINT(folders.size()));
  cabformat::Put16(h + 28, UINT(files.size()));
  cabformat::Put16(h + 32, ccab.setID);
  cabformat::Put16(h + 34, UINT(ccab.iCab > 0 ? ccab.iCab - 1 : 0));
  BYTE* q = h + cabformat::HEADER;
  for (const FolderRecord& f : folders) {
    cabformat::Put32(q, UINT(nHead + f.dataStart));
    cabformat::Put16(q + 4, f.nBlocks);
    cabformat::Put16(q + 6, f.type);
    q += cabformat::FOLDER;
  }
  for (const FileRecord& f : files) {
    cabformat::Put32(q, f.size);
    cabformat::Put32(q + 4, f.offset);
    cabformat::Put16(q + 8, f.folder);
    cabformat::Put16(q + 10, f.date);
    cabformat::Put16(q + 12, f.time);
    cabformat::Put16(q + 14, f.attribs);
    std::memcpy(q + cabformat::FILE, f.name.c_str(), f.name.size() + 1);
    q += cabformat::FILE + f.name.size() + 1;
  }

  std::string path = std::string(ccab.szCabPath) + ccab.szCab;
  int err = 0;
  INT_PTR hf = pfnOpen(path.data(), _O_RDWR | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE, &err, pv);
  if (hf == -1) return Fail(FCIERR_CAB_FILE, err);
  bool ok = pfnWrite(hf, head.data(), UINT(head.size()), &err, pv) == head.size();
  if (ok && nData) {
    ok = pfnSeek(hfData, 0, SEEK_SET, &err, pv) == 0;
    std::vector<BYTE> buf(1 << 16);
    for (uint64_t left = nData; ok && left;) {
      UINT n = UINT(std::min<uint64_t>(left, buf.size()));
      if (pfnRead(hfData, buf.data(), n, &err, pv) != n) {
        pfnClose(hf, &err, pv);
        return Fail(FCIERR_TEMP_FILE, err);
      }
      ok = pfnWrite(hf, buf.data(), n, &err, pv) == n;
      left -= n;
    }
  }
  int closeErr = 0;
  if (pfnClose(hf, &closeErr, pv) != 0 && ok) {
    ok = false;
    err = closeErr;
  }
  if (!ok) return Fail(FCIERR_CAB_FILE, err);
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
      (method == tcompTYPE_LZX && (window < CLzxEncoder::MIN_WINDOW_BITS || window > CLzxEncoder::MAX_WINDOW_BITS)))
    return c->Fail(FCIERR_BAD_COMPR_TYPE);
  if (method != tcompTYPE_LZX) typeCompress = TCOMP(method);
  if (c->files.size() >= 0xFFFF) return c->Fail(FCIERR_CAB_FORMAT_LIMIT);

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
  if (c->bFolderOpen && (c->type != typeCompress || c->FolderSize() >= c->ccab.cbFolderThresh) && !c->CloseFolder()) {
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
  c->files.push_back(rec);
  if (c->pfnPlaced) c->pfnPlaced(&c->ccab, pszFileName, long(nSize), FALSE, c->pv);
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
  c->files.clear();
  if (ok && fGetNextCab && pfnfcignc) {
    c->ccab.iCab++;
    pfnfcignc(&c->ccab, 0, c->pv);
  }
  return ok;
}

BOOL FCIDestroy(HFCI hfci) {
  FciContext* c = static_cast<FciContext*>(hfci);
  if (!c) return FALSE;
  c->DropTemp();
  if (c->bZlib) deflateEnd(&c->zs);
  delete c;
  return TRUE;
}
