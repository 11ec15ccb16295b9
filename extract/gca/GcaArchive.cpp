/*
 * Reads a GCA archive for GcaArchive, which forwards every call to GcaArchiveImpl. Parse reads the
 * header once and keeps it until the path, password, built-in key text or start offset changes.
 * The extract and read calls then seek into the data area and push each entry's bytes through
 * Write, either from the block decoder or as stored pieces, deciphering when the header says so. A
 * normal archive finds an entry by adding up the packed sizes of the non-folder entries before it.
 * A solid archive is one decoded stream, so a single entry is reached through a saved index of
 * block positions and cipher states, or by walking forward from the last entry read. AllocBuffers
 * must run before any data is read; without it, Parse closes the file again after reading the
 * header.
 */
#include "GcaArchive.h"

#include <afxwin.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ArchiveInput.h"
#include "GcaFormat.h"
#include "../ReaderFrame.h"
#include "Crc32.h"
#include "gca/GcaBlockDecoder.h"
#include "gca/GcaChecksums.h"
#include "gca/GcaCipher.h"
#include "gca/GcaError.h"
#include "win/text.h"

namespace {

// Stored data is copied in pieces of at most this size, so one buffer serves an entry of any size:
// a 2.5 MiB entry goes as 1 MiB, 1 MiB, then 0.5 MiB.
const uint32_t kStoredPiece = 1048576;
// ExtractToMemory refuses an entry of this size or more.
const uint64_t kFourGigabytes = 1ull << 32;
// What a memory extraction reserves ahead at most; the rest grows with the data.
const uint64_t kMemoryReserve = 16u << 20;
// Answers to kGcaNotifyExists. Any other answer, including the -1 given when no callback is set,
// writes the entry without leave to replace a read-only file.
const int kAnswerOverwrite = 0, kAnswerSkip = 1, kAnswerStop = 3;

// Lets the header parser and the embedded-archive search read the archive input; Seek refuses any
// position past the end.
class CFileSource : public GcaSource {
public:
  explicit CFileSource(CArchiveInput& input) : m_input(input) {}
  bool Seek(uint64_t nPos) override { return nPos <= m_input.GetLength() && m_input.Seek(nPos); }
  size_t Read(void* pData, size_t nBytes) override { return m_input.Read(pData, nBytes); }
  uint64_t Length() const override { return m_input.GetLength(); }

private:
  CArchiveInput& m_input;
};

}  // namespace

// The archive's blocks and stored bytes as read, deciphered while the switch is on.
class GcaFileBlockInput : public GcaBlockInput {
public:
  GcaFileBlockInput(CArchiveInput& input, GcaCipher& cipher) : m_input(input), m_cipher(cipher) {}
  // A short read throws damage; bytes are deciphered in place after they are read, so the cipher
  // is fed every byte taken in order.
  void ReadExact(void* pData, size_t nBytes) override {
    if (m_input.Read(pData, nBytes) != nBytes) GcaThrowDamaged();
    if (m_bDecipher) m_cipher.Crypt(pData, nBytes);
  }
  // The room check subtracts instead of adding, so nAt + nBytes cannot overflow; the cipher is
  // given the same count only while deciphering is on.
  void SkipExact(uint64_t nBytes) override {
    const uint64_t nAt = m_input.Tell();
    if (nBytes > m_input.GetLength() - nAt || !m_input.Seek(nAt + nBytes)) GcaThrowDamaged();
    if (m_bDecipher) m_cipher.Skip(nBytes);
  }
  // Set for each read from the header's flag, by KeyEntry, WriteEntryData, BuildSolidIndex or
  // ReadEntry.
  bool m_bDecipher = false;

private:
  CArchiveInput& m_input;
  GcaCipher& m_cipher;
};

class GcaArchiveImpl {
public:
  // m_in keeps references to m_input and m_cipher, which are declared before it.
  GcaArchiveImpl() : m_in(m_input, m_cipher) {}

