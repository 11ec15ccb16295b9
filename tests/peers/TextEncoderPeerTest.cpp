// What our text writers make, the usual decoders give back byte for byte: uudecode
// (uuencode and begin-base64), munpack (MIME, single and multipart), hexbin
// (BinHex) and uudeview (UUE, XXE, MIME, BinHex), for one file and for several:
// in one output where the tool reads several sections of one file, else one output
// per file.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../compress/TextEncoderTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace texttest;

std::string Text(size_t n) {
  std::string s;
  while (s.size() < n) s += "line " + std::to_string(s.size() % 9973) + " of the text corpus\n";
  s.resize(n);
  return s;
}

enum Format { kBeginBase64, kMime, kUue, kXxe, kBinHex };

struct Peer {
  const char* name;
  const char* tool;
  Format format;
  // Run in the output folder with ARCHIVE replaced.
  const char* command;
  // What the tool adds to a file's name.
  const char* suffix;
  bool takesEmptyFiles;
  // The tool reads only the first encoded file of its input: several files are
  // checked as one output each.
  bool firstSectionOnly;
  // The tool takes LF line ends only; the text goes through a conversion first, as
  // it would between a Windows and a Unix machine.
  bool needsLf;
  // The tool takes a BinHex text for one only when it runs over several full
  // lines: it is given no file that encodes shorter.
  bool longTextsOnly;
};

void PrintTo(const Peer& peer, std::ostream* os) { *os << peer.name; }

const Peer kPeers[] = {
    {"uudecode UUE", "uudecode", kUue, "uudecode ARCHIVE", "", true, true, false, false},
    {"uudecode begin-base64", "uudecode", kBeginBase64, "uudecode ARCHIVE", "", true, true, true, false},
    {"munpack MIME", "munpack", kMime, "munpack -q ARCHIVE", "", false, false, false, false},
    {"hexbin BinHex", "hexbin", kBinHex, "hexbin -d ARCHIVE", ".data", false, false, false, false},
    {"uudeview UUE", "uudeview", kUue, "uudeview -i -q ARCHIVE", "", true, false, false, false},
    {"uudeview XXE", "uudeview", kXxe, "uudeview -i -q ARCHIVE", "", true, false, false, false},
    {"uudeview MIME", "uudeview", kMime, "uudeview -i -q ARCHIVE", "", false, false, false, false},
    {"uudeview BinHex", "uudeview", kBinHex, "uudeview -i -q ARCHIVE", "", false, true, false, true},
};

class TextEncoderPeerTest : public TextEncoderTest, public ::testing::WithParamInterface<Peer> {
protected:
  template <class TEncoder>
  void Run(bool bEachFile, std::vector<CString> names) {
    if (bEachFile)
      EachFile<TEncoder>(names);
    else
      All<TEncoder>(names);
  }

  // Encodes the names into one output or one per file; the outputs made.
  std::vector<std::string> Encode(Format format, bool bEachFile, std::vector<CString> names) {
    m_settings.m_nBase64Header = format == kMime ? 2 : 1;
    switch (format) {
      case kBeginBase64:
      case kMime: Run<CBase64Encoder>(bEachFile, names); break;
      case kUue: Run<CUueEncoder>(bEachFile, names); break;
      case kXxe: Run<CXxeEncoder>(bEachFile, names); break;
      case kBinHex: Run<CBinHexEncoder>(bEachFile, names); break;
    }
    std::vector<std::string> outputs;
    for (const auto& e : fs::directory_iterator(OutPath(""))) outputs.push_back(e.path().string());
    return outputs;
  }

  void CheckDecoded(const Peer& peer, const std::vector<std::string>& names) {
    std::vector<CString> cnames;
    for (const std::string& name : names) cnames.emplace_back(name.c_str());
    const bool bEachFile = peer.firstSectionOnly && names.size() > 1;
    const std::vector<std::string> outputs = Encode(peer.format, bEachFile, cnames);
    ASSERT_EQ(outputs.size(), bEachFile ? names.size() : 1u);
    const std::string out = m_dir.PosixPath("decoded-" + std::to_string(++m_runs));
    fs::create_directories(out);
    std::string output;
    for (std::string archive : outputs) {
      if (peer.needsLf) {
        std::string text = bftest::ReadFileBytes(archive), lf;
        for (char c : text)
          if (c != '\r') lf += c;
        archive += ".lf";
        bftest::WriteFileBytes(archive, lf);
      }
      std::string command = peer.command;
      command.replace(command.find("ARCHIVE"), 7, "'" + archive + "'");
      std::string said;
      EXPECT_EQ(bftest::RunTool("cd '" + out + "' && " + command, &said), 0) << said;
      output += said;
    }
    const std::string archive = outputs.front();
    for (const std::string& name : names) {
      const std::string path = out + "/" + name + peer.suffix;
      ASSERT_TRUE(fs::exists(path)) << name << "\n" << output << "\n" << bftest::ReadFileBytes(archive).substr(0, 600);
      EXPECT_TRUE(bftest::ReadFileBytes(path) == bftest::ReadFileBytes(SourcePath(name))) << name;
    }
  }

  int m_runs = 0;
};

TEST_P(TextEncoderPeerTest, PeerDecodesWhatWeEncodeByteForByte) {
  const Peer& peer = GetParam();
  ASSERT_TRUE(bftest::NeedTool(peer.tool));
  Source("one.txt", Text(5000));
  Source("two.bin", Noise(100003, 17));
  Source("three", "3");
  Source("runs.dat", std::string(1000, '\0') + std::string(300, '\x90') + Noise(50, 2) + std::string(7, 'q'));
  Source("empty", "");
  {
    SCOPED_TRACE("one file");
    CheckDecoded(peer, {"two.bin"});
  }
  {
    SCOPED_TRACE("several files in one output");
    std::vector<std::string> names = {"one.txt", "two.bin", "three", "runs.dat"};
    if (peer.longTextsOnly) names = {"one.txt", "two.bin"};
    if (peer.takesEmptyFiles) names.insert(names.begin() + 1, "empty");
    CheckDecoded(peer, names);
  }
}

INSTANTIATE_TEST_SUITE_P(Peers, TextEncoderPeerTest, ::testing::ValuesIn(kPeers),
                         [](const ::testing::TestParamInfo<Peer>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
