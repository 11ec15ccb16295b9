/*
 * Parses the head and entry table of a GCA archive from a GcaSource, and finds where an archive
 * starts behind a self-extractor stub. GcaParseHeader reads the 16-byte head, follows a pointer
 * head if there is one, then either hands a version-3 head to ParseGca3 or reads an older body
 * itself. It deciphers, checks and decodes the table as the flags ask, and ParseTable fills
 * GcaHeader. Each failed check is put to the notify callback, and only an answer of 0 lets parsing
 * go on.
 */
#include "GcaFormat.h"

#include <cstring>
#include <memory>

#include "gca/GcaBlockDecoder.h"
#include "Crc32.h"
#include "gca/GcaCipher.h"
#include "gca/GcaError.h"

namespace {

// Little-endian: the byte at p[0] is the lowest.
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
// The low word comes first.
uint64_t U64(const uint8_t* p) { return U32(p) | static_cast<uint64_t>(U32(p + 4)) << 32; }

const uint32_t kTagPointer = 0x58414347u;  // "GCAX"
const uint32_t kTagSfx = 0x53414347u;      // "GCAS"

bool ReadAt(GcaSource& source, uint64_t nPos, void* pData, size_t nBytes) {
  return source.Seek(nPos) && source.Read(pData, nBytes) == nBytes;
}

// With no callback the answer is -1, which every caller treats as a refusal.
int Ask(const GcaNotify& notify, uint32_t nCode) { return notify ? notify(nCode) : -1; }

// The records and names, from a table of exactly nBytes.
bool ParseTable(const uint8_t* p, size_t nBytes, uint32_t nCount, bool bGca3, GcaHeader& out) {
  // Every record takes 32 bytes, so the table must hold all of them before any name is read.
  if (static_cast<uint64_t>(nCount) * 32 > nBytes) return false;
  out.entries.assign(nCount, GcaEntryInfo());
  for (uint32_t i = 0; i < nCount; ++i) {
    const uint8_t* r = p + 32 * static_cast<size_t>(i);
    GcaEntryInfo& e = out.entries[i];
    if (bGca3) {
      e.nCrc = U32(r);
      e.nAttributes = U32(r + 4);
      e.nTime = U64(r + 8);
      e.nSize = U64(r + 16);
      e.nPackedSize = U64(r + 24);
    } else {
      // The older records carry flags, and any record setting a bit sets that bit for the whole
      // header.
      const uint32_t nFlags = U32(r);
      if (nFlags & 1) out.bCoded = true;
      if (nFlags & 2) out.bChecked = true;
      if (nFlags & 4) out.bEnciphered = true;
      e.nCrc = U32(r + 4);
      e.nPackedSize = U32(r + 12);
      e.nSize = U32(r + 16);
      e.nAttributes = U32(r + 20);
      e.nTime = U64(r + 24);
    }
  }
  size_t at = 32 * static_cast<size_t>(nCount);
  out.nTotal = 0;
  for (uint32_t i = 0; i < nCount; ++i) {
    size_t nLength;
    // GCA0/GCA1 tell a one-byte length by a name byte that is not a control byte.
    if (!bGca3 && at + 1 < nBytes && p[at + 1] >= 0x20) {
      nLength = p[at];
      at += 1;
    } else {
      if (at + 2 > nBytes) return false;
      nLength = p[at] | static_cast<size_t>(p[at + 1]) << 8;
      at += 2;
    }
    if (nLength > nBytes - at) return false;
    out.entries[i].name.assign(reinterpret_cast<const char*>(p + at), nLength);
    at += nLength;
    const uint64_t nSize = out.entries[i].nSize;
    // The running sum of the unpacked sizes must not wrap around.
    if (out.nTotal + nSize < out.nTotal) return false;
    out.nTotal += nSize;
  }
  return true;
}

// A coded table: u32 D, then blocks that decode to D bytes, all inside the body. The
// table grows with what the blocks give, never ahead of them to what D claims: a few
// bytes may claim the largest header.
bool DecodeTable(const uint8_t* pBody, size_t nBody, size_t nSkip, GcaBlockDecoder& decoder, std::vector<uint8_t>& table) {
  // nSkip covers the u32 D and anything after it before the blocks, so the body must hold at least
  // that many bytes.
  if (nBody < nSkip) return false;
  const uint32_t nDecoded = U32(pBody);
  // A table is never larger than its header may be.
  if (nDecoded > kGcaMaxHeader) return false;
  table.clear();
  GcaMemoryBlockInput in(pBody + nSkip, nBody - nSkip);
  while (table.size() < nDecoded) {
    const uint32_t n = decoder.DecodeBlock(in);
    // A block that gives nothing, or more than is still missing, ends the decode as damaged
    // instead of looping or overrunning D.
    if (n == 0 || n > nDecoded - table.size()) GcaThrowDamaged();
    table.insert(table.end(), decoder.Data(), decoder.Data() + n);
  }
  return true;
}

bool ParseGca3(GcaSource& source, uint64_t nStart, uint64_t nAt, const std::string& strKey, bool bUsePassword,
               const GcaNotify& notify, GcaBlockDecoder& decoder, GcaHeader& out) {
  uint8_t head[32];
  if (!ReadAt(source, nAt, head, 32)) return false;
  const uint32_t nFlags = U32(head + 4);
  out.bSolid = (nFlags & 0x100) != 0;
  out.bCoded = (nFlags & 0x10) != 0;
  out.bEnciphered = (nFlags & 0x20) != 0;
  out.bChecked = true;
  out.nDataStart = 16;
  const uint64_t nSize = U64(head + 8);
  // The head is 32 bytes, and nAt is checked against the length before the subtraction so that the
  // subtraction cannot wrap.
  if (nSize < 32 || nSize > kGcaMaxHeader || nAt > source.Length() || nSize > source.Length() - nAt) return false;
  std::vector<uint8_t> header(static_cast<size_t>(nSize));
  // The whole header is read again from nAt, head included, because the CRC and the table offsets
  // count from its first byte.
  if (!ReadAt(source, nAt, header.data(), header.size())) return false;
  if (nFlags & 2) {
    if (!bUsePassword) {
      out.bDecipherFailed = true;
      if (Ask(notify, kGcaNotifyNeedsPassword) != 0) return false;
    }
    GcaCipher cipher;
    cipher.SetKeyText(strKey + kGcaHeaderKeyWord);
    // The first 16 bytes stay plain; after deciphering, the u32 at 16 must be zero, which tells
    // whether the key was right.
    cipher.Crypt(header.data() + 16, header.size() - 16);
    if (U32(header.data() + 16) != 0) {
      out.bDecipherFailed = true;
      if (Ask(notify, kGcaNotifyWrongKey) != 0) return false;
    }
  }
  const uint32_t nCrc = U32(header.data() + 20);
  // The stored CRC is zeroed in place before the CRC is taken, so the check covers the header with
  // that field as zero.
  memset(header.data() + 20, 0, 4);
  if (crc::Crc32(0, header.data(), header.size()) != nCrc) {
    out.bCrcFailed = true;
    if (Ask(notify, kGcaNotifyHeaderCrc) != 0) return false;
  }
  const uint32_t nCount = U32(header.data() + 24);
  if (nFlags & 1) {
    std::vector<uint8_t> table;
    // Here the u32 D is followed by 4 more bytes before the blocks start, so 8 are skipped.
    if (!DecodeTable(header.data() + 32, header.size() - 32, 8, decoder, table)) return false;
    return ParseTable(table.data(), table.size(), nCount, true, out);
  }
  (void)nStart;
  return ParseTable(header.data() + 32, header.size() - 32, nCount, true, out);
}

}  // namespace