  bool Parse();
  bool ExtractAll();
  bool ExtractOne(int nIndex);
  GcaArchive::ReadResult ReadEntry(int nIndex, const GcaArchive::WriteCallback& write);
  bool ExtractToMemory(int nIndex, std::vector<uint8_t>& buffer);
  // Parses on demand. The pointer points into m_header.entries and holds only until the next parse
  // replaces the header.
  const GcaEntryInfo* Entry(int nIndex) {
    if (!Parse() || nIndex < 0 || static_cast<size_t>(nIndex) >= m_header.entries.size()) return nullptr;
    return &m_header.entries[static_cast<size_t>(nIndex)];
  }
  // A parse without the work buffers leaves the archive closed behind it; reading
  // entries opens it again.
  bool OpenForData() { return m_pDecoder && (m_input.IsOpen() || m_input.Open(m_strPath)); }
  // Clearing m_bParsed makes the next use parse again, and Parse drops the solid index and the
  // offset table.
  void Close() {
    m_input.Close();
    m_bParsed = false;
  }

  CString m_strPath, m_strOutput;
  std::string m_strPassword;
  std::string m_strBuiltInKey = kGcaDefaultKeyText;
  std::string KeyText() const { return GcaKeyText(m_strPassword, m_strBuiltInKey); }
  bool m_bUsePassword = false;
  // Where the archive starts in the file: Parse passes it to the header parser, and SeekData adds
  // it to every data offset.
  uint64_t m_nStart = 0;
  GcaArchive::ProgressCallback m_progress;
  GcaArchive::NotifyCallback m_notify;
  std::unique_ptr<GcaBlockDecoder> m_pDecoder;
  bool m_bParsed = false;
  bool m_bNeedsKey = false;
  GcaHeader m_header;

private:
  enum EntryEnd { kWritten, kSkipped, kStop };
  // With no callback, every notice is answered -1.
  int Notify(uint32_t nCode, const CString& strText = CString()) { return m_notify ? m_notify(nCode, strText) : -1; }
  // A progress callback that answers 0 stops the run (the stop button).
  struct Stopped {};
  // Called after each block or piece, so the stop button takes effect between blocks; Stopped is
  // caught by the extract and read calls.
  void Report() {
    if (m_progress && m_progress(m_nBase, m_nTotal) == 0) throw Stopped();
  }
  CString OutputPath(const GcaEntryInfo& e, bool& bSafe);
  // The CRC covers every byte passed here, even when m_bOutput is off; m_pWrite, when set, takes
  // the bytes in place of the file.
  void Write(const uint8_t* p, size_t n) {
    m_nCrc = crc::Crc32(m_nCrc, p, n);
    if (m_bOutput && !(m_pWrite ? (*m_pWrite)(p, n) : m_output.Write(p, n) != FALSE))
      throw TevException(TevException::kWriteFailed);
  }
  void CopyBlocks(uint64_t nLength);
  void CopyStored(uint64_t nLength);
  void CopySolid(bool bWrite, uint64_t nLength);
  // A non-solid entry's cipher is keyed from the key text plus the entry's own name, so each entry
  // deciphers on its own.
  void KeyEntry(const GcaEntryInfo& e) {
    m_in.m_bDecipher = m_header.bEnciphered;
    if (m_header.bEnciphered) m_cipher.SetKeyText(KeyText() + e.name);
  }
  // Both checks avoid overflow. With a length of 1000, a data start of 100 and an offset of 950,
  // 100 > 1000 - 950 fails the seek.
  bool SeekData(uint64_t nOffset) {
    const uint64_t nAt = m_nStart + m_header.nDataStart;
    if (nOffset > m_input.GetLength() || nAt > m_input.GetLength() - nOffset) return false;
    return m_input.Seek(nAt + nOffset) != FALSE;
  }
  EntryEnd ExtractEntry(const GcaEntryInfo& e, uint64_t& nDataOffset, bool bOne);
  void WriteEntryData(const GcaEntryInfo& e, uint64_t nDataOffset, bool bOne);
  bool BuildSolidIndex();
  void FinishFolders();
  bool Failed(const TevException& ex);
  void FinishRun();

