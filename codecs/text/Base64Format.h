// Base64 texts: "begin-base64" sections and MIME parts with a file name, decoded
// with the alphabet of RFC 2045; file names in MIME headers may be ISO-2022-JP
// encoded words (RFC 2047).
#pragma once

#include "TextFormat.h"

namespace textfmt {

class CBase64Format : public CTextFormat {
public:
  enum PartKind { kNone = 0, kMimePart = 1, kBeginBase64 = 2 };

  FindResult FindNext() override;
  DataEnd Decode(CByteSink& sink) override;
  uint64_t DecodedSize() override;
  uint64_t DataSpan() override;
  std::string KindsFound() const override;
  PartKind Kind() const { return m_nPartKind; }

private:
  struct Header {
    const char* pStart = nullptr;  // where the header begins
    const char* pData = nullptr;
    std::string strName;
  };

  void OnRewind() override;
  void OnNewView() override {
    m_beginCache.Reset();
    m_mimeCache.Reset();
  }
  const char* FindBeginSection(const char* pFrom);
  const char* FindMimePart(const char* pFrom);
  bool ReadBeginSection(const char* p, Header& header) const;
  bool ReadMimePart(const char* p, Header& header) const;
  bool MultipartBefore(const char* p);

  PartKind m_nPartKind = kNone;
  unsigned m_nKindsFound = 0;  // bit 0 "begin-base64", bit 1 MIME
  bool m_bBoundaryExpected = false;  // the part lies in a multipart message
  bool m_bMultipartSeen = false;
  const char* m_pBoundaryScanned = nullptr;
  text::CSearchCache m_beginCache;
  text::CSearchCache m_mimeCache;
};

// The value of a character of the RFC 2045 alphabet, or -1.
int Base64Value(unsigned char c);

// A file name from a MIME header, its ISO-2022-JP encoded words decoded, as UTF-8.
std::string DecodeMimeName(const std::string& strRaw);
// ISO-2022-JP bytes as Shift-JIS (code page 932).
std::string JisToSjis(const std::string& strJis);

}  // namespace textfmt
