/*
 * Reads RAR archives of both header generations (format 4 and format 5), across volumes, one entry
 * at a time. Open finds the signature, possibly behind a self-extracting stub, and reads the
 * volume's first headers. ReadHeader then walks the headers as Blocks, passing over service and
 * other blocks and following end blocks into the next volume. Extract, Test and Skip work on the
 * entry ReadHeader returned: packed bytes flow from CPackedInput (which calls NextPart for split
 * entries) through a cipher and the unpacker into COutput, and are then checked for size and
 * checksum. nNextHeader, the part fields and bSolidValid are the state these calls share, so they
 * must come in the order Open, ReadHeader, then Extract, Test, Skip or another ReadHeader.
 */
#include "RarArchive.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "win/text.h"

#include "RarCrypto.h"
#include "RarHeaders4.h"
#include "RarOldCiphers.h"
#include "RarHeaders5.h"
#include "RarOutput.h"
#include "RarPackedInput.h"
#include "RarUnpack.h"
#include "RarVolumes.h"

namespace rar {

namespace {

// The six bytes both generations share. FindArchive takes a following 0 as format 4 (a 7-byte
// signature) and a following 1, 0 as format 5 (an 8-byte signature).
const uint8_t kSignature[6] = {'R', 'a', 'r', '!', 0x1A, 0x07};
enum : size_t {
  kMaxSfxSize = 0x200000,  // how far into a file a self-extracting stub may put the archive
  kSignature4Size = 7,
  kSignature5Size = 8,
  // The buffer size CopyStored moves stored entries in.
  kCopyChunk = 0x10000,
};
// DecodeEntry refuses entries whose dictionary is larger than this (1 GB) with
// kDictionaryTooLarge, unless SetMaxDictionary set another limit.
enum : uint64_t { kDefaultMaxDictionary = uint64_t{1} << 30 };

// Rounds up to whole AES blocks for encrypted header lengths: 37 becomes 48, and 48 stays 48.
uint64_t RoundUp16(uint64_t n) { return (n + 15) & ~uint64_t{15}; }

// The ciphers before AES took the password's bytes as typed on the archiver's system:
// code page 932 on the Japanese DOS and Windows this program reads archives of. A
// password that has no such form is taken as it was given.
std::string OldCipherPassword(const std::string& strPasswordUtf8) {
  std::string cp932;
  return bfwin::Utf8ToCp932(strPasswordUtf8, &cp932) ? cp932 : strPasswordUtf8;
}

// One header as the walk meets it, of either generation.
struct Block {
  // kOther is what ReadBlock5 and ReadBlock4 leave for header types the walk only steps over.
  enum Kind { kFile, kService, kMain, kEnd, kOther } nKind = kOther;
  Entry entry;
  // Only ReadBlock4 fills extra4 (the salt among it), and only ReadBlock5 fills crypt5.
  File4Extra extra4;
  Crypt5 crypt5;
  bool bNextVolume = false;
  // nDataPos is where the block's data begins, after the header and any IV, salt or padding;
  // nNextPos is that plus the data size, where the next header starts.
  uint64_t nDataPos = 0;
  uint64_t nNextPos = 0;
};

// Accepts and drops every byte, so Test runs the whole decode and its checks without keeping the
// output.
class CDiscard : public CByteSink {
public:
  size_t Write(const void*, size_t nBytes) override { return nBytes; }
};

}  // namespace

// Impl is also the CPartSource that the packed input asks, through NextPart, for the next part of
// a split entry.
struct CArchive::Impl : CPartSource {
  explicit Impl(CCallbacks& c) : cb(c) {}

  CCallbacks& cb;
  Mode nMode = Mode::kExtract;
  uint64_t nMaxDictionary = kDefaultMaxDictionary;
  ArchiveInfo info;
  std::unique_ptr<CVolume> pVolume;
  std::string strVolumeName;
  unsigned nVolumeIndex = 0;
  // Absolute offset, in the current volume, of the next header to read. Every block that is read
  // or passed moves it to that block's nNextPos.
  uint64_t nNextHeader = 0;
  bool bOpen = false;
  bool bEnded = false;
  bool bMainPending = false;  // RAR 5 with encrypted headers: the main header waits for the password

  // Encrypted headers.
  bool bHeaderPassword = false;
  // Set once any encrypted header has decrypted and parsed. From then on a failing header is
  // reported as damage, not as a wrong password.
  bool bHeaderPasswordProven = false;
  std::string strHeaderPassword;
  Crypt5 headCrypt5;
  // The key derived from the header password and headCrypt5's salt. HeaderKey5Fits recomputes it
  // for each volume that brings its own encryption header.
  Rar5Key headKey5{};
  // Keys per password and salt, so that the same pair is derived only once. Rar3KeyFor keeps at
  // most eight and drops the oldest first.
  struct Rar3Cached {
    std::string strPassword;
    bool bSalt;
    std::array<uint8_t, 8> salt;
    Rar3Key key;
  };
  std::vector<Rar3Cached> rar3Keys;
  // bKey and bCheck say which of key and check have been computed; Rar5PasswordFits and Rar5KeyFor
  // fill them only when first needed.
  struct Rar5Cached {
    std::string strPassword;
    std::array<uint8_t, 16> salt;
    unsigned nLog2;
    bool bKey;
    Rar5Key key;
    bool bCheck;
    std::array<uint8_t, 8> check;
  };
  std::vector<Rar5Cached> rar5Keys;