  CArchiveInput m_input;
  GcaCipher m_cipher;
  GcaFileBlockInput m_in;
  CEntryOutput m_output;
  // ReadEntry's receiver of the data, in place of m_output.
  const GcaArchive::WriteCallback* m_pWrite = nullptr;
  bool m_bOutput = false;
  // ReadEntry's walk: each entry's data offset in a normal archive, and in a solid
  // one whether the stream is under way and the entry it has reached.
  std::vector<uint64_t> m_offsets;
  bool m_bSolidWalk = false;
  size_t m_nSolidNext = 0;
  uint32_t m_nCrc = 0;
  uint64_t m_nTotal = 0, m_nBase = 0;
  // The solid stream: the decoded block in use.
  uint32_t m_nSolidOffset = 0, m_nSolidLeft = 0;
  // Per entry of a solid archive: where its block starts, the cipher before that
  // block, and the block's bytes before the entry.
  bool m_bSolidIndex = false;
  std::vector<GcaCipherState> m_states;
  struct SolidPlace {
    uint64_t nBlock = 0;
    uint32_t nState = 0;
    uint32_t nSkip = 0;
  };
  std::vector<SolidPlace> m_places;
  CCheckedFolders m_folders;
  // Folders get their attributes once everything inside them is written, so that
  // a read-only folder never refuses the entries that follow it.
  std::vector<std::pair<CString, DWORD>> m_folderAttributes;
};

bool GcaArchiveImpl::Parse() {
  // A cached header is used as it is; a parse that failed is tried again on every call.
  if (m_bParsed) return true;
  m_bSolidIndex = false;
  m_bSolidWalk = false;
  m_offsets.clear();
  if (!m_input.IsOpen() && !m_input.Open(m_strPath)) return false;
  std::unique_ptr<GcaBlockDecoder> pTemporary;
  // Without the work buffers, a decoder is made just for this parse and freed when Parse returns.
  if (!m_pDecoder) pTemporary.reset(new GcaBlockDecoder);
  CFileSource source(m_input);
  m_bNeedsKey = false;
  // Any answer other than 0 to a password or wrong-key notice marks the header as one that needs a
  // key; HeaderNeedsKey and HeaderDamaged tell these cases apart.
  const GcaNotify notify = [this](uint32_t nCode) {
    const int nAnswer = Notify(nCode);
    // A refusal of these alone leaves a header that another credential may open.
    if ((nCode == kGcaNotifyNeedsPassword || nCode == kGcaNotifyWrongKey) && nAnswer != 0) m_bNeedsKey = true;
    return nAnswer;
  };
  const bool bParsed = GcaParseHeader(source, m_nStart, KeyText(), m_bUsePassword, notify,
                                      m_pDecoder ? *m_pDecoder : *pTemporary, m_header);
  // A failed parse leaves an empty header, so Entry finds nothing and GetEntryCount gives 0.
  if (!bParsed) m_header = GcaHeader();
  // Without the work buffers the archive is not held open between uses.
  if (!m_pDecoder) m_input.Close();
  m_bParsed = bParsed;
  return bParsed;
}

// bSafe is false for an empty or unsafe name, and the caller then skips the entry; an output
// folder "C:\out" gets its "\" added before the entry's path.
CString GcaArchiveImpl::OutputPath(const GcaEntryInfo& e, bool& bSafe) {
  const CString strName = bfwin::NameFromArchive(e.name, false).c_str();
  bSafe = !strName.IsEmpty() && IsSafeEntryPath(strName);
  CString strPath = m_strOutput;
  if (!strPath.IsEmpty() && strPath.Right(1) != "\\") strPath += "\\";
  return strPath + EntryPathOnDisk(strName);
}

void GcaArchiveImpl::CopyBlocks(uint64_t nLength) {
  while (nLength > 0) {
    const uint32_t n = m_pDecoder->DecodeBlock(m_in);
    // A block must be non-empty and must fit in what is left of the entry; a block that runs past
    // the entry's size counts as damage.
    if (n == 0 || n > nLength) GcaThrowDamaged();
    Write(m_pDecoder->Data(), n);
    m_nBase += n;
    Report();
    nLength -= n;
  }
}

void GcaArchiveImpl::CopyStored(uint64_t nLength) {
  // The buffer is no larger than the entry, so a 10-byte entry allocates 10 bytes and an empty
  // entry allocates nothing.
  std::vector<uint8_t> piece(static_cast<size_t>(nLength < kStoredPiece ? nLength : kStoredPiece));
  while (nLength > 0) {
    const size_t n = static_cast<size_t>(nLength < kStoredPiece ? nLength : kStoredPiece);
    m_in.ReadExact(piece.data(), n);
    Write(piece.data(), n);
    m_nBase += n;
    Report();
    nLength -= n;
  }
}

