// Every writer, at every level, method, window and option that changes its bytes
// (ZIP encryption too, and each 7z and ZIP[7z] template), over the inputs that reach
// the edges of its codec: noise, text, both in one folder, noise at the 64 KiB
// boundaries, an empty file, one byte and an empty folder. Each archive is read back
// by our reader and by each peer that reads the format, and must give back the same
// names and bytes.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "../compress/WriterTestFixture.h"
#include "../compress/ZipTestSupport.h"
#include "AppSettings.h"
#include "ArchiveJob.h"
#include "JobStart.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "cab/CabCompress.h"
#include "cab/UnCab.h"
#include "ConfigCompOptEx.h"
#include "external/ExternalCompress.h"
#include "lzh/LzhCompress.h"
#include "lzh/UnLzh.h"
#include "sevenzip/Un7z.h"
#include "tar/BZip2Compress.h"
#include "tar/GzipCompress.h"
#include "tar/TarCompress.h"
#include "tar/UnBz2.h"
#include "tar/UnGzip.h"
#include "tar/UnTar.h"
#include "tar/UnTbz.h"
#include "tar/UnTgz.h"
#include "text/Base64Encoder.h"
#include "text/BinHexEncoder.h"
#include "text/UnBase64.h"
#include "text/UnBinHex.h"
#include "text/UnUue.h"
#include "text/UueEncoder.h"
#include "zip/UnZip.h"
#include "zip/ZipCompress.h"

