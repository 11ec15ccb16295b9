// The walks over inputs of several MiB: headers found wherever the searches' steps
// end, and the watcher told of the input left behind as the decoding goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextDecoderTesting.h"
#include "text/Base64Format.h"
#include "text/UueFormat.h"

namespace {

const size_t kStep = 4 << 20;  // how far the walks search before they tell the watcher

class CPoints : public textfmt::CViewWatcher {
public:
  void Passed(const char* p) override { points.push_back(p); }
  std::vector<const char*> points;
};

// Prose lines up to nAt, where the header starts.
std::string ProseUpTo(size_t nAt) {
  std::string text(nAt, 'x');
  for (size_t i = 79; i < nAt; i += 80) text[i] = '\n';
  text[nAt - 1] = '\n';
  return text;
}

template <class TFormat>
void ExpectFoundAcrossSteps(const std::string& header, const std::string& name) {
  for (size_t nAt : {kStep - 3, kStep, 2 * kStep - 1}) {
    SCOPED_TRACE(nAt);
    const std::string text = ProseUpTo(nAt) + header + std::string(kStep / 2, 'y');
    TFormat format;
    format.SetView(text.data(), text.data() + text.size());
    ASSERT_EQ(format.FindNext(), textfmt::kFound);
    EXPECT_EQ(format.Name(), name);
  }
}

TEST(TextWalkWatcherTest, HeadersAcrossSearchStepsAreFound) {
  ExpectFoundAcrossSteps<textfmt::CUueFormat>("begin 644 u.bin\n`\nend\n", "u.bin");
  ExpectFoundAcrossSteps<textfmt::CBase64Format>("begin-base64 644 b.bin\r\n====\r\n", "b.bin");
  ExpectFoundAcrossSteps<textfmt::CBase64Format>("CONTENT-DISPOSITION: attachment; filename=\"m.bin\"\r\n\r\nYWJj\r\n",
                                                 "m.bin");
}

// A counting walk searches copies of the text that the watcher reads, in pieces of
// 256 KB: it must find the headers the view shows, where the view
// shows them, across the pieces' ends, and go on in the view where a copy falls
// short.
class CCopier : public textfmt::CViewWatcher {
public:
  CCopier(const std::string& text, size_t nShortFrom) : m_text(text), m_nShortFrom(nShortFrom) {}
  void Passed(const char*) override {}
  size_t CopyOut(uint64_t nOffset, char* pBuffer, size_t nLength) override {
    ++copies;
    if (nOffset >= m_nShortFrom) return 0;
    m_text.copy(pBuffer, nLength, nOffset);
    return nLength;
  }
  int copies = 0;

private:
  const std::string& m_text;
  size_t m_nShortFrom;
};

template <class TFormat>
void ExpectCopiesFindWhatTheViewFinds(const std::string& header, const std::string& name) {
  const size_t kPiece = 256 << 10;
  for (size_t nAt : {kPiece - 3, kPiece, 2 * kPiece - 1, kStep + 5}) {
    for (size_t nShortFrom : {std::string::npos, kPiece}) {
      SCOPED_TRACE(testing::Message() << nAt << " " << nShortFrom);
      const std::string text = ProseUpTo(nAt) + header + std::string(kPiece, 'y');
      TFormat inView, byCopy;
      CCopier copier(text, nShortFrom);
      byCopy.SetWatcher(&copier);
      byCopy.SetSearchByCopy(true);
      inView.SetView(text.data(), text.data() + text.size());
      byCopy.SetView(text.data(), text.data() + text.size());
      ASSERT_EQ(inView.FindNext(), textfmt::kFound);
      ASSERT_EQ(byCopy.FindNext(), textfmt::kFound);
      EXPECT_EQ(byCopy.Name(), name);
      EXPECT_EQ(byCopy.Cursor(), inView.Cursor());
      EXPECT_EQ(byCopy.FindNext(), textfmt::kNoMore);
      EXPECT_GT(copier.copies, 0);
    }
  }
}

TEST(TextWalkWatcherTest, SearchesByCopyFindWhatTheViewShows) {
  ExpectCopiesFindWhatTheViewFinds<textfmt::CUueFormat>("begin 644 u.bin\n`\nend\n", "u.bin");
  ExpectCopiesFindWhatTheViewFinds<textfmt::CBase64Format>("begin-base64 644 b.bin\r\n====\r\n", "b.bin");
  ExpectCopiesFindWhatTheViewFinds<textfmt::CBase64Format>(
      "Content-Disposition: attachment; filename=\"m.bin\"\r\n\r\nYWJj\r\n", "m.bin");
}

// The counting walk looks ahead for four kinds of header ("begin-base64", the two
// MIME headers, the "====" end): it reads the text once for all of them, not once for
// each, since a mail larger than memory would come from the disk every time.
class CCountingCopier : public textfmt::CViewWatcher {
public:
  explicit CCountingCopier(const std::string& text) : m_text(text) {}
  void Passed(const char*) override {}
  size_t CopyOut(uint64_t nOffset, char* pBuffer, size_t nLength) override {
    bytes += nLength;
    m_text.copy(pBuffer, nLength, nOffset);
    return nLength;
  }
  uint64_t bytes = 0;

private:
  const std::string& m_text;
};

TEST(TextWalkWatcherTest, CountingAMailReadsItsTextOnce) {
  std::string data(6 << 20, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + (i >> 10));
  const std::string body = texttest::Wrapped(texttest::Base64Of(data));
  const std::string mail =
      "From: a@example.org\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
      "--b1\r\nContent-Type: text/plain\r\n\r\nSee the files.\r\n"
      "--b1\r\nContent-Type: application/octet-stream; name=\"one.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
      body + "\r\n--b1\r\nContent-Disposition: attachment; filename=\"two.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
      body + "\r\n--b1--\r\n";
  CCountingCopier copier(mail);
  textfmt::CBase64Format format;
  format.SetWatcher(&copier);
  format.SetView(mail.data(), mail.data() + mail.size());
  format.SetSearchByCopy(true);
  std::vector<std::string> names;
  while (format.FindNext() == textfmt::kFound) names.push_back(format.Name());
  EXPECT_EQ(names, (std::vector<std::string>{"one.bin", "two.bin"}));
  EXPECT_LE(copier.bytes, mail.size() + (512u << 10));
  // The decoding walk after it finds the same files without reading the text again
  // to look ahead.
  format.SetSearchByCopy(false);
  format.Rewind();
  const uint64_t nCounted = copier.bytes;
  for (const char* name : {"one.bin", "two.bin"}) {
    ASSERT_EQ(format.FindNext(), textfmt::kFound);
    EXPECT_EQ(format.Name(), name);
    texttest::CStringSink sink;
    EXPECT_EQ(format.Decode(sink), textfmt::kDataComplete);
    EXPECT_TRUE(sink.bytes == data);
  }
  EXPECT_EQ(format.FindNext(), textfmt::kNoMore);
  EXPECT_EQ(copier.bytes, nCounted);
}

// More headers than the look-ahead remembers of one kind: the rest are still found,
// by searches of their own, in both walks.
TEST(TextWalkWatcherTest, SectionsBeyondWhatTheLookAheadKeepsAreFound) {
  const int kSections = 20000;
  std::string text;
  for (int i = 0; i < kSections; ++i) text += "begin-base64 644 f" + std::to_string(i) + "\r\nYWJj\r\n====\r\n";
  CCountingCopier copier(text);
  textfmt::CBase64Format format;
  format.SetWatcher(&copier);
  format.SetView(text.data(), text.data() + text.size());
  for (bool bByCopy : {true, false}) {
    SCOPED_TRACE(bByCopy);
    format.SetSearchByCopy(bByCopy);
    format.Rewind();
    int nFound = 0;
    for (textfmt::FindResult found; (found = format.FindNext()) != textfmt::kNoMore; ++nFound) {
      ASSERT_EQ(found, textfmt::kFound) << nFound;
      ASSERT_EQ(format.Name(), "f" + std::to_string(nFound));
      texttest::CStringSink sink;
      ASSERT_EQ(format.Decode(sink), textfmt::kDataComplete) << nFound;
      ASSERT_EQ(sink.bytes, "abc");
    }
    EXPECT_EQ(nFound, kSections);
  }
}

// The search for the other kind of header runs to the end of the text before the
// first file is decoded; the decoding must still tell its progress from there.
TEST(TextWalkWatcherTest, DecodingTellsThePassedInputInOrder) {
  std::string data(10 << 20, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + (i >> 9));
  textfmt::CUueFormat uue;
  textfmt::CXxeFormat xxe;
  textfmt::CBase64Format base64;
  const struct {
    const char* label;
    textfmt::CTextFormat& format;
    std::string text;
  } cases[] = {
      {"uue", uue, texttest::UueText("big", data)},
      {"xxe", xxe, texttest::UueText("big", data, true)},
      {"begin-base64", base64,
       "begin-base64 644 big\r\n" + texttest::Wrapped(texttest::Base64Of(data)) + "\r\n====\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CPoints watcher;
    c.format.SetWatcher(&watcher);
    c.format.SetView(c.text.data(), c.text.data() + c.text.size());
    ASSERT_EQ(c.format.FindNext(), textfmt::kFound);
    EXPECT_EQ(c.format.DecodedSize(), data.size());
    watcher.points.clear();
    texttest::CStringSink sink;
    EXPECT_EQ(c.format.Decode(sink), textfmt::kDataComplete);
    EXPECT_TRUE(sink.bytes == data);
    ASSERT_GE(watcher.points.size(), c.text.size() / kStep - 1);
    for (size_t i = 1; i < watcher.points.size(); ++i) EXPECT_LT(watcher.points[i - 1], watcher.points[i]);
    EXPECT_LE(watcher.points.back(), c.format.Cursor());
  }
}

}  // namespace

// The decoding walk reads the data lines from copies the watcher makes, a stretch at
// a time: lines the careful walk must take (empty ones here) come between them, and
// where the copies fall short the walk goes on in the view.
TEST(TextWalkWatcherTest, UueDecodingReadsCopiesAndTheViewAlike) {
  std::string data(1 << 20, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 13 + (i >> 11));
  for (const char* eol : {"\n", "\r\n"}) {
    std::string text;
    size_t nLine = 0;
    const std::string plain = texttest::UueText("big", data, false, eol);
    for (size_t at = 0; at < plain.size();) {
      const size_t next = plain.find('\n', at) + 1;
      text.append(plain, at, next - at);
      if (++nLine % 997 == 0) text += eol;
      at = next;
    }
    for (size_t nShortFrom : {std::string::npos, size_t{300} << 10}) {
      SCOPED_TRACE(testing::Message() << (eol[0] == '\r' ? "CR LF " : "LF ") << nShortFrom);
      CCopier copier(text, nShortFrom);
      textfmt::CUueFormat uue;
      uue.SetWatcher(&copier);
      uue.SetView(text.data(), text.data() + text.size());
      ASSERT_EQ(uue.FindNext(), textfmt::kFound);
      texttest::CStringSink sink;
      EXPECT_EQ(uue.Decode(sink), textfmt::kDataComplete);
      EXPECT_TRUE(sink.bytes == data);
      textfmt::CUueFormat inView;
      inView.SetView(text.data(), text.data() + text.size());
      ASSERT_EQ(inView.FindNext(), textfmt::kFound);
      texttest::CStringSink viewSink;
      inView.Decode(viewSink);
      EXPECT_EQ(uue.Cursor(), inView.Cursor());
      // A copy is read once and kept across the lines between its stretches.
      EXPECT_LE(copier.copies, static_cast<int>(text.size() >> 18) + 2);
    }
  }
}