  // The current entry and the part of it the walk is in.
  bool bHaveEntry = false;
  // True when the current entry has nothing left to decode or pass over. It starts true so that
  // the first ReadHeader skips nothing.
  bool bEntryDone = true;
  Entry entry;
  // The header of the part the walk is in. After NextPart this is the last part read, whose CRC or
  // BLAKE2 value ChecksumMatches compares.
  Entry lastPart;
  File4Extra extra4;
  Crypt5 crypt5;
  // nPartOffset and nPartSize say where the current part's packed bytes lie in the current volume.
  uint64_t nPartOffset = 0;
  uint64_t nPartSize = 0;
  bool bPartSplitAfter = false;
  // Set when NextPart moved to another volume during this entry. Decode then no longer leaves the
  // entry open for a retry, since its earlier parts are behind.
  bool bMovedVolume = false;

  // Decoding.
  std::unique_ptr<CUnpacker> unpacker;
  // False once a compressed entry of the solid stream failed or was skipped undecoded. Later solid
  // entries then fail with kDamagedData.
  bool bSolidValid = true;
  bool bStreamBegun = false;  // a compressed entry came before
  CPackedInput packed;
  COutput out;
  CAesCbc cipher;
  CRar15Cipher cipher15;
  CRar20Cipher cipher20;
  // Every header read lands here and the Parse functions read from it, so a header must be parsed
  // before the next one is read.
  std::vector<uint8_t> hdr;

  // ---- volumes ----

  // The signature's offset and the format behind it, checked by reading the header
  // after it, so a stub that happens to hold the signature's bytes is passed over.
  Error FindArchive(CVolume& v, uint64_t& nPos, int& nFormat) {
    // The scan is capped at the stub limit plus one signature: a 100-byte file is scanned whole, a
    // 10 MB one only in its first 0x200008 bytes.
    size_t nScan = static_cast<size_t>(std::min<uint64_t>(v.Size(), kMaxSfxSize + kSignature5Size));
    // Nearly every volume starts with its signature: the search for one behind a
    // self-extractor is read only when it does not.
    if (nScan >= kSignature5Size) {
      uint8_t start[kSignature5Size];
      if (v.ReadAt(0, start, sizeof start) < sizeof start) return Error::kReadError;
      if (memcmp(start, kSignature, 6) == 0 && (start[6] == 0 || (start[6] == 1 && start[7] == 0))) {
        nPos = 0;
        nFormat = start[6] == 0 ? 4 : 5;
        return Error::kOk;
      }
    }
    auto head = std::make_unique_for_overwrite<uint8_t[]>(nScan);
    size_t nGot = v.ReadAt(0, head.get(), nScan);
    if (nGot < nScan) return Error::kReadError;
    // A file beginning with these four bytes is reported as an unsupported method instead of being
    // searched.
    if (nScan >= 4 && memcmp(head.get(), "RE~^", 4) == 0) return Error::kUnsupportedMethod;
    bool bSeen = false;
    for (size_t i = 0; i + kSignature5Size <= nScan; ++i) {
      // The first-byte test keeps the full comparison off most positions.
      if (head[i] != 'R' || memcmp(&head[i], kSignature, 6) != 0) continue;
      int f = head[i + 6] == 0 ? 4 : (head[i + 6] == 1 && head[i + 7] == 0) ? 5 : 0;
      if (!f) continue;
      bSeen = true;
      uint64_t nAfter = i + (f == 4 ? kSignature4Size : kSignature5Size);
      // A signature at offset 0 is taken even when its header fails; one found further in must be
      // followed by a valid first header, or the search goes on.
      if (!FirstHeaderValid(v, nAfter, f) && i > 0) continue;
      nPos = i;
      nFormat = f;
      return Error::kOk;
    }
    // Only a file of exactly seven bytes gets here: the loop above needs eight, yet a format-4
    // signature fits.
    if (nScan >= kSignature4Size && nScan < kSignature5Size && memcmp(head.get(), kSignature, 6) == 0 && head[6] == 0) {
      nPos = 0;
      nFormat = 4;
      return Error::kOk;
    }
    // kDamagedHeader when a signature was seen but none led to a valid header, kNotRar when there
    // was none at all.
    return bSeen ? Error::kDamagedHeader : Error::kNotRar;
  }

  // Never throws: a parse failure on a candidate only moves the search on.
  bool FirstHeaderValid(CVolume& v, uint64_t nPos, int nFormat) {
    uint8_t base[kBlock4BaseSize];
    if (nFormat == 4) {
      if (v.ReadAt(nPos, base, sizeof base) != sizeof base) return false;
      Block4 b;
      // Format 4: the first block must be a main block whose CRC matches. It is read twice, first
      // its fixed base for the size, then the whole header.
      if (!ParseBlock4Base(base, b) || b.nType != kBlock4Main) return false;
      std::vector<uint8_t> h(b.nHeadSize);
      if (v.ReadAt(nPos, h.data(), h.size()) != h.size()) return false;
      return Block4CrcMatches(h.data(), b);
    }
    uint8_t first[16];
    size_t n = v.ReadAt(nPos, first, sizeof first);
    try {
      size_t nTotal = Header5TotalSize(first, n);
      if (nTotal == 0) return false;
      std::vector<uint8_t> h(nTotal);
      if (v.ReadAt(nPos, h.data(), nTotal) != nTotal) return false;
      Block5 b;
      // Format 5: the first header must be the main header or the encryption header.
      return ParseBlock5(h.data(), nTotal, b) && (b.nType == kHead5Main || b.nType == kHead5Crypt);
    } catch (const Exception&) {
      return false;
    }
  }

