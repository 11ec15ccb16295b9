// The text decoders' walks over arbitrary texts: the first byte picks Base64/MIME,
// UUE, XXE or BinHex, the rest is the text. Every found file is sized, measured and
// decoded, as the lister and the extraction run them, in two walks that must agree;
// the text goes through the MIME name decoding, the name parameters' reading and the
// classifier's test for a mail part in Base64 as well.
#include <cstdint>
#include <string>

#include "text/Base64Format.h"
#include "text/BinHexFormat.h"
#include "text/UueFormat.h"

namespace {

class CNullSink : public CByteSink {
public:
  size_t Write(const void*, size_t nLength) override {
    m_nBytes += nLength;
    return m_nBytes < (64u << 20) ? nLength : 0;  // a run-length bomb stops like a full disk
  }
  size_t m_nBytes = 0;
};

// What a walk found, in order, to hold a second walk against.
std::string WalkOnce(textfmt::CTextFormat& format) {
  std::string trace;
  for (textfmt::FindResult found; (found = format.FindNext()) == textfmt::kFound || found == textfmt::kHeaderDamaged;) {
    trace += std::to_string(found) + ' ';
    if (found == textfmt::kHeaderDamaged) continue;
    trace += format.Name() + ' ' + std::to_string(format.DecodedSize()) + ' ' + std::to_string(format.DataSpan()) + ' ';
    CNullSink sink;
    const textfmt::DataEnd end = format.Decode(sink);
    trace += std::to_string(end) + ' ' + std::to_string(sink.m_nBytes) + '\n';
    if (end == textfmt::kDataStopped) break;
  }
  return trace;
}

// The walk counting the files and the one decoding them go over the same view: what
// the first learnt about the text must not change what the second finds.
void Walk(textfmt::CTextFormat& format, const char* pBegin, const char* pEnd) {
  format.SetView(pBegin, pEnd);
  const std::string first = WalkOnce(format);
  format.Rewind();
  if (WalkOnce(format) != first) __builtin_trap();
  format.KindsFound();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // A copy of its own, so that reading past the text is caught.
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const char* pBegin = text.data();
  const char* pEnd = pBegin + text.size();
  switch (data[0] % 4) {
    case 0: {
      textfmt::CBase64Format format;
      Walk(format, pBegin, pEnd);
      textfmt::DecodeMimeName(text);
      std::string name;
      textfmt::FileNameParameter(text, &name);
      textfmt::NamedParameter(text, "name", &name);
      textfmt::HasBase64FilePart(pBegin, pEnd);
      break;
    }
    case 1: {
      textfmt::CUueFormat format;
      Walk(format, pBegin, pEnd);
      break;
    }
    case 2: {
      textfmt::CXxeFormat format;
      Walk(format, pBegin, pEnd);
      break;
    }
    default: {
      textfmt::CBinHexFormat format;
      Walk(format, pBegin, pEnd);
      break;
    }
  }
  return 0;
}