// Decoded blocks run across entry boundaries: m_nSolidOffset and m_nSolidLeft carry the rest of a
// block to the next entry. A 64 KiB block gives 10 KiB to a 10 KiB entry and keeps 54 KiB. While
// bWrite is false, output is switched off and bytes are dropped without a CRC.
void GcaArchiveImpl::CopySolid(bool bWrite, uint64_t nLength) {
  const bool bOutput = m_bOutput;
  m_bOutput = m_bOutput && bWrite;
  while (nLength > 0) {
    if (m_nSolidLeft == 0) {
      const uint32_t n = m_pDecoder->DecodeBlock(m_in);
      if (n == 0) GcaThrowDamaged();
      m_nSolidOffset = 0;
      m_nSolidLeft = n;
      // Progress counts whole decoded blocks, not the bytes the entry takes from them.
      m_nBase += n;
      Report();
    }
    const uint32_t t = nLength < m_nSolidLeft ? static_cast<uint32_t>(nLength) : m_nSolidLeft;
    if (bWrite) Write(m_pDecoder->Data() + m_nSolidOffset, t);
    m_nSolidOffset += t;
    m_nSolidLeft -= t;
    nLength -= t;
  }
  m_bOutput = bOutput;
}

void GcaArchiveImpl::WriteEntryData(const GcaEntryInfo& e, uint64_t nDataOffset, bool bOne) {
  m_nCrc = 0;
  if (!m_header.bSolid) {
    if (!SeekData(nDataOffset)) GcaThrowDamaged();
    KeyEntry(e);
    if (m_header.bCoded)
      CopyBlocks(e.nSize);
    else
      CopyStored(e.nSize);
  } else if (bOne) {
    // e must be an element of m_header.entries: its index comes from the difference of the two
    // pointers.
    const size_t i = static_cast<size_t>(&e - m_header.entries.data());
    const SolidPlace& place = m_places[i];
    m_nSolidLeft = 0;
    if (!m_input.Seek(place.nBlock)) GcaThrowDamaged();
    m_in.m_bDecipher = m_header.bEnciphered;
    // Restores the cipher as it stood before this block, so the block deciphers as it did when the
    // index was built.
    if (m_header.bEnciphered) m_cipher = m_states[place.nState];
    // The bytes of the block before the entry are decoded and dropped, so the progress total grows
    // by them.
    m_nTotal += place.nSkip;
    CopySolid(false, place.nSkip);
    CopySolid(true, e.nSize);
  } else {
    // The whole-archive walk goes on from wherever the previous entry left the stream.
    m_in.m_bDecipher = m_header.bEnciphered;
    CopySolid(true, e.nSize);
  }
}

// nDataOffset moves past each non-folder entry's packed data, whether the entry is written or
// skipped, so the next non-solid entry is still found.
GcaArchiveImpl::EntryEnd GcaArchiveImpl::ExtractEntry(const GcaEntryInfo& e, uint64_t& nDataOffset, bool bOne) {
  bool bSafe = false;
  const CString strPath = OutputPath(e, bSafe);
  const bool bFolder = (e.nAttributes & kGcaFolderAttribute) != 0;
  auto skip = [&]() {
    // In a whole solid walk, a skipped entry is still decoded and dropped, so the stream stays
    // lined up with the next entry.
    if (m_header.bSolid && !bOne && !bFolder) CopySolid(false, e.nSize);
    if (!bFolder) nDataOffset += e.nPackedSize;
    return kSkipped;
  };
  if (!bSafe) return skip();
  const CString strTarget = bFolder ? strPath + "\\" : strPath;
  // A target that crosses a link skips the entry; a folder that cannot be made stops the whole
  // run.
  switch (m_folders.Prepare(m_strOutput.Right(1) == "\\" ? m_strOutput : m_strOutput + "\\", strTarget)) {
    case CCheckedFolders::kReady:
      break;
    case CCheckedFolders::kCrossesLink:
      return skip();
    case CCheckedFolders::kFolderFailed:
      Notify(kGcaNotifyFolderFailed, strPath);
      return kStop;
  }
  Notify(kGcaNotifyEntryBegins, strPath);
  if (bFolder) {
    // A folder's attributes wait until FinishFolders.
    m_folderAttributes.emplace_back(strPath, e.nAttributes);
    Notify(kGcaNotifyEntryWritten, strPath);
    return kWritten;
  }
  BOOL bOverReadOnly = FALSE;
  if (::GetFileAttributes(strPath) != INVALID_FILE_ATTRIBUTES) {
    const int nAnswer = Notify(kGcaNotifyExists, strPath);
    if (nAnswer == kAnswerStop) return kStop;
    if (nAnswer == kAnswerSkip) return skip();
    // A read-only file goes too, once the new one is whole.
    bOverReadOnly = nAnswer == kAnswerOverwrite;
  }
  m_bOutput = m_output.Open(strPath, bOverReadOnly) != FALSE;
  // An empty entry whose file could not be opened is not an error, because there is nothing to
  // write.
  if (!m_bOutput && e.nSize > 0) throw TevException(TevException::kWriteFailed);
  WriteEntryData(e, nDataOffset, bOne);
  // A CRC mismatch is reported, but the file is kept.
  if (m_header.bChecked && e.nSize > 0 && m_nCrc != e.nCrc) Notify(kGcaNotifyEntryCrc, strPath);
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(e.nTime);
  time.dwHighDateTime = static_cast<DWORD>(e.nTime >> 32);
  if (m_bOutput && !m_output.Close(&time)) throw TevException(TevException::kWriteFailed);
  m_bOutput = false;
  ::SetFileAttributes(strPath, e.nAttributes & ~static_cast<DWORD>(kGcaFolderAttribute));
  Notify(kGcaNotifyEntryWritten, strPath);
  nDataOffset += e.nPackedSize;
  return kWritten;
}