  // Reads the volume's first headers: the main header, and for RAR 5 the encryption
  // header before it. Throws on damage.
  void ReadVolumeStart(CVolume& v, uint64_t nSignature, int nFormat, ArchiveInfo& vi, uint64_t& nNext) {
    vi.nFormat = nFormat;
    if (nFormat == 4) {
      uint64_t nPos = nSignature + kSignature4Size;
      uint8_t base[kBlock4BaseSize];
      if (v.ReadAt(nPos, base, sizeof base) != sizeof base) FailHeader();
      Block4 b;
      if (!ParseBlock4Base(base, b) || b.nType != kBlock4Main) FailHeader();
      // The base gives the header size; the whole header is then re-read into hdr and its CRC
      // checked before anything in it is parsed.
      hdr.resize(b.nHeadSize);
      if (v.ReadAt(nPos, hdr.data(), hdr.size()) != hdr.size()) FailHeader();
      if (!Block4CrcMatches(hdr.data(), b)) FailHeader();
      ParseBlock4DataSize(hdr.data(), b);
      ParseMain4(hdr.data(), b, vi);
      // The next header follows this header and any data it carries.
      nNext = nPos + b.nHeadSize + b.nDataSize;
      return;
    }
    uint64_t nPos = nSignature + kSignature5Size;
    Block5 b;
    if (!ReadPlain5(v, nPos, b)) FailHeader();
    nPos += b.nSize + b.nDataSize;
    // Encrypted headers: headCrypt5 keeps this header's salt and check for the key, and nNext
    // points at the encrypted main header.
    if (b.nType == kHead5Crypt) {
      Crypt5 c;
      ParseCrypt5(hdr.data(), b, c);
      vi.bHeadersEncrypted = true;
      if (!c.bSupported) Fail(Error::kUnsupportedEncryption);
      headCrypt5 = c;
      nNext = nPos;
      return;  // the main header is encrypted: read once the password is known
    }
    if (b.nType != kHead5Main) FailHeader();
    ParseMain5(hdr.data(), b, vi);
    nNext = nPos;
  }

  // Returns false only when nothing at all can be read at nPos, as at a volume's end. A short or
  // unparsable header throws instead.
  bool ReadPlain5(CVolume& v, uint64_t nPos, Block5& b) {
    uint8_t first[16];
    size_t n = v.ReadAt(nPos, first, sizeof first);
    if (n == 0) return false;
    size_t nTotal = Header5TotalSize(first, n);
    if (nTotal == 0) FailHeader();
    hdr.resize(nTotal);
    if (v.ReadAt(nPos, hdr.data(), nTotal) != nTotal) FailHeader();
    if (!ParseBlock5(hdr.data(), nTotal, b)) FailHeader();
    return true;
  }

  // A further volume, checked to be one of this set; false to try another name.
  bool AttachVolume(std::unique_ptr<CVolume> v, const std::string& strName) {
    uint64_t nSignature = 0;
    int nFormat = 0;
    // A further volume must have a signature and be of the same generation as the first.
    if (FindArchive(*v, nSignature, nFormat) != Error::kOk || nFormat != info.nFormat) return false;
    ArchiveInfo vi;
    uint64_t nNext = 0;
    try {
      ReadVolumeStart(*v, nSignature, nFormat, vi, nNext);
      if (nFormat == 5 && vi.bHeadersEncrypted) {
        // The volume's headers are under a key of its own salt.
        if (!bHeaderPassword) return false;
        Crypt5 saved = headCrypt5;
        // The header password, already given, must fit this volume's check value; on success
        // headKey5 becomes the key for this volume's salt.
        if (!HeaderKey5Fits()) {
          headCrypt5 = saved;
          return false;
        }
        Block5 b;
        // The first header after the encryption header must be the main header.
        if (!ReadEncrypted5(*v, nNext, b) || b.nType != kHead5Main) return false;
        ParseMain5(hdr.data(), b, vi);
        // Steps over the 16-byte IV, the header padded to AES blocks and its data.
        nNext += 16 + RoundUp16(b.nSize) + b.nDataSize;
        vi.bHeadersEncrypted = true;
      }
    } catch (const Exception&) {
      return false;
    }
    // A format-5 volume that gives a number must be the next one in order: after the first volume
    // (index 0), only number 1 or none is taken.
    if (nFormat == 5 && vi.nVolumeNumber != 0 && vi.nVolumeNumber != nVolumeIndex + 1) return false;
    pVolume = std::move(v);
    strVolumeName = strName;
    ++nVolumeIndex;
    nNextHeader = nNext;
    info.nVolumeNumber = nVolumeIndex;
    return true;
  }