bool GcaMemorySource::Seek(uint64_t nPos) {
  // Seeking to the very end is allowed; a Read there gives 0 bytes.
  if (nPos > m_nSize) return false;
  m_nPos = static_cast<size_t>(nPos);
  return true;
}

size_t GcaMemorySource::Read(void* pData, size_t nBytes) {
  // The read is cut to what remains past the position.
  const size_t n = nBytes < m_nSize - m_nPos ? nBytes : m_nSize - m_nPos;
  memcpy(pData, m_p + m_nPos, n);
  m_nPos += n;
  return n;
}

std::string GcaKeyText(const std::string& strPassword, const std::string& strBuiltIn) {
  // An empty password falls back to the built-in key text.
  return strPassword.empty() ? strBuiltIn : strPassword;
}

uint64_t GcaFindEmbeddedArchive(GcaSource& source) {
  const uint64_t nLength = source.Length();
  const size_t nWindow = static_cast<size_t>(nLength < kGcaSfxSearch ? nLength : kGcaSfxSearch);
  if (nWindow < 4) return 0;
  std::vector<uint8_t> window(nWindow);
  if (!ReadAt(source, 0, window.data(), nWindow)) return 0;
  std::vector<uint8_t> block;
  // i + 7 < nWindow keeps the tag and its block length inside the window.
  for (size_t i = 0; i + 7 < nWindow; ++i) {
    if (U32(window.data() + i) != kTagSfx) continue;
    const uint32_t nBlock = U32(window.data() + i + 4);
    // Each candidate reads a block no larger than the searched window, so a file
    // full of "GCAS" costs a bounded amount per offset, not the file each time.
    if (nBlock <= 12 || nBlock > kGcaSfxSearch || nBlock >= nLength - i) continue;
    block.resize(nBlock);
    if (i + nBlock <= nWindow)
      memcpy(block.data(), window.data() + i, nBlock);
    else if (!ReadAt(source, i, block.data(), nBlock))
      continue;
    // With the tag at 100 and nBlock 64, the CRC of bytes 100 to 159 must equal the u32 at 160,
    // and the archive starts at 164.
    if (crc::Crc32(0, block.data(), nBlock - 4) == U32(block.data() + nBlock - 4)) return i + nBlock;
  }
  return 0;
}

