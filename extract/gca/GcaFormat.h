// The byte layout of a GCA archive as the reader parses it: where the archive starts
// inside a file, the three head forms (the "GCAX" pointer head, "GCA0"/"GCA1" and
// "GCA3"), the entry records and names. Every count, length and offset read from the
// file is checked against the bytes that are really there before it is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gca/GcaCipher.h"

class GcaBlockDecoder;

// Where the parse reads the archive from: a file, or memory for the fuzz target.
class GcaSource {
public:
  virtual ~GcaSource() = default;
  virtual bool Seek(uint64_t nPos) = 0;
  virtual size_t Read(void* pData, size_t nBytes) = 0;
  virtual uint64_t Length() const = 0;
};

class GcaMemorySource : public GcaSource {
public:
  GcaMemorySource(const uint8_t* pData, size_t nSize) : m_p(pData), m_nSize(nSize) {}
  bool Seek(uint64_t nPos) override;
  size_t Read(void* pData, size_t nBytes) override;
  uint64_t Length() const override { return m_nSize; }

private:
  const uint8_t* m_p;
  size_t m_nSize;
  size_t m_nPos = 0;
};

// The notifications of the parse (the reader's event codes).
enum GcaNotifyCode : uint32_t {
  kGcaNotifyEntryBegins = 0x040A0800u,
  kGcaNotifyEntryWritten = 0x040B0800u,
  kGcaNotifyNeedsPassword = 0x04240400u,
  kGcaNotifySolidIndex = 0x08840400u,
  kGcaNotifyReadFailed = 0x0C180400u,
  kGcaNotifyWriteFailed = 0x0C1C0800u,
  kGcaNotifyHeaderCrc = 0x0C200400u,
  kGcaNotifyEntryCrc = 0x0C200800u,
  kGcaNotifyWrongKey = 0x0C240400u,
  kGcaNotifyFolderFailed = 0x0C280C00u,
  kGcaNotifyUnknownHead = 0x0C800400u,
  kGcaNotifyTooLarge = 0x0C880800u,
  kGcaNotifyExists = 0x100C0800u,
};

struct GcaEntryInfo {
  uint32_t nCrc = 0;
  uint32_t nAttributes = 0;
  uint64_t nTime = 0;  // FILETIME
  uint64_t nSize = 0;
  uint64_t nPackedSize = 0;
  std::string name;  // as stored: CP932 bytes, '\\' between levels
};

struct GcaHeader {
  bool bSolid = false;
  bool bCoded = false;
  bool bChecked = false;
  bool bEnciphered = false;
  bool bDecipherFailed = false;
  bool bCrcFailed = false;
  uint64_t nDataStart = 0;  // from the archive start
  uint64_t nTotal = 0;      // sum of the original sizes
  std::vector<GcaEntryInfo> entries;
};

enum : uint32_t { kGcaFolderAttribute = 0x10 };
// No header is read whole beyond this: an archive claiming more is damaged.
constexpr uint64_t kGcaMaxHeader = 256ull << 20;
// The self-extractor's stub is searched this far.
constexpr uint64_t kGcaSfxSearch = 1048576;

// The answer to a notification: non-zero refuses. No callback answers -1.
using GcaNotify = std::function<int(uint32_t nCode)>;

// The archive start behind a self-extractor's "GCAS" block, 0 when there is none.
uint64_t GcaFindEmbeddedArchive(GcaSource& source);

// Whether the bytes at nStart begin a GCA head at all (before any password is asked).
bool GcaLooksLikeArchive(GcaSource& source, uint64_t nStart);

// Parses the header. strKeyText: the key text in force (GcaKeyText). decoder decodes a
// coded header. FALSE leaves out undefined.
bool GcaParseHeader(GcaSource& source, uint64_t nStart, const std::string& strKeyText, bool bUsePassword,
                    const GcaNotify& notify, GcaBlockDecoder& decoder, GcaHeader& out);

// The key text in force: the password text, or the built-in one when it is empty.
std::string GcaKeyText(const std::string& strPassword, const std::string& strBuiltIn = kGcaDefaultKeyText);
