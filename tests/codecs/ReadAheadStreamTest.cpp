// The read-ahead over a decoded stream: the reader gets the inner stream's bytes in
// order whatever its read lengths, then the inner stream's own end, and the input
// position that goes with what it read.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "ReadAheadStream.h"

namespace {

// Gives its bytes in pieces of an odd length, then ends as it is told.
class PieceStream : public CDecodeStream {
public:
  PieceStream(std::string data, Status end) : m_data(std::move(data)), m_end(end) {}
  size_t Read(unsigned char* pBuffer, size_t nLength) override {
    const size_t n = std::min({nLength, size_t(77777), m_data.size() - m_nPos});
    if (n == 0) {
      m_nStatus = m_end;
      return 0;
    }
    memcpy(pBuffer, m_data.data() + m_nPos, n);
    m_nPos += n;
    return n;
  }
  size_t m_nPos = 0;

private:
  std::string m_data;
  Status m_end;
};

std::string Data(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 131 + i / 997);
  return s;
}

TEST(ReadAheadStream, GivesTheInnerBytesInOrderThenItsEnd) {
  const std::string data = Data(3000000);
  for (const CDecodeStream::Status end : {CDecodeStream::kEnded, CDecodeStream::kDamaged, CDecodeStream::kCheckFailed}) {
    for (const size_t nAsk : {size_t(1), size_t(512), size_t(100000), size_t(4) << 20}) {
      SCOPED_TRACE(std::to_string(end) + " " + std::to_string(nAsk));
      auto* pInner = new PieceStream(data, end);
      CReadAheadStream stream(std::unique_ptr<CDecodeStream>(pInner), [pInner] { return pInner->m_nPos; });
      std::string out;
      std::unique_ptr<unsigned char[]> buffer(new unsigned char[nAsk]);
      for (size_t n; (n = stream.Read(buffer.get(), nAsk)) > 0;) {
        out.append(reinterpret_cast<char*>(buffer.get()), n);
        EXPECT_GE(stream.GetInputPosition(), out.size());
      }
      EXPECT_TRUE(out == data);
      EXPECT_EQ(stream.GetStatus(), end);
      EXPECT_EQ(stream.GetInputPosition(), data.size());
      EXPECT_EQ(stream.Read(buffer.get(), nAsk), 0u);
    }
  }
}

TEST(ReadAheadStream, EndsWhileItsThreadIsAheadOrWaiting) {
  // A run that stops early drops the stream with pieces still decoded ahead.
  for (const size_t nRead : {size_t(0), size_t(1000), size_t(2) << 20}) {
    auto* pInner = new PieceStream(Data(8 << 20), CDecodeStream::kEnded);
    CReadAheadStream stream(std::unique_ptr<CDecodeStream>(pInner), [pInner] { return pInner->m_nPos; });
    std::string buffer(nRead, '\0');
    if (nRead) { EXPECT_EQ(stream.Read(reinterpret_cast<unsigned char*>(&buffer[0]), nRead), nRead); }
  }
}

}  // namespace