  void OpenNextVolume() {
    // Format 5 always uses the new naming scheme. Each call tries every candidate name, then asks
    // the callbacks.
    std::vector<std::string> names = NextVolumeNames(strVolumeName, info.bNewNaming || info.nFormat == 5);
    for (;;) {
      for (const std::string& name : names) {
        std::unique_ptr<CVolume> v = cb.OpenVolume(name, nVolumeIndex + 1);
        if (v && AttachVolume(std::move(v), name)) return;
      }
      // After each ask every candidate is tried again; only a refusal ends the loop, with
      // kMissingVolume.
      if (!cb.AskForVolume(names[0], nVolumeIndex + 1)) Fail(Error::kMissingVolume);
    }
  }

  // ---- passwords ----

  bool AskPassword(bool bHeaders, std::string& strPassword) {
    PasswordRequest req;
    req.bForHeaders = bHeaders;
    if (!bHeaders) req.strEntryName = entry.strName;
    return cb.GetPassword(req, strPassword);
  }

  // The returned reference points into rar3Keys, and a later call that inserts may move or drop
  // the entry, so it must be used before then.
  const Rar3Key& Rar3KeyFor(const std::string& strPassword, const uint8_t* pSalt) {
    for (const Rar3Cached& c : rar3Keys)
      if (c.strPassword == strPassword && c.bSalt == (pSalt != nullptr) && (!pSalt || memcmp(c.salt.data(), pSalt, 8) == 0))
        return c.key;
    if (rar3Keys.size() >= 8) rar3Keys.erase(rar3Keys.begin());
    Rar3Cached c;
    c.strPassword = strPassword;
    c.bSalt = pSalt != nullptr;
    if (pSalt) memcpy(c.salt.data(), pSalt, 8);
    c.key = DeriveRar3Key(strPassword, pSalt);
    rar3Keys.push_back(c);
    return rar3Keys.back().key;
  }

  // Finds or adds the entry for a password, iteration log2 and 16-byte salt. A new entry has
  // neither key nor check computed yet.
  Rar5Cached& Rar5For(const std::string& strPassword, const Crypt5& c) {
    for (Rar5Cached& k : rar5Keys)
      if (k.strPassword == strPassword && k.nLog2 == c.nLog2Count && memcmp(k.salt.data(), c.salt, 16) == 0) return k;
    if (rar5Keys.size() >= 8) rar5Keys.erase(rar5Keys.begin());
    Rar5Cached k{};
    k.strPassword = strPassword;
    memcpy(k.salt.data(), c.salt, 16);
    k.nLog2 = c.nLog2Count;
    rar5Keys.push_back(k);
    return rar5Keys.back();
  }

  // Whether a password fits a RAR 5 check value; true when there is none to test.
  bool Rar5PasswordFits(const std::string& strPassword, const Crypt5& c) {
    // No check value, or one that fails its own integrity test, cannot rule the password out.
    if (!c.bHasCheck || !Rar5CheckValueIntact(c.check)) return true;
    Rar5Cached& k = Rar5For(strPassword, c);
    if (!k.bCheck) {
      Rar5PasswordCheck(strPassword, c.salt, c.nLog2Count, k.check.data());
      k.bCheck = true;
    }
    return memcmp(k.check.data(), c.check, 8) == 0;
  }

  const Rar5Key& Rar5KeyFor(const std::string& strPassword, const Crypt5& c) {
    Rar5Cached& k = Rar5For(strPassword, c);
    if (!k.bKey) {
      k.key = DeriveRar5Key(strPassword, c.salt, c.nLog2Count);
      k.bKey = true;
    }
    return k.key;
  }

  // On failure headKey5 keeps its previous key.
  bool HeaderKey5Fits() {
    if (!Rar5PasswordFits(strHeaderPassword, headCrypt5)) return false;
    headKey5 = Rar5KeyFor(strHeaderPassword, headCrypt5);
    return true;
  }

  // The headers' password, asked for once and kept for the archive; a wrong one is
  // forgotten so that the next call asks again.
  void EnsureHeaderPassword() {
    if (bHeaderPassword) return;
    std::string s;
    if (!AskPassword(true, s)) Fail(Error::kNoPassword);
    strHeaderPassword = s;
    bHeaderPassword = true;
    // Only format 5 can test the password at once. A wrong format-4 password shows up as a header
    // that fails to decrypt, through FailEncryptedHeader.
    if (info.nFormat == 5 && !HeaderKey5Fits()) {
      ForgetHeaderPassword();
      Fail(Error::kWrongPassword);
    }
  }

  void ForgetHeaderPassword() {
    bHeaderPassword = false;
    strHeaderPassword.clear();
  }

  // A header that fails its check right after a password was given says the password
  // is wrong, when nothing else can tell.
  [[noreturn]] void FailEncryptedHeader(bool bCheckValue) {
    if (!bHeaderPasswordProven && !bCheckValue) {
      ForgetHeaderPassword();
      Fail(Error::kWrongPassword);
    }
    FailHeader();
  }

  // ---- blocks ----

