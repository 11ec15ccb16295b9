/*
 * Writes uuencode and xxencode sections through the textenc run, with Begin, Encode and End called
 * in that order for each file. CUuEncoderBase copies the mode and size options, chosen through
 * member pointers, into its codec before each run. Encode keeps a partial 45-byte line in
 * m_pending across calls and writes whole lines straight into the output. End writes the short
 * last line, the zero-length line, "end", and, when that option is set, the byte count.
 */
#include "UueEncoder.h"

#include <afxwin.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "CompressRequest.h"
#include "TextEncodeRun.h"
#include "resource.h"

namespace {

const char kUueAlphabet[] = "`!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_";
const char kXxeAlphabet[] = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

const textenc::RunTexts kUueTexts = {
    ".uue",
    IDS_UUE_WRITER_CAPTION_ALL,
    IDS_UUE_WRITER_CAPTION_EACH_FILE,
    IDS_UUE_WRITER_TOO_LARGE_ALL,
    IDS_UUE_WRITER_TOO_LARGE_EACH_FILE,
    IDS_UUE_WRITER_CREATE_FAILED,
    IDS_UUE_WRITER_CREATE_FAILED,
    IDS_UUE_WRITER_CANNOT_OPEN_ALL,
    IDS_TEXTENC_CANNOT_OPEN_EACH_FILE,
    0,
};

const textenc::RunTexts kXxeTexts = {
    ".xxe",
    IDS_XXE_WRITER_CAPTION_ALL,
    IDS_XXE_WRITER_CAPTION_EACH_FILE,
    IDS_XXE_WRITER_TOO_LARGE_ALL,
    IDS_XXE_WRITER_TOO_LARGE_EACH_FILE,
    IDS_XXE_WRITER_CREATE_FAILED,
    IDS_XXE_WRITER_CREATE_FAILED,
    IDS_TEXTENC_CANNOT_OPEN_ALL,
    IDS_TEXTENC_CANNOT_OPEN_EACH_FILE,
    0,
};

const size_t kLineBytes = 45;

}  // namespace

// A section in one alphabet. A line goes out as soon as its 45 bytes are there;
// the last, shorter line when the file ends, so each length character tells the
// bytes the line really holds.
class CUuSection : public textenc::CSectionCodec {
public:
  explicit CUuSection(const char* lpszAlphabet) : m_alphabet(lpszAlphabet) {}

  int m_bWriteSize = 1;
  short m_nFileMode = 644;

  void Begin(const std::string& strNameBytes, const CString&, ULONGLONG, std::string& out) override {
    char mode[16];
    // The mode is printed in decimal, so the value 644 appears as the digits "644".
    std::snprintf(mode, sizeof mode, "%d", m_nFileMode);
    out += "begin ";
    out += mode;
    out += " " + strNameBytes + "\r\n";
    m_nPending = 0;
    m_nBytes = 0;
  }

  void Encode(const BYTE* pData, size_t nLength, std::string& out) override {
    // The total counts every input byte and feeds the closing "bytes" line.
    m_nBytes += nLength;
    if (m_nPending) {
      // A pending line is filled first. For example, with 40 bytes pending and 10 new ones, 5 are
      // taken to finish the line, and the other 5 go on.
      const size_t nTake = std::min(kLineBytes - m_nPending, nLength);
      std::memcpy(m_pending + m_nPending, pData, nTake);
      m_nPending += nTake;
      pData += nTake;
      nLength -= nTake;
      // All of the input went into the pending line, and that line is still short.
      if (m_nPending < kLineBytes) return;
      PutLine(m_pending, kLineBytes, out);
      m_nPending = 0;
    }
    if (nLength >= kLineBytes) {
      const size_t nLines = nLength / kLineBytes;
      const size_t nOld = out.size();
      // Each line is exactly 63 characters: 1 length character, 60 characters for the 15 groups of
      // 45 bytes, and CR LF. Because the size is exact, no trim follows.
      out.resize(nOld + nLines * (1 + 60 + 2));
      char* p = &out[nOld];
      for (size_t i = 0; i < nLines; ++i, pData += kLineBytes) p = LineText(pData, kLineBytes, p);
      nLength -= nLines * kLineBytes;
    }
    // Either the pending line was just written or it was empty, so the leftover bytes, fewer than
    // 45, start the buffer.
    std::memcpy(m_pending, pData, nLength);
    m_nPending = nLength;
  }