namespace {

namespace fs = std::filesystem;

using bftest::FileTree;
using bftest::Quote;
using bftest::RunTool;

// The formats, each with its writer and our reader.
// 7z and ZIP[7z] archives are 7-Zip's own bytes: they are read back by our reader,
// which runs 7-Zip, and by the other peers.
enum Kind { kZip, kLzh, kCab, kTar, kTgz, kTbz, kGz, kBz2, kBase64, kMime, kUue, kXxe, kBinHex, k7z, k7zZip };

// A peer's command, run inside the folder it extracts into, with ARCHIVE replaced.
// A peer of a one-file format (bOneFile) writes the file on its standard output,
// kept under the source's name.
struct Peer {
  const char* tool;
  const char* command;
  bool bOneFile = false;
  bool bTakesEmptyFile = true;  // munpack and hexbin make nothing of a section of no bytes
};

struct FormatPeers {
  Kind kind;
  const char* extension;
  bool bOneFilePerOutput;  // made one output per file: GZ, BZ2 and the text encoders
  std::vector<Peer> peers;
};

const std::vector<Peer> kArchivePeers = {{"7zz", "7zz x -y ARCHIVE"}, {"bsdtar", "bsdtar -xf ARCHIVE"},
                                         {"unar", "unar -q -D ARCHIVE"}};
// 7-Zip takes off one layer at a time: the compressed TAR, then the TAR.
const std::vector<Peer> kTarPeers = {{"7zz", "7zz x -so ARCHIVE | 7zz x -si -ttar -y"},
                                     {"bsdtar", "bsdtar -xf ARCHIVE"},
                                     {"unar", "unar -q -D ARCHIVE"}};

// Each is given the password of the encrypted cases; an archive without one ignores it.
const char kPassword[] = "Tr0ub4dor";
const std::vector<Peer> kZipPeers = {{"7zz", "7zz x -y -pTr0ub4dor ARCHIVE"},
                                     {"bsdtar", "bsdtar --passphrase Tr0ub4dor -xf ARCHIVE"},
                                     {"unar", "unar -q -D -p Tr0ub4dor ARCHIVE"},
                                     {"unzip", "unzip -q -P Tr0ub4dor ARCHIVE"}};

std::vector<Peer> With(std::vector<Peer> peers, std::vector<Peer> more) {
  peers.insert(peers.end(), more.begin(), more.end());
  return peers;
}

const FormatPeers kFormats[] = {
    {kZip, ".zip", false, kZipPeers},
    {kLzh, ".lzh", false, With(kArchivePeers, {{"lhasa", "lhasa xq ARCHIVE"}, {"jlha", "jlha xq ARCHIVE"}})},
    {kCab, ".cab", false, With(kArchivePeers, {{"cabextract", "cabextract -q ARCHIVE"}, {"gcab", "gcab -x ARCHIVE"}})},
    {kTar, ".tar", false, With(kArchivePeers, {{"tar", "tar -xf ARCHIVE"}})},
    {kTgz, ".tar.gz", false, With(kTarPeers, {{"tar", "tar -xzf ARCHIVE"}, {"pigz", "pigz -dc ARCHIVE | tar -x"}})},
    {kTbz, ".tar.bz2", false,
     With(kTarPeers, {{"tar", "tar -xjf ARCHIVE"}, {"lbzip2", "lbzip2 -dc ARCHIVE | tar -x"}})},
    {kGz, ".gz", true,
     {{"gzip", "gzip -dc ARCHIVE", true}, {"pigz", "pigz -dc ARCHIVE", true}, {"7zz", "7zz e -so ARCHIVE", true},
      {"bsdcat", "bsdcat ARCHIVE", true}}},
    {kBz2, ".bz2", true,
     {{"bzip2", "bzip2 -dc ARCHIVE", true}, {"lbzip2", "lbzip2 -dc ARCHIVE", true},
      {"7zz", "7zz e -so ARCHIVE", true}, {"bsdcat", "bsdcat ARCHIVE", true}}},
    {kBase64, ".b64", true, {{"uudecode", "tr -d '\\r' < ARCHIVE | uudecode"}}},
    {kMime, ".b64", true, {{"munpack", "munpack -q ARCHIVE", false, false}}},
    {kUue, ".uue", true, {{"uudecode", "uudecode ARCHIVE"}, {"uudeview", "uudeview -i -q ARCHIVE"}}},
    {kXxe, ".xxe", true, {{"uudeview", "uudeview -i -q ARCHIVE"}}},
    {kBinHex, ".hqx", true, {{"hexbin", "hexbin -d ARCHIVE && for f in *.data; do mv \"$f\" \"${f%.data}\"; done", false, false}}},
    {k7z, ".7z", false, kArchivePeers},
    {k7zZip, ".zip", false, kZipPeers},
};

const FormatPeers& FormatOf(Kind kind) {
  for (const FormatPeers& f : kFormats)
    if (f.kind == kind) return f;
  throw std::logic_error("a kind without its row");
}

// One way of writing: the format and the settings that change its bytes.
struct WriterCase {
  std::string name;
  Kind kind;
  std::function<void(bftest::JobSettings&)> set;
  bool bPassword = false;  // the writer asks for one, and our reader of the archive
};

std::vector<WriterCase> WriterCases() {
  std::vector<WriterCase> cases;
  for (short n = 0; n <= 9; ++n)
    cases.push_back({"ZIP level " + std::to_string(n), kZip, [n](bftest::JobSettings& s) {
                       s.m_nZipLevel = n;
                       s.m_bZipPassword = FALSE;
                     }});
  for (short n : {0, 1, 9})
    cases.push_back({"ZIP encrypted level " + std::to_string(n), kZip, [n](bftest::JobSettings& s) {
                       s.m_nZipLevel = n;
                       s.m_bZipPassword = TRUE;
                     },
                     true});
  for (short nHeader = 0; nHeader <= 2; ++nHeader)
    for (short nLevel : {1, 2})
      cases.push_back({std::string("LZH ") + (nLevel == 1 ? "lh0" : "lh5") + " header " + std::to_string(nHeader), kLzh,
                       [=](bftest::JobSettings& s) {
                         s.m_nLzhLevel = nLevel;
                         s.m_nLzhHeader = nHeader;
                       }});
  cases.push_back({"CAB stored", kCab, [](bftest::JobSettings& s) { s.m_nCabKind = 3; }});
  cases.push_back({"CAB MSZIP", kCab, [](bftest::JobSettings& s) { s.m_nCabKind = 2; }});
  // Noise beside text (the mixed input) is what makes an LZX block that would not fit a
  // data block, at windows 16 to 21: the encoder must write it another way.
  for (short n = 15; n <= 21; ++n)
    cases.push_back({"CAB LZX " + std::to_string(n), kCab, [n](bftest::JobSettings& s) {
                       s.m_nCabKind = 1;
                       s.m_nLzxLevel = n;
                     }});
  cases.push_back({"TAR", kTar, [](bftest::JobSettings&) {}});
  for (short n = 0; n <= 9; ++n) {
    cases.push_back({"TGZ level " + std::to_string(n), kTgz, [n](bftest::JobSettings& s) { s.m_nGZipLevel = n; }});
    cases.push_back({"GZ level " + std::to_string(n), kGz, [n](bftest::JobSettings& s) { s.m_nGZipLevel = n; }});
  }
  for (short n = 1; n <= 9; ++n) {
    cases.push_back({"TBZ block " + std::to_string(n), kTbz, [n](bftest::JobSettings& s) { s.m_nBZip2Block = n; }});
    cases.push_back({"BZ2 block " + std::to_string(n), kBz2, [n](bftest::JobSettings& s) { s.m_nBZip2Block = n; }});
  }
  for (short n : {1, 4, 76, 1024})
    cases.push_back({"begin-base64 lines of " + std::to_string(n), kBase64, [n](bftest::JobSettings& s) {
                       s.m_nBase64Header = 1;
                       s.m_nBase64LineLength = n;
                     }});
  for (BOOL bJis : {FALSE, TRUE})
    cases.push_back({std::string("MIME") + (bJis ? " JIS" : ""), kMime, [bJis](bftest::JobSettings& s) {
                       s.m_nBase64Header = 2;
                       s.m_nBase64LineLength = 76;
                       s.m_bBase64Jis = bJis;
                     }});
  for (BOOL bSize : {FALSE, TRUE}) {
    cases.push_back({std::string("UUE") + (bSize ? " with size" : ""), kUue,
                     [bSize](bftest::JobSettings& s) { s.m_bUueSize = bSize; }});
    cases.push_back({std::string("XXE") + (bSize ? " with size" : ""), kXxe,
                     [bSize](bftest::JobSettings& s) { s.m_bXxeSize = bSize; }});
  }
  for (short n : {1, 2})
    cases.push_back({"BinHex sign " + std::to_string(n), kBinHex, [n](bftest::JobSettings& s) { s.m_nBinHexSign = n; }});
  for (short nMode : {1, 2}) {
    bftest::JobSettings settings;
    for (const CommandTemplate& t : CConfigCompOptEx::CommandTemplatesOf(nMode, settings)) {
      const CString strCommand = t.strCommand;
      cases.push_back({std::string(nMode == 1 ? "7z " : "ZIP[7z] ") + std::string(t.strName), nMode == 1 ? k7z : k7zZip,
                       [nMode, strCommand](bftest::JobSettings& s) {
                         s.m_n7zMode = nMode;
                         s.m_str7zCommand = strCommand;
                       }});
    }
  }
  return cases;
}

// The inputs, each a folder of its own below src/.
struct Input {
  const char* name;
  std::map<std::string, std::string> files;  // a name ending in '/' is an empty folder
};

std::string Text() {
  std::string s;
  for (int i = 1; i <= 200000; ++i) s += std::to_string(i) + "\n";
  return s;
}

std::vector<Input> Inputs() {
  using writertest::Noise;
  const std::string noise = Noise(300000, 7), text = Text();
  return {
      {"random", {{"r.bin", noise}}},
      {"text", {{"t.txt", text}}},
      {"mixed", {{"r.bin", noise}, {"t.txt", text}}},
      {"edges",
       {{"r65535", Noise(65535, 11)}, {"r65536", Noise(65536, 13)}, {"r65537", Noise(65537, 17)},
        {"r98304", Noise(98304, 19)}, {"r131072", Noise(131072, 23)}}},
      {"empty", {{"e", ""}}},
      {"one", {{"o", "x"}}},
      {"emptydir", {{"d/", ""}}},
  };
}

// What a peer cannot read although the text is as its format has it, each with why.
struct PeerLimit {
  const char* tool;
  const char* casePrefix;
  const char* input;  // null: every input
};

const PeerLimit kPeerLimits[] = {
    // GNU uudecode decodes begin-base64 a line at a time: a line whose length is no
    // multiple of 4, as the line length setting may ask, is refused.
    {"uudecode", "begin-base64 lines of 1", nullptr},
    // munpack keeps an RFC 2047 name as written, and the JIS choice writes every name so.
    {"munpack", "MIME JIS", nullptr},
    // hexbin knows only the English sign line.
    {"hexbin", "BinHex sign 2", nullptr},
    // uudeview finds no data in a section of a single data line, and takes an XXE body
    // that happens to hold neither '+' nor '-' (text of digits) for Base64.
    {"uudeview", "UUE", "one"},
    {"uudeview", "UUE", "empty"},
    {"uudeview", "XXE", "one"},
    {"uudeview", "XXE", "empty"},
    {"uudeview", "XXE", "text"},
    {"uudeview", "XXE", "mixed"},
    // unar 1.10.1 hands each data block to its bit reader as a buffer of its own, looks
    // a prefix code up by peeking as many bits as its table is wide (the longest code,
    // at most 10) and fails with "Attempted to read more data than was available" when
    // the block cannot fill that peek, though the code itself is all there. LZX lets a
    // frame's last code end anywhere before the pad to a word, and text ends frames so
    // often; only where unar's top-up of its register has run past the block's end (it
    // does whenever whole bytes are still held) does it get by. The three bytes "1\n2"
    // at a 15-bit window fail so: their last code, one bit, ends the stream's last word
    // and is peeked two wide. Zero bytes after that block make it read, but a reader
    // skips only the pad to a word at a frame's end, so a writer has no room for such
    // slack but after the last frame. cabextract, gcab, bsdtar, 7-Zip and we read them.
    // A cabinet another encoder made, the one held in cabextract's test cabinet
    // large-files-cab.cab, stops unar the same way at the end of its fourth frame.
    {"unar", "CAB LZX", "text"},
    {"unar", "CAB LZX", "mixed"},
    // unar's x86 filter gives a wrong checksum for 7-Zip's own BCJ archive of one byte.
    {"unar", "7z BCJ(", "one"},
};

bool PeerCannotRead(const Peer& peer, const std::string& strCase, const std::string& input) {
  for (const PeerLimit& limit : kPeerLimits)
    if (peer.tool == std::string(limit.tool) && strCase.rfind(limit.casePrefix, 0) == 0 &&
        (!limit.input || input == limit.input))
      return true;
  return false;
}

template <class TReader>
std::string ReadWith(const std::string& folder, const std::string& name, const std::string& out, CRunContext& context) {
  bftest::JobSettings settings;
  settings.m_bUnCompressAutoFolder = FALSE;
  settings.m_bOneFolderCheck = FALSE;
  settings.m_strSettingSelectedFolder = (bftest::WinPathOf(folder) + "\\").c_str();
  settings.output.strFolder = (bftest::WinPathOf(out) + "\\").c_str();
  TReader reader;
  reader.ExtractAll(bftest::WholeRequestFor(settings, name.c_str()), context);
  return std::string(context.log.GetText());
}

class WriterRoundTrip : public writertest::WriterTest {
protected:
  // Writes the input with the case's settings; the outputs made.
  int Write(const WriterCase& c, const Input& input, std::vector<std::string>* outputs) {
    m_settings.m_strSettingSelectedFolder = (bftest::WinPathOf(SourcePath(input.name)) + "\\").c_str();
    const std::string out = m_dir.PosixPath("w/" + c.name + "/" + input.name);
    fs::create_directories(out);
    m_settings.output.strFolder = (bftest::WinPathOf(out) + "\\").c_str();
    // A run of one output per file names each after its file.
    m_settings.output.strName = FormatOf(c.kind).bOneFilePerOutput ? "" : input.name;
    m_settings.m_bCompressNonCompress = FALSE;
    c.set(m_settings);
    std::vector<CString> names;
    for (const auto& [name, bytes] : input.files) names.emplace_back(name.c_str());
    const int n = static_cast<int>(names.size());
    int nResult = -1;
    switch (c.kind) {
      case kZip: { CZipCompress w; nResult = Flags(w).CompressAll(&m_settings, names.data(), n, 3); break; }
      case kLzh: { CLzhCompress w; nResult = Flags(w).CompressAll(&m_settings, names.data(), n, 3); break; }
      case kCab: { CCabCompress w; nResult = Flags(w).CompressAll(&m_settings, names.data(), n, 3); break; }
      case kTar: { CTarCompress w; nResult = Flags(w).CompressAll(&m_settings, names.data(), n, 3); break; }
      case kTgz: { CTgzCompress w; nResult = Flags(w).CompressAll(&m_settings, names.data(), n, 3); break; }
      case kTbz: { CTbzCompress w; nResult = Flags(w).CompressAll(&m_settings, names.data(), n, 3); break; }
      case kGz: { CGzipCompress w; nResult = Flags(w).CompressEachFile(&m_settings, names.data(), n); break; }
      case kBz2: { CBZip2Compress w; nResult = Flags(w).CompressEachFile(&m_settings, names.data(), n); break; }
      case kBase64:
      case kMime: { CBase64Encoder w; nResult = Flags(w).CompressEachFile(&m_settings, names.data(), n); break; }
      case kUue: { CUueEncoder w; nResult = Flags(w).CompressEachFile(&m_settings, names.data(), n); break; }
      case kXxe: { CXxeEncoder w; nResult = Flags(w).CompressEachFile(&m_settings, names.data(), n); break; }
      case kBinHex: { CBinHexEncoder w; nResult = Flags(w).CompressEachFile(&m_settings, names.data(), n); break; }
      case k7z:
      case k7zZip: { C7zCompress w; nResult = Flags(w).CompressAll(&m_settings, names.data(), n, 3); break; }
    }
    for (const auto& e : fs::directory_iterator(out)) outputs->push_back(e.path().string());
    return nResult;
  }

