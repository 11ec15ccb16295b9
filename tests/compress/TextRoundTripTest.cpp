// What the text writers make, the program's own readers give back: every form, one
// output and one per file, with Japanese names, ISO-2022-JP encoded words, empty
// files and long runs.
#include "JobStart.h"
#include "TextEncoderTestSupport.h"

#include <algorithm>
#include <map>

#include "Cp932Names.h"
#include "text/UnBase64.h"
#include "text/UnBinHex.h"
#include "text/UnUue.h"

namespace {

namespace fs = std::filesystem;
using namespace texttest;

// Each form maps to one encoder in Encode and one reader in DecodeOutputs, and the three Base64
// forms differ only in the settings Encode sets, so a new form needs a case in both switches and
// an entry in kCases.
enum Form { kBeginBase64, kMime, kMimeJis, kUue, kXxe, kBinHex, kBinHexJapanese };

struct Case {
  const char* name;
  Form form;
  const char* extension;
};

const Case kCases[] = {
    {"BeginBase64", kBeginBase64, ".b64"}, {"Mime", kMime, ".b64"}, {"MimeJis", kMimeJis, ".b64"},
    {"Uue", kUue, ".uue"}, {"Xxe", kXxe, ".xxe"}, {"BinHex", kBinHex, ".hqx"},
    {"BinHexJapanese", kBinHexJapanese, ".hqx"},
};

class TextRoundTripTest : public TextEncoderTest, public ::testing::WithParamInterface<Case> {
protected:
  template <class TEncoder>
  void Encode(bool bEachFile, std::vector<CString> names) {
    // EachFile and All come from TextEncoderTest; they write into the output folder that
    // DecodeOutputs later lists.
    if (bEachFile)
      EachFile<TEncoder>(names);
    else
      All<TEncoder>(names);
  }

  void Encode(Form form, bool bEachFile, const std::vector<CString>& names) {
    // The Base64 header setting is 2 for both MIME forms and 1 for the begin form, and the JIS
    // flag is on only for kMimeJis.
    m_settings.m_nBase64Header = form == kMime || form == kMimeJis ? 2 : 1;
    m_settings.m_bBase64Jis = form == kMimeJis;
    // The BinHex forms differ only in this setting: 2 for kBinHexJapanese and 1 for kBinHex.
    m_settings.m_nBinHexSign = form == kBinHexJapanese ? 2 : 1;
    switch (form) {
      case kBeginBase64:
      case kMime:
      case kMimeJis: Encode<CBase64Encoder>(bEachFile, names); break;
      case kUue: Encode<CUueEncoder>(bEachFile, names); break;
      case kXxe: Encode<CXxeEncoder>(bEachFile, names); break;
      case kBinHex:
      case kBinHexJapanese: Encode<CBinHexEncoder>(bEachFile, names); break;
    }
  }

  template <class TReader>
  void Decode(const std::string& encoded, const std::string& into) {
    bftest::JobSettings settings;
    // The reader is given only the output's file name, so the selected folder is the output
    // folder; both paths need the trailing backslash.
    settings.m_strSettingSelectedFolder = (bftest::WinPathOf(OutPath("")) + "\\").c_str();
    settings.output.strFolder = (bftest::WinPathOf(into) + "\\").c_str();
    // Both flags are off because the expected maps hold bare names relative to into, with no
    // folder made per output.
    settings.m_bUnCompressAutoFolder = FALSE;
    settings.m_bOneFolderCheck = FALSE;
    TReader reader;
    reader.ExtractAll(bftest::WholeRequestFor(settings, encoded.c_str()), m_job.m_context);
  }

  // Every file the readers make of the outputs, by name.
  std::map<std::string, std::string> DecodeOutputs(Form form) {
    // The folder is emptied on each call, so the returned map holds only what this call's decoding
    // produced.
    const std::string into = m_dir.PosixPath("decoded");
    fs::remove_all(into);
    fs::create_directories(into);
    // Every output in the folder is decoded into the same folder, so an output of either run may
    // overwrite a file of the same name.
    for (const auto& e : fs::directory_iterator(OutPath(""))) {
      const std::string name = e.path().filename().string();
      switch (form) {
        case kBeginBase64:
        case kMime:
        case kMimeJis: Decode<CUnBase64>(name, into); break;
        case kUue: Decode<CUnUue>(name, into); break;
        case kXxe: Decode<CUnXxe>(name, into); break;
        case kBinHex:
        case kBinHexJapanese: Decode<CUnBinHex>(name, into); break;
      }
    }
    std::map<std::string, std::string> files;
    // Only regular files are kept, so folders made while reading are not entries, while an empty
    // file still appears with "" as its bytes.
    for (const auto& e : fs::recursive_directory_iterator(into))
      if (e.is_regular_file()) files[fs::relative(e.path(), into).string()] = bftest::ReadFileBytes(e.path().string());
    return files;
  }
};

TEST_P(TextRoundTripTest, ReadersGiveBackEveryFileUnderItsName) {
  const Case& c = GetParam();
  // big.bin is 300001 bytes: 6666 full 45-byte lines plus a last line of 31, which ends in a
  // partial group of one byte.
  const std::map<std::string, std::string> sources = {
      {"plain.txt", "short text\r\n"},
      {"漢字のﾌｧｲﾙ名.dat", Noise(5000, 3)},
      {"한국어.txt", "outside JIS X 0208\r\n"},
      {"empty", ""},
      {"runs.bin", std::string(4000, '\0') + std::string(600, '\x90') + "AAAAAAA" + Noise(77, 9)},
      {"big.bin", Noise(300001, 5)},
  };
  std::vector<CString> names;
  for (const auto& s : sources) {
    Source(s.first, s.second);
    names.emplace_back(s.first.c_str());
  }
  // Both runs share one output folder, and Messages() must stay empty across both.
  for (bool bEachFile : {false, true}) {
    SCOPED_TRACE(bEachFile ? "one output per file" : "one output");
    Encode(c.form, bEachFile, names);
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    EXPECT_EQ(DecodeOutputs(c.form), sources);
  }
}

// A section names its file by the name part alone, in code page 932, whose
// second bytes may read as '\\' alone; the files lie in a folder of such a name.
TEST_P(TextRoundTripTest, ReadersGiveBackNamesWhoseSecondBytesLookLikeSeparators) {
  const Case& c = GetParam();
  const std::string folder = cp932names::FolderNames()[0];
  std::map<std::string, std::string> expected;
  std::vector<CString> names;
  for (const std::string& name : cp932names::FileNames()) {
    Source(folder + "/" + name, "bytes of " + name);
    names.emplace_back((folder + "/" + name).c_str());
    // Keys drop the folder; a reader that split a name at a second byte equal to '\\' would yield
    // another key or a subfolder and fail the comparison.
    expected[name] = "bytes of " + name;
  }
  for (bool bEachFile : {false, true}) {
    SCOPED_TRACE(bEachFile ? "one output per file" : "one output");
    Encode(c.form, bEachFile, names);
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    EXPECT_EQ(DecodeOutputs(c.form), expected);
  }
}

// Case::name becomes the test name suffix, so each name must be unique and usable in a test name.
INSTANTIATE_TEST_SUITE_P(Forms, TextRoundTripTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
