// What the RAR decoder's tests share: volumes read from the fixtures, callbacks that
// answer from a table, and a sink that keeps a SHA-256 and the first bytes.
#pragma once

#include <nettle/sha2.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "rar/RarArchive.h"

namespace rartest {

inline std::string ReadFile(const std::string& path) {
  std::string s;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return s;
  char buf[65536];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
  fclose(f);
  return s;
}

class CStringVolume : public rar::CVolume {
public:
  explicit CStringVolume(std::string bytes) : m_bytes(std::move(bytes)) {}
  size_t ReadAt(uint64_t nOffset, void* pData, size_t nBytes) override {
    if (nOffset >= m_bytes.size()) return 0;
    size_t n = std::min<size_t>(nBytes, m_bytes.size() - static_cast<size_t>(nOffset));
    memcpy(pData, m_bytes.data() + nOffset, n);
    return n;
  }
  uint64_t Size() const override { return m_bytes.size(); }

private:
  std::string m_bytes;
};

inline bool FileExists(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f) fclose(f);
  return f != nullptr;
}

// Volumes from a folder; passwords from a function of the request, called once per
// request (the count is kept).
class CTestCallbacks : public rar::CCallbacks {
public:
  explicit CTestCallbacks(std::string folder) : m_folder(std::move(folder)) {}
  std::function<bool(const rar::PasswordRequest&, int, std::string&)> m_password;
  int m_nPasswordCalls = 0;
  std::vector<std::string> m_volumesAsked;

  bool GetPassword(const rar::PasswordRequest& request, std::string& strPassword) override {
    ++m_nPasswordCalls;
    return m_password && m_password(request, m_nPasswordCalls, strPassword);
  }
  std::unique_ptr<rar::CVolume> OpenVolume(const std::string& strName, unsigned) override {
    m_volumesAsked.push_back(strName);
    if (!FileExists(strName)) return nullptr;
    return std::make_unique<CStringVolume>(ReadFile(strName));
  }

private:
  std::string m_folder;
};

class CHashSink : public CByteSink {
public:
  CHashSink() { sha256_init(&m_ctx); }
  size_t Write(const void* pData, size_t nBytes) override {
    sha256_update(&m_ctx, nBytes, static_cast<const uint8_t*>(pData));
    if (m_head.size() < 65536) m_head.append(static_cast<const char*>(pData), std::min<size_t>(nBytes, 65536));
    m_nBytes += nBytes;
    return nBytes;
  }
  std::string Sha256Hex() {
    uint8_t d[SHA256_DIGEST_SIZE];
    sha256_digest(&m_ctx, sizeof d, d);
    std::string s;
    char hex[3];
    for (uint8_t b : d) {
      snprintf(hex, sizeof hex, "%02x", b);
      s += hex;
    }
    return s;
  }
  uint64_t m_nBytes = 0;
  std::string m_head;

private:
  sha256_ctx m_ctx;
};

}  // namespace rartest

namespace rar {
// Errors by name in test messages.
inline void PrintTo(Error e, std::ostream* os) { *os << ErrorText(e); }
}  // namespace rar