  void End(std::string& out) override {
    if (m_nPending) PutLine(m_pending, m_nPending, out);
    m_nPending = 0;
    // The character for value 0 is the length character of the empty line that ends the data.
    out += m_alphabet[0];
    out += "\r\nend\r\n";
    if (m_bWriteSize) {
      char size[32];
      std::snprintf(size, sizeof size, "%llu bytes\r\n", static_cast<unsigned long long>(m_nBytes));
      out += size;
    }
  }

private:
  char* LineText(const BYTE* pLine, size_t nLength, char* p) const {
    *p++ = m_alphabet[nLength];
    size_t i = 0;
    for (; i + 3 <= nLength; i += 3, p += 4) {
      const unsigned v = unsigned(pLine[i]) << 16 | unsigned(pLine[i + 1]) << 8 | pLine[i + 2];
      p[0] = m_alphabet[v >> 18];
      p[1] = m_alphabet[(v >> 12) & 63];
      p[2] = m_alphabet[(v >> 6) & 63];
      p[3] = m_alphabet[v & 63];
    }
    // With 2 bytes left, the third character takes the low 4 bits of the second byte, shifted.
    // With 1 byte left, that character is the one for 0.
    if (i < nLength) {
      // The group is completed with zero bytes; its characters without input
      // bits are the pad, which is the character of 0 anyway.
      const unsigned v = unsigned(pLine[i]) << 16 | (i + 1 < nLength ? unsigned(pLine[i + 1]) << 8 : 0u);
      p[0] = m_alphabet[v >> 18];
      p[1] = m_alphabet[(v >> 12) & 63];
      p[2] = m_alphabet[(v >> 6) & 63];
      p[3] = m_alphabet[0];
      p += 4;
    }
    *p++ = '\r';
    *p++ = '\n';
    return p;
  }

  void PutLine(const BYTE* pLine, size_t nLength, std::string& out) const {
    // The buffer holds the longest line, 63 characters.
    char text[1 + 60 + 2];
    out.append(text, LineText(pLine, nLength, text) - text);
  }

  const char* m_alphabet;
  BYTE m_pending[kLineBytes];
  size_t m_nPending = 0;
  ULONGLONG m_nBytes = 0;
};

CUuEncoderBase::CUuEncoderBase(const char* lpszAlphabet, const textenc::RunTexts& texts,
                               short TextEncodeOptions::*pModeField, BOOL TextEncodeOptions::*pSizeField)
    : m_pCodec(new CUuSection(lpszAlphabet)), m_texts(texts), m_pModeField(pModeField), m_pSizeField(pSizeField) {}

CUuEncoderBase::~CUuEncoderBase() {}

void CUuEncoderBase::LoadOptions(const TextEncodeOptions& options) {
  // The member pointers choose the uuencode or the xxencode fields of the same options.
  m_nFileMode = options.*m_pModeField;
  m_bWriteSize = options.*m_pSizeField;
  m_pCodec->m_nFileMode = m_nFileMode;
  m_pCodec->m_bWriteSize = m_bWriteSize;
}

int CUuEncoderBase::CompressAll(const CompressRequest& request, CRunContext& context) {
  LoadOptions(request.options.text);
  return textenc::EncodeAll(*m_pCodec, m_texts, request, context);
}

int CUuEncoderBase::CompressEachFile(const CompressRequest& request, CRunContext& context) {
  LoadOptions(request.options.text);
  return textenc::EncodeEachFile(*m_pCodec, m_texts, request, context);
}

CUueEncoder::CUueEncoder()
    : CUuEncoderBase(kUueAlphabet, kUueTexts, &TextEncodeOptions::nUueAttribution, &TextEncodeOptions::bUueSize) {}

CXxeEncoder::CXxeEncoder()
    : CUuEncoderBase(kXxeAlphabet, kXxeTexts, &TextEncodeOptions::nXxeAttribution, &TextEncodeOptions::bXxeSize) {}
