// Base64 texts: "begin-base64" sections and MIME parts with a file name, decoded
// with the alphabet of RFC 2045; MIME file names are read as MimeNames.h says. An
// attachment part without a usable name is found with an empty name, so that its
// reader can tell it was not written.
//
// A "begin-base64" section whose begin line was damaged is still known by its end:
// a line of four '=' behind lines of Base64 data. Such an end between two headers,
// other than the one the first of them owns, is a file the walk could not find the
// header of, which it tells (kHeaderDamaged).
#pragma once

#include "MimeNames.h"
#include "TextFormat.h"

namespace textfmt {

class CBase64Format : public CTextFormat {
public:
  enum PartKind { kNone = 0, kMimePart = 1, kBeginBase64 = 2 };

  CBase64Format();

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
    m_endCache.Reset();
  }
  const char* FindBeginSection(const char* pFrom);
  const char* FindMimePart(const char* pFrom);
  // The next "====" from pFrom on, whatever line it stands in: the walk counting the
  // files and the one decoding them look for the same ends.
  const char* FindEndMark(const char* pFrom);
  bool ReadBeginSection(const char* p, Header& header) const;
  // The part whose headers include the one at p; *ppBlockEnd (when given) gets where
  // the headers' block ends, even when it is no file part.
  bool ReadMimePart(const char* p, Header& header, const char** ppBlockEnd = nullptr) const;
  bool MultipartBefore(const char* p);
  // Whether the end of a "begin-base64" section lies in [pFrom, pTo).
  bool HasEndIn(const char* pFrom, const char* pTo);
  // Whether the header found at pHeader (the end of the text: none found) comes after
  // an end no part found so far owns; the next search then starts there.
  bool PassesUnfoundSection(const char* pHeader);

  PartKind m_nPartKind = kNone;
  unsigned m_nKindsFound = 0;  // bit 0 "begin-base64", bit 1 MIME
  bool m_bBoundaryExpected = false;  // the part lies in a multipart message
  bool m_bMultipartSeen = false;
  const char* m_pBoundaryScanned = nullptr;
  text::CSearchCache m_beginCache;
  text::CSearchCache m_mimeCache;
  text::CSearchCache m_endCache;
  // Where the ends still to be counted begin: the text's start, or behind what the
  // last part found owns.
  const char* m_pEndsFrom = nullptr;
};

// The value of a character of the RFC 2045 alphabet, or -1.
int Base64Value(unsigned char c);

}  // namespace textfmt