bool GcaArchiveImpl::Failed(const TevException& ex) {
  Notify(ex.m_nCode == TevException::kWriteFailed ? kGcaNotifyWriteFailed : kGcaNotifyReadFailed);
  return false;
}

void GcaArchiveImpl::FinishRun() {
  // A file cut off by a failure is not kept, and what stood at its name stays.
  if (m_bOutput) m_output.Discard();
  m_bOutput = false;
  FinishFolders();
}

// Runs in reverse of the order the folders were met, and only after all files are written.
void GcaArchiveImpl::FinishFolders() {
  for (auto it = m_folderAttributes.rbegin(); it != m_folderAttributes.rend(); ++it)
    ::SetFileAttributes(it->first, it->second);
  m_folderAttributes.clear();
  m_folders.Clear();
}

bool GcaArchiveImpl::ExtractAll() {
  if (!Parse() || !OpenForData()) return false;
  m_bSolidWalk = false;
  m_nTotal = m_header.nTotal;
  m_nBase = 0;
  m_nSolidLeft = 0;
  bool bResult = true;
  try {
    // One seek to the data start; a non-solid entry seeks again to its own offset in
    // WriteEntryData.
    if (!SeekData(0)) GcaThrowDamaged();
    if (m_header.bEnciphered) m_cipher.SetKeyText(KeyText());
    uint64_t nDataOffset = 0;
    for (const GcaEntryInfo& e : m_header.entries) {
      if (ExtractEntry(e, nDataOffset, false) == kStop) {
        bResult = false;
        break;
      }
    }
  } catch (const TevException& ex) {
    bResult = Failed(ex);
  } catch (const Stopped&) {
    // A stopped run leaves no half-written file behind.
    m_output.Discard();
    m_bOutput = false;
    bResult = false;
  }
  FinishRun();
  return bResult;
}