  bool ReadEncrypted5(CVolume& v, uint64_t nPos, Block5& b) {
    // An encrypted header is stored as a 16-byte IV followed by the header, padded to whole AES
    // blocks.
    uint8_t iv[16];
    size_t n = v.ReadAt(nPos, iv, 16);
    if (n == 0) return false;
    if (n < 16) FailHeader();
    uint8_t first[16];
    if (v.ReadAt(nPos + 16, first, 16) != 16) FailHeader();
    CAesCbc aes;
    aes.Init(headKey5.key, 32, iv);
    // The first block alone is decrypted, just to learn the header's length; the cipher is then
    // re-initialised from the IV so the whole header decrypts from its start.
    aes.Decrypt(first, 16);
    bool bCheck = headCrypt5.bHasCheck && Rar5CheckValueIntact(headCrypt5.check);
    size_t nTotal = 0;
    try {
      nTotal = Header5TotalSize(first, 16);
    } catch (const Exception&) {
      FailEncryptedHeader(bCheck);
    }
    if (nTotal == 0) FailEncryptedHeader(bCheck);
    // A 37-byte header means 48 bytes are read and decrypted, and 37 of them are parsed.
    size_t nCipher = static_cast<size_t>(RoundUp16(nTotal));
    hdr.resize(nCipher);
    if (v.ReadAt(nPos + 16, hdr.data(), nCipher) != nCipher) FailHeader();
    aes.Init(headKey5.key, 32, iv);
    aes.Decrypt(hdr.data(), nCipher);
    if (!ParseBlock5(hdr.data(), nTotal, b)) FailEncryptedHeader(bCheck);
    bHeaderPasswordProven = true;
    return true;
  }

  bool ReadBlock5(Block& blk) {
    Block5 b;
    uint64_t nSpan;
    if (info.bHeadersEncrypted) {
      EnsureHeaderPassword();
      if (!ReadEncrypted5(*pVolume, nNextHeader, b)) return false;
      nSpan = 16 + RoundUp16(b.nSize);
    } else {
      if (!ReadPlain5(*pVolume, nNextHeader, b)) return false;
      nSpan = b.nSize;
    }
    blk = Block();
    blk.nDataPos = nNextHeader + nSpan;
    blk.nNextPos = blk.nDataPos + b.nDataSize;
    // A sum that wrapped past 64 bits means the header is damaged.
    if (blk.nNextPos < blk.nDataPos) FailHeader();
    switch (b.nType) {
    case kHead5File:
    case kHead5Service:
      ParseFile5(hdr.data(), b, blk.entry, blk.crypt5);
      blk.nKind = b.nType == kHead5File ? Block::kFile : Block::kService;
      break;
    case kHead5Main:
      ParseMain5(hdr.data(), b, info);
      // The encrypted flag stays set when this main header came through the encrypted chain,
      // whatever ParseMain5 left in it.
      info.bHeadersEncrypted = info.bHeadersEncrypted || bMainPending;
      blk.nKind = Block::kMain;
      break;
    case kHead5End: {
      End5 end;
      ParseEnd5(hdr.data(), b, end);
      blk.bNextVolume = end.bNextVolume;
      blk.nKind = Block::kEnd;
      break;
    }
    default:
      blk.nKind = Block::kOther;
      break;
    }
    return true;
  }

  bool ReadBlock4(Block& blk) {
    uint64_t nPos = nNextHeader;
    Block4 b;
    uint64_t nSpan;
    if (info.bHeadersEncrypted) {
      EnsureHeaderPassword();
      uint8_t salt[8];
      // An encrypted format-4 header is an 8-byte salt followed by the header in AES-128, under a
      // key derived from that salt.
      size_t n = pVolume->ReadAt(nPos, salt, 8);
      if (n == 0) return false;
      if (n < 8) FailHeader();
      const Rar3Key& key = Rar3KeyFor(strHeaderPassword, salt);
      uint8_t first[16];
      if (pVolume->ReadAt(nPos + 8, first, 16) != 16) FailHeader();
      CAesCbc aes;
      aes.Init(key.key, 16, key.iv);
      aes.Decrypt(first, 16);
      if (!ParseBlock4Base(first, b)) FailEncryptedHeader(false);
      size_t nCipher = static_cast<size_t>(RoundUp16(b.nHeadSize));
      hdr.resize(nCipher);
      if (pVolume->ReadAt(nPos + 8, hdr.data(), nCipher) != nCipher) FailHeader();
      aes.Init(key.key, 16, key.iv);
      aes.Decrypt(hdr.data(), nCipher);
      if (!Block4CrcMatches(hdr.data(), b)) FailEncryptedHeader(false);
      bHeaderPasswordProven = true;
      // The span covers the salt and the padded header, so the data begins after the padding.
      nSpan = 8 + nCipher;
    } else {
      uint8_t base[kBlock4BaseSize];
      size_t n = pVolume->ReadAt(nPos, base, sizeof base);
      if (n == 0) return false;
      if (n < sizeof base) FailHeader();
      if (!ParseBlock4Base(base, b)) FailHeader();
      hdr.resize(b.nHeadSize);
      if (pVolume->ReadAt(nPos, hdr.data(), hdr.size()) != hdr.size()) FailHeader();
      // A failed CRC is accepted only for an old sub block whose check covers header and data
      // together, and only within kMaxBlock4Size.
      if (!Block4CrcMatches(hdr.data(), b)) {
        ParseBlock4DataSize(hdr.data(), b);
        if (b.nType != kBlock4OldSub || b.nDataSize > kMaxBlock4Size) FailHeader();
        std::vector<uint8_t> whole(b.nHeadSize + static_cast<size_t>(b.nDataSize));
        if (pVolume->ReadAt(nPos, whole.data(), whole.size()) != whole.size()) FailHeader();
        if (!OldSubBlock4CrcMatches(whole.data(), b)) FailHeader();
      }
      nSpan = b.nHeadSize;
    }
    ParseBlock4DataSize(hdr.data(), b);
    blk = Block();
    blk.nDataPos = nPos + nSpan;
    blk.nNextPos = blk.nDataPos + b.nDataSize;
    if (blk.nNextPos < blk.nDataPos) FailHeader();
    switch (b.nType) {
    case kBlock4File:
    case kBlock4Sub:
      ParseFile4(hdr.data(), b, blk.entry, blk.extra4);
      blk.nKind = b.nType == kBlock4File ? Block::kFile : Block::kService;
      blk.entry.bService = b.nType == kBlock4Sub;
      break;
    case kBlock4End: {
      End4 end;
      ParseEnd4(hdr.data(), b, end);
      blk.bNextVolume = end.bNextVolume;
      blk.nKind = Block::kEnd;
      break;
    }
    case kBlock4Main:
      blk.nKind = Block::kMain;
      break;
    default:
      blk.nKind = Block::kOther;
      break;
    }
    return true;
  }

