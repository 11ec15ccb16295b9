// Where the walker reads an archive from: one volume at a time, at any offset, so that
// it can skip packed data without reading it and go back to an entry's data when a
// password is tried again. Readers hand it the archive file, tests and fuzz targets
// memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace rar {

class CVolume {
public:
  virtual ~CVolume() = default;
  // Bytes placed in pData from nOffset on, at most nBytes; fewer only at the end of the
  // volume or on a read error (the walker tells the two apart by Size()).
  virtual size_t ReadAt(uint64_t nOffset, void* pData, size_t nBytes) = 0;
  virtual uint64_t Size() const = 0;
};

class CMemoryVolume : public CVolume {
public:
  CMemoryVolume(const void* pData, size_t nSize) : m_p(static_cast<const uint8_t*>(pData)), m_nSize(nSize) {}
  size_t ReadAt(uint64_t nOffset, void* pData, size_t nBytes) override {
    if (nOffset >= m_nSize) return 0;
    size_t n = static_cast<size_t>(m_nSize - nOffset) < nBytes ? static_cast<size_t>(m_nSize - nOffset) : nBytes;
    memcpy(pData, m_p + nOffset, n);
    return n;
  }
  uint64_t Size() const override { return m_nSize; }

private:
  const uint8_t* m_p;
  size_t m_nSize;
};

// Why a password is wanted, so the reader can say so in its prompt.
struct PasswordRequest {
  bool bForHeaders = false;      // the archive's headers are encrypted
  std::string strEntryName;      // the entry whose data is encrypted (empty for headers)
};

// What the walker asks of the reader above it. Both may show a dialog: the walker
// calls them only between reads, never from inside a decoder.
class CCallbacks {
public:
  virtual ~CCallbacks() = default;
  // A password for the request: false when the user gave none. The walker asks once
  // each time it needs one; after a wrong one it reports Error::kWrongPassword and asks
  // again only when the caller tries the entry or header again.
  virtual bool GetPassword(const PasswordRequest& request, std::string& strPassword) = 0;
  // The volume of that name (UTF-8, as the previous volume's name with its number
  // moved on), nVolume counting from 0 for the first; nullptr when there is none.
  // No prompt here: the walker may try another naming first.
  virtual std::unique_ptr<CVolume> OpenVolume(const std::string& strName, unsigned nVolume) = 0;
  // No candidate name opened: true to look again (the user put the volume in place),
  // false to give up the walk with Error::kMissingVolume.
  virtual bool AskForVolume(const std::string& strName, unsigned nVolume) { return false; }
};

}  // namespace rar