// Decodes every block once without output. For each non-folder entry, it records the start of its
// block, the index of the cipher state saved before that block, and the block's bytes before the
// entry. With 100-byte blocks and files of 30, 90 and 50 bytes, the places are block 0 skip 0,
// block 0 skip 30, and block 1 skip 20.
bool GcaArchiveImpl::BuildSolidIndex() {
  // Any answer above 0 declines the index, and ExtractOne then returns false.
  if (Notify(kGcaNotifySolidIndex) > 0) return false;
  if (!SeekData(0)) GcaThrowDamaged();
  m_in.m_bDecipher = m_header.bEnciphered;
  if (m_header.bEnciphered) m_cipher.SetKeyText(KeyText());
  m_states.clear();
  m_places.assign(m_header.entries.size(), SolidPlace());
  uint64_t nBlock = 0;
  uint32_t nLeft = 0, nOffset = 0;
  auto next = [&]() {
    m_states.push_back(m_cipher);
    nBlock = m_input.Tell();
    nLeft = m_pDecoder->SkipBlock(m_in);
    if (nLeft == 0) GcaThrowDamaged();
    nOffset = 0;
  };
  for (size_t i = 0; i < m_header.entries.size(); ++i) {
    const GcaEntryInfo& e = m_header.entries[i];
    if (e.nAttributes & kGcaFolderAttribute) continue;
    uint64_t z = e.nSize;
    // An empty entry never decodes a new block; it takes the current place.
    if (z != 0 && nLeft == 0) next();
    m_places[i].nBlock = nBlock;
    m_places[i].nState = m_states.empty() ? 0 : static_cast<uint32_t>(m_states.size() - 1);
    m_places[i].nSkip = nOffset;
    while (z > 0) {
      if (nLeft == 0) next();
      const uint32_t t = z < nLeft ? static_cast<uint32_t>(z) : nLeft;
      nLeft -= t;
      nOffset += t;
      z -= t;
    }
  }
  m_bSolidIndex = true;
  return true;
}

bool GcaArchiveImpl::ExtractOne(int nIndex) {
  const GcaEntryInfo* pEntry = Entry(nIndex);
  if (!pEntry || !OpenForData()) return false;
  m_bSolidWalk = false;
  bool bResult = true;
  try {
    m_nTotal = pEntry->nSize;
    m_nBase = 0;
    uint64_t nDataOffset = 0;
    if (m_header.bSolid) {
      // The index is built once per parse; Parse clears m_bSolidIndex.
      if (!m_bSolidIndex && !BuildSolidIndex()) return false;
    } else {
      // Adds the packed sizes of the earlier non-folder entries to find this entry's data.
      for (int i = 0; i < nIndex; ++i)
        if (!(m_header.entries[static_cast<size_t>(i)].nAttributes & kGcaFolderAttribute))
          nDataOffset += m_header.entries[static_cast<size_t>(i)].nPackedSize;
    }
    bResult = ExtractEntry(*pEntry, nDataOffset, true) != kStop;
  } catch (const TevException& ex) {
    bResult = Failed(ex);
  } catch (const Stopped&) {
    // A stopped run leaves no half-written file behind.
    m_output.Discard();
    m_bOutput = false;
    bResult = false;
  }
  FinishRun();
  return bResult;
}

// Gives one entry's data to a callback instead of a file.
GcaArchive::ReadResult GcaArchiveImpl::ReadEntry(int nIndex, const GcaArchive::WriteCallback& write) {
  const GcaEntryInfo* pEntry = Entry(nIndex);
  if (!pEntry || !OpenForData()) return GcaArchive::kReadDamaged;
  const GcaEntryInfo& e = *pEntry;
  const size_t nAt = static_cast<size_t>(nIndex);
  GcaArchive::ReadResult result = GcaArchive::kReadDone;
  m_pWrite = &write;
  try {
    m_nTotal = e.nSize;
    m_nBase = 0;
    m_nCrc = 0;
    m_in.m_bDecipher = m_header.bEnciphered;
    if (m_header.bSolid) {
      // Reading forward reuses the solid stream. After entry 5, reading entry 7 decodes and drops
      // entry 6; asking for entry 3 then, or after a failure, starts again from the data start.
      if (!m_bSolidWalk || m_nSolidNext > nAt) {
        if (!SeekData(0)) GcaThrowDamaged();
        if (m_header.bEnciphered) m_cipher.SetKeyText(KeyText());
        m_nSolidLeft = 0;
        m_nSolidNext = 0;
        m_bSolidWalk = true;
      }
      for (; m_nSolidNext < nAt; ++m_nSolidNext) {
        const GcaEntryInfo& skipped = m_header.entries[m_nSolidNext];
        if (!(skipped.nAttributes & kGcaFolderAttribute)) CopySolid(false, skipped.nSize);
      }
      m_nSolidNext = nAt + 1;
      m_bOutput = true;
      CopySolid(true, e.nSize);
    } else {
      // The offset table is built once and kept until the next parse clears it.
      if (m_offsets.empty()) {
        uint64_t nOffset = 0;
        for (const GcaEntryInfo& each : m_header.entries) {
          m_offsets.push_back(nOffset);
          if (!(each.nAttributes & kGcaFolderAttribute)) nOffset += each.nPackedSize;
        }
      }
      if (!SeekData(m_offsets[nAt])) GcaThrowDamaged();
      KeyEntry(e);
      m_bOutput = true;
      if (m_header.bCoded)
        CopyBlocks(e.nSize);
      else
        CopyStored(e.nSize);
    }
    if (m_header.bChecked && e.nSize > 0 && m_nCrc != e.nCrc) result = GcaArchive::kReadCrcFailed;
  } catch (const TevException& ex) {
    result = ex.m_nCode == TevException::kWriteFailed ? GcaArchive::kReadWriteFailed : GcaArchive::kReadDamaged;
    // The solid stream is lost in the middle of a block: the next entry starts it over.
    m_bSolidWalk = false;
  } catch (const Stopped&) {
    result = GcaArchive::kReadStopped;
    m_bSolidWalk = false;
  }
  m_bOutput = false;
  m_pWrite = nullptr;
  return result;
}