  bool ReadBlock(Block& blk) { return info.nFormat == 5 ? ReadBlock5(blk) : ReadBlock4(blk); }

  // ---- parts ----

  bool NextPart(const uint32_t* pFinishedCrc, CVolume*& pVol, uint64_t& nOffset, uint64_t& nSize) override {
    // Without a following part there is nothing more to read.
    if (!bPartSplitAfter) return false;
    // A part that goes on in the next volume keeps the CRC-32 of its packed bytes.
    if (pFinishedCrc && lastPart.bHasCrc && *pFinishedCrc != lastPart.nCrc) Fail(Error::kChecksumMismatch);
    OpenNextVolume();
    bMovedVolume = true;
    Block blk;
    for (;;) {
      if (!ReadBlock(blk)) FailHeader();
      if (blk.nKind == Block::kFile) break;
      if (blk.nKind == Block::kEnd) FailHeader();
      nNextHeader = blk.nNextPos;
    }
    // The first file header in the next volume must go on with the same entry.
    if (!blk.entry.bSplitBefore || blk.entry.strName != entry.strName) FailHeader();
    lastPart = blk.entry;
    nPartOffset = blk.nDataPos;
    nPartSize = blk.entry.nPackSize;
    bPartSplitAfter = blk.entry.bSplitAfter;
    nNextHeader = blk.nNextPos;
    pVol = pVolume.get();
    nOffset = nPartOffset;
    nSize = nPartSize;
    return true;
  }

  // Walks through the remaining parts of a split entry so that nNextHeader ends up after its last
  // one.
  void PassParts() {
    CVolume* v;
    uint64_t o, s;
    while (bPartSplitAfter) NextPart(nullptr, v, o, s);
  }

  // ---- the walk ----

  Error Open(std::unique_ptr<CVolume> v, const std::string& strName, Mode mode) {
    if (!v) return Error::kReadError;
    nMode = mode;
    uint64_t nSignature = 0;
    int nFormat = 0;
    Error e = FindArchive(*v, nSignature, nFormat);
    if (e != Error::kOk) return e;
    info = ArchiveInfo();
    try {
      ReadVolumeStart(*v, nSignature, nFormat, info, nNextHeader);
    } catch (const Exception& x) {
      return x.m_error;
    }
    // Where the signature sits, which is the size of any stub before it.
    info.nSfxSize = nSignature;
    bMainPending = nFormat == 5 && info.bHeadersEncrypted;
    pVolume = std::move(v);
    strVolumeName = strName;
    nVolumeIndex = 0;
    bOpen = true;
    // The unpacker is given the dictionary limit in force at this point; DecodeEntry checks
    // entries against the current value.
    unpacker = std::make_unique<CUnpacker>(nMaxDictionary);
    return Error::kOk;
  }

