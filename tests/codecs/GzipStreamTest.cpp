// The gzip stream of the readers: every member in turn, whatever the pieces its input
// comes in, each member's CRC-32 and length checked, and what is not a member told
// apart from a member whose check values differ.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "ByteSource.h"
#include "Crc32.h"
#include "DeflateEncoder.h"
#include "EncodeTesting.h"
#include "GzipStream.h"

namespace {

using codectest::StringBuffer;

// Mixes single bytes with a twelve-byte phrase so the encoder meets both literals and repeats:
// when the state's top four bits are below 6, one byte comes from bits 16 to 23, else the whole
// phrase; substr cuts a last phrase to exactly nSize.
std::string Sample(size_t nSize, uint32_t x) {
  std::string s;
  while (s.size() < nSize) {
    x = x * 1103515245u + 12345u;
    s += (x >> 28) < 6 ? std::string(1, static_cast<char>(x >> 16)) : "member data ";
  }
  return s.substr(0, nSize);
}

// Least significant byte first, as the trailer stores its CRC-32 and length: 0x01020304 gives the
// bytes 04 03 02 01.
std::string Put32(uint32_t n) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(n >> (8 * i)));
  return s;
}

std::string Deflated(const std::string& input) {
  CDeflateEncoder encoder;
  StringBuffer buffer(65536);
  EXPECT_EQ(encoder.Begin(6), kEncodeOk);
  EXPECT_EQ(encoder.Write(input.data(), input.size(), buffer), kEncodeOk);
  EXPECT_EQ(encoder.Finish(buffer), kEncodeOk);
  buffer.Flush();
  return buffer.out;
}

// A member with the header given (the fixed ten bytes and the fields its flags name).
std::string Member(const std::string& input, const std::string& header = std::string("\x1F\x8B\x08\0\0\0\0\0\0\x03", 10)) {
  // The trailer is the CRC-32 of the input started from 0, then the input's length keeping only
  // its low 32 bits.
  return header + Deflated(input) + Put32(crc::Crc32(0, input.data(), input.size())) + Put32(uint32_t(input.size()));
}

// Gives at most nPiece bytes a read, so that headers and trailers are cut anywhere.
class PieceSource : public CByteSource {
public:
  PieceSource(std::string s, size_t nPiece) : m_data(std::move(s)), m_nPiece(nPiece) {}
  size_t Read(void* p, size_t n) override {
    // Each read gives the least of what is asked, one piece and what is left, and 0 once every
    // byte has been given.
    n = std::min({n, m_nPiece, m_data.size() - m_nPos});
    memcpy(p, m_data.data() + m_nPos, n);
    m_nPos += n;
    return n;
  }

private:
  std::string m_data;
  size_t m_nPiece;
  size_t m_nPos = 0;
};

TEST(GzipStream, MembersComeOutWholeAndDamageIsToldApartFromCheckValues) {
  const std::string a = Sample(300000, 1), b = Sample(70000, 2);
  const std::string one = Member(a);
  // The trailer's last eight bytes are CRC then length, so size - 8 is the CRC's lowest byte and
  // size - 1 the length's highest; cutTrailer loses three of the length's four bytes, while
  // cutData ends inside the Deflate data.
  std::string badCrc = one, badLength = one, cutData = one.substr(0, one.size() / 2), cutTrailer = one;
  badCrc[badCrc.size() - 8] ^= 0x01;
  badLength[badLength.size() - 1] ^= 0x01;
  cutTrailer.resize(cutTrailer.size() - 3);
  std::string headerFields("\x1F\x8B\x08\x1E\0\0\0\0\0\x03", 10);  // FHCRC, FEXTRA, FNAME, FCOMMENT
  // Extra field: a two-byte length of 3 then its three bytes; the name and the comment each end at
  // their zero byte.
  headerFields += std::string("\x03\0xyz", 5) + std::string("name.txt\0", 9) + std::string("a comment\0", 10);
  const uint32_t nHeaderCrc = crc::Crc32(0, headerFields.data(), headerFields.size());
  // The header check is the low 16 bits of the CRC-32 over every header byte before it, low byte
  // first; badHeaderCrc flips only its lowest bit.
  const std::string goodHeaderCrc = headerFields + std::string(1, char(nHeaderCrc)) + std::string(1, char(nHeaderCrc >> 8));
  const std::string badHeaderCrc = headerFields + std::string(1, char(nHeaderCrc ^ 1)) + std::string(1, char(nHeaderCrc >> 8));
  // Junk or zeros after a whole member end the stream without error, while input with no member at
  // all is damaged; a check-value mismatch still gives the member's data, even for the second
  // member.
  const struct {
    const char* what;
    std::string bytes;
    std::string out;
    CDecodeStream::Status status;
  } cases[] = {
      {"one member", one, a, CDecodeStream::kEnded},
      {"two members", one + Member(b), a + b, CDecodeStream::kEnded},
      {"padding after", one + std::string(5000, '\0'), a, CDecodeStream::kEnded},
      {"junk after", Member(b) + "not a member", b, CDecodeStream::kEnded},
      {"header fields", Member(b, goodHeaderCrc), b, CDecodeStream::kEnded},
      {"CRC differs", badCrc, a, CDecodeStream::kCheckFailed},
      {"length differs", badLength, a, CDecodeStream::kCheckFailed},
      {"second member's CRC differs", Member(b) + badCrc, b + a, CDecodeStream::kCheckFailed},
      {"cut in the data", cutData, a, CDecodeStream::kDamaged},
      {"cut in the trailer", cutTrailer, a, CDecodeStream::kDamaged},
      {"header CRC differs", Member(b, badHeaderCrc), "", CDecodeStream::kDamaged},
      {"unknown flags", Member(b, std::string("\x1F\x8B\x08\x20\0\0\0\0\0\x03", 10)), "", CDecodeStream::kDamaged},
      {"not Deflate", Member(b, std::string("\x1F\x8B\x07\0\0\0\0\0\0\x03", 10)), "", CDecodeStream::kDamaged},
      {"no member", "plain text", "", CDecodeStream::kDamaged},
  };
  for (const auto& c : cases) {
    // One byte at a time cuts every field, 7 cuts the ten-byte header and eight-byte trailer at
    // uneven places, and 1 << 20 hands over each input in one read.
    for (const size_t nPiece : {size_t(1), size_t(7), size_t(1) << 20}) {
      SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(nPiece));
      PieceSource source(c.bytes, nPiece);
      CGzipStream stream(source);
      std::string out;
      unsigned char buffer[10000];
      for (size_t n; (n = stream.Read(buffer, sizeof buffer)) > 0;) out.append(reinterpret_cast<char*>(buffer), n);
      EXPECT_EQ(stream.GetStatus(), c.status);
      // Damage may leave a part decoded before it was found.
      if (c.status != CDecodeStream::kDamaged) {
        // Compared with == so that a mismatch prints only the size, not strings hundreds of
        // kilobytes long.
        EXPECT_TRUE(out == c.out) << out.size();
      } else {
        // Under damage the output must be a prefix of the expected data; an empty expectation
        // allows no output at all.
        EXPECT_TRUE(c.out.compare(0, out.size(), out) == 0) << out.size();
      }
    }
  }
}

}  // namespace