// Collects one entry in buffer through ReadEntry, reporting the outcome through the notify
// callback.
bool GcaArchiveImpl::ExtractToMemory(int nIndex, std::vector<uint8_t>& buffer) {
  const GcaEntryInfo* pEntry = Entry(nIndex);
  if (!pEntry) return false;
  const GcaEntryInfo& e = *pEntry;
  const CString strName = bfwin::NameFromArchive(e.name, false).c_str();
  Notify(kGcaNotifyEntryBegins, strName);
  if (e.nSize >= kFourGigabytes) {
    Notify(kGcaNotifyTooLarge, strName);
    return false;
  }
  buffer.clear();
  // Reserves min(size, 16 MiB), so a 20 MiB entry reserves 16 MiB and grows the rest as data
  // arrives.
  buffer.reserve(static_cast<size_t>(std::min<uint64_t>(e.nSize, kMemoryReserve)));
  const GcaArchive::WriteCallback write = [&](const uint8_t* p, size_t n) {
    // The buffer never grows past e.nSize, so the subtraction cannot wrap; data beyond the stated
    // size becomes a write failure.
    if (n > e.nSize - buffer.size()) return false;
    buffer.insert(buffer.end(), p, p + n);
    return true;
  };
  switch (ReadEntry(nIndex, write)) {
    case GcaArchive::kReadDone:
      Notify(kGcaNotifyEntryWritten, strName);
      return true;
    case GcaArchive::kReadCrcFailed:
      Notify(kGcaNotifyEntryCrc, strName);
      return false;
    case GcaArchive::kReadWriteFailed:
      Notify(kGcaNotifyWriteFailed);
      return false;
    case GcaArchive::kReadDamaged:
      Notify(kGcaNotifyReadFailed);
      return false;
    case GcaArchive::kReadStopped:
      return false;
  }
  return false;
}

// ---------------------------------------------------------------------------

GcaArchive::GcaArchive() : m_pImpl(new GcaArchiveImpl) {}
GcaArchive::~GcaArchive() = default;

uint64_t GcaArchive::FindEmbeddedArchive(LPCTSTR lpszPath) {
  CArchiveInput input;
  // Returns 0 when the file cannot be opened.
  if (!input.Open(lpszPath)) return 0;
  CFileSource source(input);
  return GcaFindEmbeddedArchive(source);
}

BOOL GcaArchive::IsGcaArchive(LPCTSTR lpszPath) {
  CArchiveInput input;
  if (!input.Open(lpszPath)) return FALSE;
  CFileSource source(input);
  return GcaLooksLikeArchive(source, GcaFindEmbeddedArchive(source));
}

// The SHA-1 digest of the whole file as hex text, read 64 KiB at a time.
BOOL GcaArchive::KeyFileDigest(LPCTSTR lpszPath, CString& strDigest) {
  CArchiveInput input;
  if (!input.Open(lpszPath)) return FALSE;
  GcaSha1 sha;
  std::vector<uint8_t> buffer(65536);
  for (size_t n; (n = input.Read(buffer.data(), buffer.size())) > 0;) sha.Update(buffer.data(), n);
  sha.Final();
  strDigest = sha.HexDigest().c_str();
  return TRUE;
}