  std::string ReadWithUs(Kind kind, const std::string& archive, const std::string& out) {
    const std::string folder = fs::path(archive).parent_path().string(), name = fs::path(archive).filename().string();
    fs::create_directories(out);
    CRunContext context;
    context.OverwriteAll = 1;
    switch (kind) {
      case kZip:
      case k7zZip: return ReadWith<CUnZip>(folder, name, out, context);
      case k7z: return ReadWith<CUn7z>(folder, name, out, context);
      case kLzh: return ReadWith<CUnLzh>(folder, name, out, context);
      case kCab: return ReadWith<CUnCab>(folder, name, out, context);
      case kTar: return ReadWith<CUnTar>(folder, name, out, context);
      case kTgz: return ReadWith<CUnTgz>(folder, name, out, context);
      case kTbz: return ReadWith<CUnTbz>(folder, name, out, context);
      case kGz: return ReadWith<CUnGzip>(folder, name, out, context);
      case kBz2: return ReadWith<CUnBz2>(folder, name, out, context);
      case kBase64:
      case kMime: return ReadWith<CUnBase64>(folder, name, out, context);
      case kUue: return ReadWith<CUnUue>(folder, name, out, context);
      case kXxe: return ReadWith<CUnXxe>(folder, name, out, context);
      case kBinHex: return ReadWith<CUnBinHex>(folder, name, out, context);
    }
    return "no reader";
  }