bool GcaLooksLikeArchive(GcaSource& source, uint64_t nStart) {
  uint8_t head[4];
  // Only the first 3 bytes are compared; the version byte is not checked here.
  return ReadAt(source, nStart, head, 4) && memcmp(head, "GCA", 3) == 0;
}

bool GcaParseHeader(GcaSource& source, uint64_t nStart, const std::string& strKeyText, bool bUsePassword,
                    const GcaNotify& notify, GcaBlockDecoder& decoder, GcaHeader& out) {
  // Resetting out first keeps the flags of an earlier parse from carrying into this one.
  out = GcaHeader();
  try {
    uint8_t head[16];
    if (!ReadAt(source, nStart, head, 16) || memcmp(head, "GCA", 3) != 0) return false;
    uint64_t nAt = nStart;
    bool bPointer = false;
    if (U32(head) == kTagPointer) {
      // A pointer head with a nonzero second word fails whatever the callback answers.
      if (U32(head + 4) != 0) {
        Ask(notify, kGcaNotifyUnknownHead);
        return false;
      }
      const uint64_t nOffset = U64(head + 8);
      // The offset counts from nStart and must stay inside the file.
      if (nOffset > source.Length() - nStart) return false;
      nAt = nStart + nOffset;
      out.nDataStart = 16;
      bPointer = true;
      if (!ReadAt(source, nAt, head, 16) || memcmp(head, "GCA", 3) != 0) return false;
    }
    if (head[3] == '3') {
      if (!ParseGca3(source, nStart, nAt, strKeyText, bUsePassword, notify, decoder, out)) return false;
      return true;
    }
    if (head[3] == '1') {
      out.bSolid = true;
    } else if (head[3] != '0') {
      if (Ask(notify, kGcaNotifyUnknownHead) != 0) return false;
    }
    const uint32_t nFlags = U32(head + 4);
    const uint32_t nCount = U32(head + 8);
    const uint32_t nSize = U32(head + 12);
    // Without a pointer head, the entry data follows the header, so it starts at the header's
    // size.
    if (!bPointer) out.nDataStart = nSize;
    // A body holds at least its trailer.
    if (nSize < 24 || nSize > kGcaMaxHeader || nAt > source.Length() || nSize > source.Length() - nAt) return false;
    std::vector<uint8_t> body(nSize - 16);
    // This read goes on from just past the 16 head bytes that ReadAt left the source at.
    if (source.Read(body.data(), body.size()) != body.size()) return false;
    const size_t w = body.size();
    if (nFlags & 4) {
      if (!bUsePassword) {
        out.bDecipherFailed = true;
        if (Ask(notify, kGcaNotifyNeedsPassword) != 0) return false;
      }
      GcaCipher cipher;
      cipher.SetKeyText(strKeyText + kGcaHeaderKeyWord);
      cipher.Crypt(body.data(), w);
      // The trailer's first u32 deciphers to zero only under the right key.
      if (U32(body.data() + w - 8) != 0) {
        out.bDecipherFailed = true;
        if (Ask(notify, kGcaNotifyWrongKey) != 0) return false;
      }
    }
    if (nFlags & 2) {
      // The CRC runs over the head and the body, up to the stored CRC in the last 4 bytes.
      const uint32_t nCrc = crc::Crc32(crc::Crc32(0, head, 16), body.data(), w - 4);
      if (nCrc != U32(body.data() + w - 4)) {
        out.bCrcFailed = true;
        if (Ask(notify, kGcaNotifyHeaderCrc) != 0) return false;
      }
    }
    if (nFlags & 1) {
      std::vector<uint8_t> table;
      // The trailer is left out of the coded table, and the 4 bytes of D are skipped.
      if (!DecodeTable(body.data(), w - 8, 4, decoder, table)) return false;
      return ParseTable(table.data(), table.size(), nCount, false, out);
    }
    return ParseTable(body.data(), w - 8, nCount, false, out);
  } catch (const TevException&) {
    return false;
  }
}