// A failed allocation returns FALSE. A decoder made once is kept until FreeBuffers, and while it
// exists the archive stays open between uses.
BOOL GcaArchive::AllocBuffers() {
  try {
    if (!m_pImpl->m_pDecoder) m_pImpl->m_pDecoder.reset(new GcaBlockDecoder);
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
  return TRUE;
}

void GcaArchive::FreeBuffers() {
  // The file is closed before the decoder goes, so the header is parsed again at the next use.
  m_pImpl->Close();
  m_pImpl->m_pDecoder.reset();
}

void GcaArchive::SetArchivePath(LPCTSTR lpszPath) {
  m_pImpl->m_strPath = lpszPath;
  m_pImpl->Close();
}
void GcaArchive::SetOutputFolder(LPCTSTR lpszFolder) { m_pImpl->m_strOutput = lpszFolder; }
void GcaArchive::SetUsePassword(BOOL bUse) { m_pImpl->m_bUsePassword = bUse != FALSE; }
void GcaArchive::SetPassword(const CString& strPassword) {
  m_pImpl->m_strPassword = std::string(strPassword);
  m_pImpl->m_bParsed = false;
}
void GcaArchive::SetBuiltInKeyText(const CString& strKey) {
  m_pImpl->m_strBuiltInKey = std::string(strKey);
  m_pImpl->m_bParsed = false;
}
void GcaArchive::SetStartOffset(uint64_t nOffset) {
  m_pImpl->m_nStart = nOffset;
  m_pImpl->m_bParsed = false;
}
void GcaArchive::SetProgressCallback(ProgressCallback callback) { m_pImpl->m_progress = std::move(callback); }
void GcaArchive::SetNotifyCallback(NotifyCallback callback) { m_pImpl->m_notify = std::move(callback); }

// 1 for a solid archive; 0 for a normal one or for a header that fails to parse.
int GcaArchive::GetArchiveType() { return m_pImpl->Parse() && m_pImpl->m_header.bSolid ? 1 : 0; }
// Both this call and HeaderDamaged give FALSE when the header parses.
BOOL GcaArchive::HeaderNeedsKey() { return !m_pImpl->Parse() && m_pImpl->m_bNeedsKey; }
BOOL GcaArchive::HeaderDamaged() { return !m_pImpl->Parse() && !m_pImpl->m_bNeedsKey; }

int GcaArchive::GetEntryCount() {
  return m_pImpl->Parse() ? static_cast<int>(m_pImpl->m_header.entries.size()) : 0;
}
CString GcaArchive::GetEntryName(int nIndex) {
  const GcaEntryInfo* e = m_pImpl->Entry(nIndex);
  return e ? CString(bfwin::NameFromArchive(e->name, false).c_str()) : CString();
}
ULONGLONG GcaArchive::GetEntryPackedSize(int nIndex) {
  const GcaEntryInfo* e = m_pImpl->Entry(nIndex);
  return e ? e->nPackedSize : 0;
}
ULONGLONG GcaArchive::GetEntrySize(int nIndex) {
  const GcaEntryInfo* e = m_pImpl->Entry(nIndex);
  return e ? e->nSize : 0;
}
DWORD GcaArchive::GetEntryAttributes(int nIndex) {
  const GcaEntryInfo* e = m_pImpl->Entry(nIndex);
  return e ? e->nAttributes : 0;
}
FILETIME GcaArchive::GetEntryTime(int nIndex) {
  const GcaEntryInfo* e = m_pImpl->Entry(nIndex);
  // A bad index gives a zero time.
  FILETIME time = {0, 0};
  if (e) {
    time.dwLowDateTime = static_cast<DWORD>(e->nTime);
    time.dwHighDateTime = static_cast<DWORD>(e->nTime >> 32);
  }
  return time;
}

BOOL GcaArchive::ExtractAll() { return m_pImpl->ExtractAll(); }
BOOL GcaArchive::ExtractOne(int nIndex) { return m_pImpl->ExtractOne(nIndex); }
GcaArchive::ReadResult GcaArchive::ReadEntry(int nIndex, const WriteCallback& write) {
  return m_pImpl->ReadEntry(nIndex, write);
}
BOOL GcaArchive::ExtractToMemory(int nIndex, std::vector<uint8_t>& buffer) {
  return m_pImpl->ExtractToMemory(nIndex, buffer);
}