  void Check(const WriterCase& c, const Input& input) {
    SCOPED_TRACE(c.name + " of " + input.name);
    const FormatPeers& format = FormatOf(c.kind);
    std::vector<std::string> outputs;
    const size_t nMessages = m_script.MessageBoxes().size();
    // Each run asks for the password; our reader asks for it where a file needs it.
    if (c.bPassword) ziptest::AnswerPassword(m_script, kPassword);
    EXPECT_EQ(Write(c, input, &outputs), 0);
    EXPECT_EQ(m_script.MessageBoxes().size(), nMessages) << "a writer's message";
    EXPECT_EQ(m_script.Pending(), 0u) << "a password not asked for";
    EXPECT_EQ(std::string(m_job.m_context.log.GetText()), "");
    m_job.m_context.log.Clear();
    const std::string read = m_dir.PosixPath("r/" + c.name + "/" + input.name);
    const bool bHasFile = input.files.begin()->first.back() != '/';
    std::map<std::string, std::string> ours;
    for (const std::string& archive : outputs) {
      const std::string out = read + "/us/" + fs::path(archive).filename().string();
      if (c.bPassword && bHasFile) ziptest::AnswerPassword(m_script, kPassword);
      EXPECT_EQ(ReadWithUs(c.kind, archive, out), "") << archive;
      for (const auto& [name, bytes] : FileTree(out)) ours[name] = bytes;
    }
    const std::map<std::string, std::string>& expected = input.files;
    bftest::ExpectSameTree(expected, ours);
    bool bHasEmptyFile = false;
    for (const auto& [name, bytes] : input.files) bHasEmptyFile = bHasEmptyFile || (bytes.empty() && name.back() != '/');
    for (const Peer& peer : format.peers) {
      if ((bHasEmptyFile && !peer.bTakesEmptyFile) || PeerCannotRead(peer, c.name, input.name)) continue;
      SCOPED_TRACE(peer.tool);
      const auto have = bftest::NeedTool(peer.tool);
      EXPECT_TRUE(have);
      if (!have) continue;
      std::map<std::string, std::string> theirs;
      for (const std::string& archive : outputs) {
        const std::string entry = fs::path(archive).filename().string();
        const std::string out = read + "/" + peer.tool + "/" + entry;
        fs::create_directories(out);
        std::string command = peer.command, said;
        command.replace(command.find("ARCHIVE"), 7, Quote(archive));
        const int nExit = RunTool("cd " + Quote(out) + " && " + command, &said);
        EXPECT_EQ(nExit, 0) << said.substr(0, 2000);
        if (peer.bOneFile)
          theirs[entry.substr(0, entry.size() - strlen(format.extension))] = said;
        else
          for (const auto& [name, bytes] : FileTree(out)) theirs[name] = bytes;
      }
      bftest::ExpectSameTree(expected, theirs);
    }
  }

