// What uuencode, mpack, uuenview and binhex write comes out of our text decoders with
// the same names and bytes as the files they were given.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "JobStart.h"
#include "AppSettings.h"
#include "ArchiveJob.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "text/UnBase64.h"
#include "text/UnBinHex.h"
#include "text/UnUue.h"

namespace fs = std::filesystem;
using bftest::Quote;
using bftest::RunQuiet;

namespace {

std::string Replaced(std::string text, const std::string& what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// The files every tool encodes: incompressible bytes with every byte value, text with
// CR LF line ends under a name with a blank, and a Japanese name.
std::map<std::string, std::string> SourceFiles() {
  std::string noise;
  for (int i = 0; i < 150000; ++i) noise += static_cast<char>((i * 2654435761u) >> 24);
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i) + "\r\n";
  return {{"data.bin", noise}, {"text file.txt", text}, {"日本語.txt", "にほんご\n"}};
}

enum Kind { kBase64, kUue, kXxe, kBinHex };

struct PeerCase {
  const char* tool;
  const char* label;
  Kind kind;
  const char* command;  // %F: one file, %O: its text; or %ALL: every file at once
};

// The context of the last run: its error log.
CRunContext& LastRun() {
  static CRunContext context;
  return context;
}

template <class TReader>
CString Extract(bftest::JobSettings& settings, const std::string& name) {
  LastRun().Reset();
  TReader reader;
  reader.ExtractAll(bftest::WholeRequestFor(settings, name.c_str()), LastRun());
  return reader.GetResultFolder();
}

void ExtractText(Kind kind, bftest::JobSettings& settings, const std::string& name) {
  switch (kind) {
    case kBase64: Extract<CUnBase64>(settings, name); break;
    case kUue: Extract<CUnUue>(settings, name); break;
    case kXxe: Extract<CUnXxe>(settings, name); break;
    case kBinHex: Extract<CUnBinHex>(settings, name); break;
  }
}

class TextDecoderPeerTest : public ::testing::TestWithParam<PeerCase> {};

TEST_P(TextDecoderPeerTest, DecodesByteForByteWithNamesIntact) {
  const PeerCase& c = GetParam();
  ASSERT_TRUE(bftest::NeedTool(c.tool));
  bftest::TempDir dir;
  const std::string src = dir.PosixPath("src");
  const auto files = SourceFiles();
  for (const auto& [name, bytes] : files) bftest::WriteFileBytes(src + "/" + name, bytes);
  fs::create_directories(dir.PosixPath("texts"));
  fs::create_directories(dir.PosixPath("out"));

  // One text holding every file, as a mail folder or a post would.
  const std::string text = dir.PosixPath("texts/peer.txt");
  std::string command = c.command;
  if (command.find("%ALL") != std::string::npos) {
    std::string all;
    for (const auto& entry : files) all += " " + Quote(entry.first);
    command = Replaced(Replaced(command, "%ALL", all), "%O", Quote(text));
    ASSERT_EQ(RunQuiet("cd " + Quote(src) + " && " + command), 0) << command;
  } else {
    int n = 0;
    for (const auto& entry : files) {
      const std::string piece = dir.PosixPath("piece" + std::to_string(n++));
      const std::string one = Replaced(Replaced(command, "%F", Quote(entry.first)), "%O", Quote(piece));
      ASSERT_EQ(RunQuiet("cd " + Quote(src) + " && " + one + " && cat " + Quote(piece) + " >> " + Quote(text)), 0)
          << one;
    }
  }

  bftest::JobSettings settings;
  settings.m_strSettingSelectedFolder = (bftest::WinPathOf(dir.PosixPath("texts")) + "\\").c_str();
  settings.output.strFolder = (bftest::WinPathOf(dir.PosixPath("out")) + "\\").c_str();
  ExtractText(c.kind, settings, "peer.txt");

  EXPECT_EQ(std::string(LastRun().log.GetText()), "");
  size_t found = 0;
  for (const auto& e : fs::directory_iterator(dir.PosixPath("out/peer"))) {
    const std::string name = e.path().filename().string();
    const auto it = files.find(name);
    if (it == files.end()) {
      ADD_FAILURE() << "unexpected " << name;
      continue;
    }
    ++found;
    EXPECT_TRUE(bftest::ReadFileBytes(e.path().string()) == it->second) << name << " differs";
  }
  EXPECT_EQ(found, files.size());
}

INSTANTIATE_TEST_SUITE_P(
    Peers, TextDecoderPeerTest,
    ::testing::Values(PeerCase{"uuencode", "Uuencode", kUue, "uuencode %F %F > %O"},
                      PeerCase{"uuencode", "UuencodeBase64", kBase64, "uuencode -m %F %F > %O"},
                      PeerCase{"mpack", "Mpack", kBase64, "mpack -s subject -o %O %F"},
                      PeerCase{"uuenview", "UuenviewUue", kUue, "uuenview -u %F > %O"},
                      PeerCase{"uuenview", "UuenviewXxe", kXxe, "uuenview -x %F > %O"},
                      // One multipart message with every file attached.
                      PeerCase{"uuenview", "UuenviewMimeMultipart", kBase64,
                               "printf 'Subject: files\\n\\nHere they are.\\n' | uuenview -b -a %ALL > %O"},
                      PeerCase{"binhex", "Binhex", kBinHex, "binhex -d %F > %O"},
                      PeerCase{"binhex", "BinhexAllAtOnce", kBinHex, "binhex -d %ALL > %O"}),
    [](const ::testing::TestParamInfo<PeerCase>& info) { return std::string(info.param.label); });

// Python's email package names attachments as RFC 2231 has it (a long name going on
// over several parameters), and its Header class as RFC 2047 encoded words in
// ISO-8859-1 and UTF-8; mpack writes names in UTF-8 as they are. Every file comes
// out under its name.
TEST(TextDecoderPeer, MailFromPythonAndMpackKeepsEveryName) {
  ASSERT_TRUE(bftest::NeedTool("python3"));
  ASSERT_TRUE(bftest::NeedTool("mpack"));
  bftest::TempDir dir;
  fs::create_directories(dir.PosixPath("texts"));
  bftest::WriteFileBytes(dir.PosixPath("make.py"), R"(import sys
from email.message import EmailMessage
from email.mime.multipart import MIMEMultipart
from email.mime.application import MIMEApplication
from email.header import Header

modern = EmailMessage()
modern['Subject'] = 'files'
modern.set_content('Here they are.')
for data, name in ((b'korean', '한국어.txt'), (b'long', '日本語の長い名前' * 6 + '.txt'), (b'plain', 'plain name.txt')):
    modern.add_attachment(data, maintype='application', subtype='octet-stream', filename=name)
open(sys.argv[1] + '/modern.eml', 'wb').write(bytes(modern))

legacy = MIMEMultipart()
legacy['Subject'] = 'files'
for data, name, charset in ((b'latin', 'Grüße.txt', 'iso-8859-1'), (b'utf8', 'café 한.txt', 'utf-8')):
    part = MIMEApplication(data)
    part.add_header('Content-Disposition', 'attachment', filename=Header(name, charset).encode())
    legacy.attach(part)
open(sys.argv[1] + '/legacy.eml', 'wb').write(legacy.as_bytes())
)");
  ASSERT_EQ(RunQuiet("python3 " + Quote(dir.PosixPath("make.py")) + " " + Quote(dir.PosixPath("texts"))), 0);
  bftest::WriteFileBytes(dir.PosixPath("한글 파일.txt"), "mpack");
  ASSERT_EQ(RunQuiet("cd " + Quote(dir.Posix()) + " && mpack -s subject -o texts/mpack.eml '한글 파일.txt'"), 0);

  std::string longName;
  for (int i = 0; i < 6; ++i) longName += "日本語の長い名前";
  const struct {
    const char* text;
    std::map<std::string, std::string> files;
  } cases[] = {
      {"modern.eml", {{"한국어.txt", "korean"}, {longName + ".txt", "long"}, {"plain name.txt", "plain"}}},
      {"legacy.eml", {{"Grüße.txt", "latin"}, {"café 한.txt", "utf8"}}},
      {"mpack.eml", {{"한글 파일.txt", "mpack"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    bftest::JobSettings settings;
    settings.m_strSettingSelectedFolder = (bftest::WinPathOf(dir.PosixPath("texts")) + "\\").c_str();
    settings.output.strFolder = (bftest::WinPathOf(dir.PosixPath("out")) + "\\").c_str();
    settings.m_bOneFolderCheck = FALSE;
    fs::create_directories(dir.PosixPath("out"));
    ExtractText(kBase64, settings, c.text);
    EXPECT_EQ(std::string(LastRun().log.GetText()), "");
    const std::string stem = std::string(c.text).substr(0, std::string(c.text).find('.'));
    bftest::ExpectSameTree(c.files, bftest::FileTree(dir.PosixPath("out/" + stem)));
  }
}

TEST(TextDecoderPeer, OnePieceOfAMessageSplitByMpackIsReportedAsCut) {
  // mpack splits a large file into partial messages; a piece alone holds only the
  // start of the file, which must not be taken for the whole.
  ASSERT_TRUE(bftest::NeedTool("mpack"));
  bftest::TempDir dir;
  bftest::WriteFileBytes(dir.PosixPath("big.bin"), std::string(40000, 'b'));
  fs::create_directories(dir.PosixPath("out"));
  ASSERT_EQ(RunQuiet("cd " + Quote(dir.Posix()) + " && mpack -s subject -m 5000 -o split big.bin"), 0);
  ASSERT_TRUE(fs::exists(dir.PosixPath("split.01")));

  bftest::JobSettings settings;
  settings.m_strSettingSelectedFolder = (bftest::WinPathOf(dir.Posix()) + "\\").c_str();
  settings.output.strFolder = (bftest::WinPathOf(dir.PosixPath("out")) + "\\").c_str();
  ExtractText(kBase64, settings, "split.01");
  EXPECT_EQ(std::string(LastRun().log.GetText()), "[データ不完全]->big.bin\r\n");
  EXPECT_TRUE(fs::is_empty(dir.PosixPath("out")));
}

}  // namespace