  Error ReadHeader(Entry& e) {
    if (!bOpen) return Error::kReadError;
    // An entry left neither decoded nor skipped is skipped now; in extract mode a solid one is
    // decoded instead, so the stream stays whole.
    if (bHaveEntry && !bEntryDone) {
      Error err = Skip();
      if (err != Error::kOk) return err;
    }
    if (bEnded) return Error::kEndOfArchive;
    try {
      for (;;) {
        Block blk;
        if (!ReadBlock(blk)) {
          // Archives of RAR 2.x and older may end without an end block; a block whose
          // data ran on past the file's end was cut short.
          bEnded = true;
          // A header that claimed data past the file's end puts nNextHeader beyond the size, and
          // the archive is flagged as cut short.
          info.bCutShort = nNextHeader > pVolume->Size();
          return Error::kEndOfArchive;
        }
        // With encrypted format-5 headers, the first decrypted block must be the main header that
        // ReadVolumeStart could not read.
        if (bMainPending) {
          if (blk.nKind != Block::kMain) FailHeader();
          bMainPending = false;
        }
        switch (blk.nKind) {
        case Block::kFile:
          nNextHeader = blk.nNextPos;
          entry = blk.entry;
          lastPart = blk.entry;
          extra4 = blk.extra4;
          crypt5 = blk.crypt5;
          nPartOffset = blk.nDataPos;
          nPartSize = blk.entry.nPackSize;
          bPartSplitAfter = blk.entry.bSplitAfter;
          bMovedVolume = false;
          // RAR 1.5 marks no entry as solid: in a solid archive each compressed entry
          // after the first goes on from the one before.
          if (info.nFormat == 4 && info.bSolid && entry.nUnpVer < 20 && bStreamBegun && InSolidStream(entry))
            entry.bSolid = true;
          // Set after the test above, so the first compressed entry is never marked solid.
          if (InSolidStream(entry)) bStreamBegun = true;
          bHaveEntry = true;
          bEntryDone = false;
          e = entry;
          return Error::kOk;
        case Block::kService:
          // A service block named CMT marks that the archive has a comment.
          if (blk.entry.strName == "CMT") info.bComment = true;
          nNextHeader = blk.nNextPos;
          break;
        case Block::kEnd:
          nNextHeader = blk.nNextPos;
          // AttachVolume points nNextHeader past the new volume's main header, and the walk goes
          // on there.
          if (blk.bNextVolume && info.bVolume) {
            OpenNextVolume();
            break;
          }
          bEnded = true;
          info.bEndBlock = true;
          return Error::kEndOfArchive;
        default:
          nNextHeader = blk.nNextPos;
          break;
        }
      }
    } catch (const Exception& x) {
      return x.m_error;
    }
  }

  // Entries whose data the solid stream runs through: compressed files.
  bool InSolidStream(const Entry& e) const { return !e.bDirectory && e.nMethod != 0x30 && !e.bSplitBefore; }

  Error Decode(CByteSink* pSink) {
    if (!bHaveEntry || bEntryDone) return Error::kEndOfArchive;
    Entry& e = entry;
    Error err = Error::kOk;
    bool bRetry = false;
    try {
      err = DecodeEntry(pSink, bRetry);
    } catch (const Exception& x) {
      err = x.m_error;
    }
    // An error the caller can answer with another password leaves the entry open, unless a volume
    // was already changed or the entry belongs to the solid stream.
    if (err != Error::kOk && bRetry && !bMovedVolume && !(info.bSolid && InSolidStream(e))) return err;
    bEntryDone = true;
    if (InSolidStream(e)) bSolidValid = err == Error::kOk;
    // A missing volume leaves no parts to pass over.
    if (err == Error::kMissingVolume) return err;
    try {
      PassParts();
    } catch (const Exception& x) {
      // The decode's own error comes first; a failure while passing parts is reported only after a
      // clean decode.
      if (err == Error::kOk) err = x.m_error;
    }
    return err;
  }