  void SetUp() override {
    WriterTest::SetUp();
    // A question nobody expected fails the case rather than waits.
    m_script.CancelUnscriptedDialogs();
  }

  void MakeInputs() {
    for (const Input& input : m_inputs)
      for (const auto& [name, bytes] : input.files) {
        if (name.back() == '/')
          fs::create_directories(SourcePath(std::string(input.name) + "/" + name));
        else
          Source(std::string(input.name) + "/" + name, bytes);
      }
  }

  std::vector<Input> m_inputs = Inputs();
};

// One test per format, so that the formats run side by side.
class WriterRoundTripPeerTest : public WriterRoundTrip, public ::testing::WithParamInterface<Kind> {};

TEST_P(WriterRoundTripPeerTest, EveryLevelOfEveryInputReadsBackEverywhere) {
  MakeInputs();
  for (const WriterCase& c : WriterCases()) {
    if (c.kind != GetParam()) continue;
    for (const Input& input : m_inputs) {
      const bool bEmptyFolder = input.files.begin()->first.back() == '/';
      // The one-file formats hold no folder, nor does a cabinet: of empty folders alone the
      // CAB writer makes none and says so.
      if (bEmptyFolder && (FormatOf(c.kind).bOneFilePerOutput || c.kind == kCab)) continue;
      Check(c, input);
    }
  }
}

std::string KindName(const ::testing::TestParamInfo<Kind>& info) {
  const char* const names[] = {"Zip", "Lzh", "Cab",    "Tar",  "Tgz", "Tbz", "Gz",
                               "Bz2", "Base64", "Mime", "Uue", "Xxe", "BinHex", "SevenZip", "SevenZipZip"};
  return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Formats, WriterRoundTripPeerTest,
                         ::testing::Values(kZip, kLzh, kCab, kTar, kTgz, kTbz, kGz, kBz2, kBase64, kMime, kUue, kXxe,
                                           kBinHex, k7z, k7zZip),
                         KindName);

}  // namespace