  Error DecodeEntry(CByteSink* pSink, bool& bRetry) {
    Entry& e = entry;
    if (e.bDirectory) return Error::kOk;
    // RAR 5 links keep their target in the header; the size they give is the linked
    // file's, with no data behind it.
    if (e.nRedirection != Redirection::kNone && !e.bTargetInData && nPartSize == 0 && !bPartSplitAfter)
      return Error::kOk;
    if (e.bSplitBefore) return Error::kMissingVolume;
    bool bStored = e.nMethod == 0x30;
    // The compressed methods run from 0x31 to 0x35; anything above, or an unpack version the
    // unpacker does not know, is unsupported.
    if (!bStored && (e.nMethod > 0x35 || !CUnpacker::Knows(e.nUnpVer))) return Error::kUnsupportedMethod;
    if (!bStored && e.nDictionary > nMaxDictionary) return Error::kDictionaryTooLarge;
    if (!bStored && e.bSolid && !bSolidValid) return Error::kDamagedData;

    CDataCipher* pCipher = nullptr;
    bool bCheckValue = false;
    const uint8_t* pHashKey = nullptr;
    if (e.bEncrypted) {
      bool bRar5 = info.nFormat == 5;
      // RAR 1.3's cipher, of archives before these headers, is not read.
      if (bRar5 ? !crypt5.bSupported : e.nUnpVer < 15) return Error::kUnsupportedEncryption;
      std::string strPassword;
      // With encrypted headers, the header password is used for the data too, without asking.
      if (info.bHeadersEncrypted && bHeaderPassword) {
        strPassword = strHeaderPassword;
      } else if (!AskPassword(false, strPassword)) {
        bRetry = true;
        return Error::kNoPassword;
      }
      if (bRar5) {
        bCheckValue = crypt5.bHasCheck && Rar5CheckValueIntact(crypt5.check);
        if (!Rar5PasswordFits(strPassword, crypt5)) {
          bRetry = true;
          return Error::kWrongPassword;
        }
        const Rar5Key& k = Rar5KeyFor(strPassword, crypt5);
        cipher.Init(k.key, 32, crypt5.iv);
        // With a MAC the stored checksums are keyed: ChecksumMatches passes the computed ones
        // through this hash key before comparing.
        if (crypt5.bUseMac) pHashKey = Rar5For(strPassword, crypt5).key.hashKey;
        pCipher = &cipher;
      } else if (e.nUnpVer < 20) {
        cipher15.Init(OldCipherPassword(strPassword));
        pCipher = &cipher15;
      } else if (e.nUnpVer < 29) {
        cipher20.Init(OldCipherPassword(strPassword));
        pCipher = &cipher20;
      } else {
        // A format-4 entry may come without a salt, and then the key is derived from the password
        // alone.
        const Rar3Key& k = Rar3KeyFor(strPassword, extra4.bHasSalt ? extra4.salt : nullptr);
        cipher.Init(k.key, 16, k.iv);
        pCipher = &cipher;
      }
    }

    // Packed bytes are read from the current part, further parts come through NextPart, and they
    // are decrypted on the way when pCipher is set.
    packed.Begin(pVolume.get(), nPartOffset, nPartSize, this, pCipher);
    bool bBlake2 = e.bHasBlake2;
    out.Begin(pSink, bBlake2, e.nUnpSize, e.bUnpSizeKnown);
    Error err = Error::kOk;
    try {
      // Links and empty files of RAR 5 may come without packed data at all.
      bool bEmpty = e.bUnpSizeKnown && e.nUnpSize == 0 && nPartSize == 0 && !bPartSplitAfter;
      if (bStored) CopyStored();
      else if (!bEmpty) unpacker->Unpack(e, e.bSolid, packed, out);
    } catch (const Exception& x) {
      err = x.m_error;
    }
    if (err == Error::kOk) {
      // A written count that differs from the header's size, or output beyond it, means the data
      // is damaged.
      if ((e.bUnpSizeKnown && out.Written() != e.nUnpSize) || out.Overflowed()) err = Error::kDamagedData;
      else if (!ChecksumMatches(bBlake2, pHashKey)) err = Error::kChecksumMismatch;
    }
    // Without a check value, damage in an encrypted entry is most likely a wrong password.
    if (e.bEncrypted && !bCheckValue && (err == Error::kChecksumMismatch || err == Error::kDamagedData)) {
      bRetry = true;
      err = Error::kWrongPassword;
    }
    return err;
  }

  void CopyStored() {
    std::vector<uint8_t> buf(kCopyChunk);
    for (;;) {
      // Stops at the expected size or when the packed data runs out; a short copy then fails the
      // size test in DecodeEntry.
      uint64_t nWant = std::min<uint64_t>(buf.size(), out.Remaining());
      if (nWant == 0) break;
      size_t n = packed.Read(buf.data(), static_cast<size_t>(nWant));
      if (n == 0) break;
      out.Write(buf.data(), n);
    }
  }

  bool ChecksumMatches(bool bBlake2, const uint8_t* pHashKey) {
    // The last part's header holds the whole entry's checksum.
    if (bBlake2) {
      uint8_t digest[32];
      out.Blake2(digest);
      if (pHashKey) Rar5MacBlake2(digest, pHashKey);
      // An absent BLAKE2 value in the last part's header passes.
      return !lastPart.bHasBlake2 || memcmp(digest, lastPart.blake2, 32) == 0;
    }
    if (!lastPart.bHasCrc) return true;
    uint32_t nCrc = out.Crc();
    if (pHashKey) nCrc = Rar5MacCrc(nCrc, pHashKey);
    return nCrc == lastPart.nCrc;
  }

  Error Skip() {
    if (!bHaveEntry || bEntryDone) return Error::kOk;
    // A solid stream goes through every compressed entry; a later one cannot be
    // decoded unless this one is.
    if (nMode == Mode::kExtract && info.bSolid && InSolidStream(entry) && bSolidValid) {
      Error err = Decode(nullptr);
      // A decode that left the entry open for a retry falls through, so the stream is marked
      // broken and the parts are passed.
      if (err == Error::kOk || bEntryDone) return err;
    }
    if (InSolidStream(entry) && info.bSolid) bSolidValid = false;
    bEntryDone = true;
    try {
      PassParts();
    } catch (const Exception& x) {
      return x.m_error;
    }
    return Error::kOk;
  }
};

// The Impl is owned through m_p and lives as long as the CArchive.
CArchive::CArchive(CCallbacks& callbacks) : m_p(new Impl(callbacks)) {}
CArchive::~CArchive() = default;

void CArchive::SetMaxDictionary(uint64_t nBytes) { m_p->nMaxDictionary = nBytes; }

Error CArchive::Open(std::unique_ptr<CVolume> pVolume, const std::string& strName, Mode nMode) {
  return m_p->Open(std::move(pVolume), strName, nMode);
}

const ArchiveInfo& CArchive::Info() const { return m_p->info; }

Error CArchive::ReadHeader(Entry& entry) { return m_p->ReadHeader(entry); }

Error CArchive::Extract(CByteSink& sink) { return m_p->Decode(&sink); }

// Test decodes and checks the entry exactly as Extract does, but sends the bytes to a sink that
// drops them.
Error CArchive::Test() {
  CDiscard discard;
  return m_p->Decode(&discard);
}

Error CArchive::Skip() { return m_p->Skip(); }

}  // namespace rar
