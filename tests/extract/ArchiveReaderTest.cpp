// What every archive reader does alike, as the extraction run does it for all of
// them: names up to the system's limits written whole and refused beyond, names
// that would leave the destination refused, and a full disk that ends the run. Each
// format comes in as a small struct that builds its archive from plain files; a case
// that cannot be put in a format's archive leaves the format out of its suite.
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CabTestArchive.h"
#include "EntryNameCases.h"
#include "GcaTestEncoder.h"
#include "LzhReaderArchive.h"
#include "RarTestArchive.h"
#include "ReaderFrame.h"
#include "ReaderTest.h"
#include "TarTestArchive.h"
#include "ZipTestArchive.h"
#include "cab/UnCab.h"
#include "gca/UnGca.h"
#include "lzh/UnLzh.h"
#include "rar/UnRar.h"
#include "tar/UnTar.h"
#include "zip/UnZip.h"
#include "UiText.h"
#include "resource.h"

namespace {

struct TestFile {
  std::string name;  // '/' between levels; a folder's ends with '/'
  std::string data;
  bool bPacked = false;  // compressed where the format's test archives can
};

// kSeparator: what stands between the levels of a name in the reader's log;
// kLongest: the longest name the format holds.
template <class TReader, char cSeparator>
struct FormOf {
  using Reader = TReader;
  static constexpr char kSeparator = cSeparator;
  static constexpr size_t kLongest = std::string::npos;
  // Whether the format checks its entries' data: damage is a flipped byte there, else
  // an archive cut inside the entry.
  static constexpr bool kChecksData = true;
};

// name with each '/' made c.
std::string PartedBy(std::string name, char c) {
  for (char& ch : name)
    if (ch == '/') ch = c;
  return name;
}

struct ZipForm : FormOf<CUnZip, '/'> {
  static constexpr const char* kName = "Zip";
  // Windows programs part a ZIP name's levels with '\' too.
  static constexpr bool kBackslashParts = true;
  static constexpr const char* kExtension = ".zip";
  static std::string Make(const std::vector<TestFile>& files) {
    std::vector<ziptest::Entry> entries;
    for (const TestFile& f : files)
      entries.push_back(f.bPacked ? ziptest::Deflated(f.name, f.data) : ziptest::Stored(f.name, f.data));
    return ziptest::MakeZip(entries);
  }
};

struct LzhForm : FormOf<CUnLzh, '\\'> {
  static constexpr const char* kName = "Lzh";
  static constexpr const char* kExtension = ".lzh";
  // Level 2 holds the folders apart from the name, 0xFF between their levels.
  static std::string Make(const std::vector<TestFile>& files) {
    std::vector<lzhreader::Entry> entries;
    for (const TestFile& f : files) {
      const size_t nSlash = f.name.rfind('/');
      lzhreader::Entry e = lzhreader::Stored(2, f.name.substr(nSlash + 1), f.data);
      if (nSlash + 1 == f.name.size()) e.method = "-lhd-";
      if (nSlash != std::string::npos) {
        e.folder = f.name.substr(0, nSlash + 1);
        for (char& ch : e.folder)
          if (ch == '/') ch = '\xFF';
      }
      entries.push_back(e);
    }
    return lzhreader::MakeArchive(entries);
  }
};

struct TarForm : FormOf<CUnTar, '/'> {
  static constexpr const char* kName = "Tar";
  static constexpr bool kChecksData = false;
  static constexpr bool kBackslashParts = false;
  static constexpr const char* kExtension = ".tar";
  static std::string Make(const std::vector<TestFile>& files) {
    std::string tar;
    for (const TestFile& f : files) {
      // Names beyond the header's field come in a GNU long-name record.
      if (f.name.size() > 100) tar += tartest::LongRecord('L', f.name);
      tartest::Entry e;
      e.name = f.name.substr(0, 100);
      e.data = f.data;
      if (f.name.back() == '/') e.type = '5';
      e.mode = 0644;
      tar += tartest::Member(e);
    }
    return tar + tartest::End();
  }
};

// A cabinet keeps no folders, only the files' names with '\' between levels, of at
// most 255 bytes.
struct CabForm : FormOf<CUnCab, '\\'> {
  static constexpr const char* kName = "Cab";
  static constexpr bool kBackslashParts = true;
  static constexpr const char* kExtension = ".cab";
  static constexpr size_t kLongest = 255;
  static std::string Make(const std::vector<TestFile>& files) {
    std::vector<cabtest::Entry> entries;
    for (const TestFile& f : files)
      if (f.name.back() != '/') entries.push_back({PartedBy(f.name, '\\'), f.data});
    return cabtest::Make(entries);
  }
};

// Stored data: the test encoder's block sort is too slow for the large entries.
struct GcaForm : FormOf<CUnGca, '\\'> {
  static constexpr const char* kName = "Gca";
  static constexpr bool kBackslashParts = true;
  static constexpr const char* kExtension = ".gca";
  static std::string Make(const std::vector<TestFile>& files) {
    std::vector<gcatest::Entry> entries;
    for (const TestFile& f : files) {
      gcatest::Entry e;
      e.name = PartedBy(f.name, '\\');
      e.bFolder = e.name.back() == '\\';
      if (e.bFolder) e.name.pop_back();
      e.data.assign(f.data.begin(), f.data.end());
      entries.push_back(e);
    }
    gcatest::ArchiveOptions options;
    options.bDataCoded = false;
    const gcatest::Bytes gca = gcatest::WriteArchive(entries, options);
    return std::string(gca.begin(), gca.end());
  }
};

// RAR 5, stored, with names of up to 2,047 bytes: the longest a RAR program stores.
struct RarForm : FormOf<CUnRar, '\\'> {
  static constexpr const char* kName = "Rar";
  // The reader hands names over with '\' between levels, as Windows writes them.
  static constexpr bool kBackslashParts = true;
  static constexpr const char* kExtension = ".rar";
  static constexpr size_t kLongest = 2047;
  static std::string Make(const std::vector<TestFile>& files) {
    std::vector<rartest::Entry> entries;
    for (const TestFile& f : files) {
      rartest::Entry e{f.name, f.data, f.name.back() == '/'};
      if (e.bFolder) e.name.pop_back();
      entries.push_back(e);
    }
    return rartest::Make(entries);
  }
};

struct FormNames {
  template <class TForm>
  static std::string GetName(int) {
    return TForm::kName;
  }
};

template <class TForm>
class ArchiveReaderTest : public ReaderTest {
protected:
  void SetUp() override {
    ReaderTest::SetUp();
    m_settings.m_bOneFolderCheck = FALSE;
  }
  // Writes stem + the format's extension; its name.
  std::string Write(const std::string& stem, const std::vector<TestFile>& files) {
    const std::string name = stem + TForm::kExtension;
    WriteArchive(name, TForm::Make(files));
    return name;
  }
  // Extracts the archive whole with the stop asked for, as the progress window's
  // button asks it, then ends the program as the job's end does (counted in
  // ProgramEnds); the result folder.
  CString RunStopped(const std::string& name, int nCount = 1, int nIndex = 0) {
    this->m_job.m_context.RequestStop();
    ReaderTest::ProgramEnds() = 0;
    const CProgressDlg::PFN_ENDPROGRAM pfnOld = CProgressDlg::SetEndProgramHandler(&ReaderTest::CountProgramEnd);
    const CString strResult = this->template RunAll<typename TForm::Reader>(name, nCount, nIndex);
    CProgressDlg::EndProgramIfStopped(this->m_job.m_context);
    CProgressDlg::SetEndProgramHandler(pfnOld);
    return strResult;
  }
  // Writes the archive and extracts it whole; the result folder.
  CString Extract(const std::string& stem, const std::vector<TestFile>& files) {
    return RunAll<typename TForm::Reader>(Write(stem, files));
  }
};

using AllForms = ::testing::Types<ZipForm, LzhForm, TarForm, CabForm, GcaForm, RarForm>;
TYPED_TEST_SUITE(ArchiveReaderTest, AllForms, FormNames);

TYPED_TEST(ArchiveReaderTest, NamesAreWrittenWholeUpToTheSystemsLimitsAndRefusedBeyond) {
  std::vector<TestFile> files;
  for (const namecases::NameCase& c : namecases::Cases(TypeParam::kLongest))
    files.push_back({c.name, std::to_string(files.size())});
  files.push_back({"fine.txt", "after"});
  this->Extract("names", files);
  namecases::Expect(this->OutPath("names"), this->Log(), TypeParam::kSeparator, TypeParam::kLongest);
  EXPECT_TRUE(this->Messages().empty());
  EXPECT_EQ(bftest::ReadFileBytes(this->OutPath("names/fine.txt")), "after");
}

// No Windows name holds a control character, and one written as it stands would
// move the terminal of whoever lists the folder: such an entry is refused by name,
// the characters shown escaped, and the entries around it are written.
TYPED_TEST(ArchiveReaderTest, NamesWithControlCharactersAreRefusedAloud) {
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"esc\x1b[31m.txt", "esc\\x1b[31m.txt"}, {"bell\a.txt", "bell\\x07.txt"},
      {"cr\r.txt", "cr\\x0d.txt"},           {"lf\n.txt", "lf\\x0a.txt"},
      {"tab\t.txt", "tab\\x09.txt"},          {"del\x7f.txt", "del\\x7f.txt"},
      {"dir\x01/in.txt", "dir\\x01/in.txt"}, {"us\x1f.txt", "us\\x1f.txt"},
  };
  std::vector<TestFile> files;
  for (const auto& name : refused) files.push_back({name.first, "bad"});
  // The neighbours of the control ranges are plain characters.
  for (const char* name : {"fine.txt", "sp ace.txt", "ti~lde.txt"}) files.push_back({name, "good"});
  this->Extract("controls", files);
  EXPECT_EQ(this->FilesUnder(this->OutPath("")),
            (std::set<std::string>{"controls/", "controls/fine.txt", "controls/sp ace.txt", "controls/ti~lde.txt"}));
  for (const auto& name : refused)
    EXPECT_NE(this->Log().find("[不正なﾌｧｲﾙ名]->" + PartedBy(name.second, TypeParam::kSeparator) + "\r\n"),
              std::string::npos)
        << name.second << "\n" << this->Log();
  EXPECT_TRUE(this->Messages().empty());
}

// A stop asked for in the progress window reaches every reader through its run's
// context: the entry it was writing goes, the run ends there, and the program is
// then asked to end once.
TYPED_TEST(ArchiveReaderTest, AStopInTheRunsContextEndsTheRunAndLeavesNothingBehind) {
  this->m_settings.m_bUnCompressAutoFolder = FALSE;
  const std::string name = this->Write("stop", {{"x.bin", ziptest::Noise(3000000)}, {"y.txt", "y"}});
  const CString strResult = this->RunStopped(name);

  EXPECT_EQ(strResult, "");
  EXPECT_TRUE(this->FilesUnder(this->OutPath("")).empty());
  EXPECT_EQ(this->Log(), "");
  EXPECT_EQ(ReaderTest::ProgramEnds(), 1);
  EXPECT_FALSE(this->m_job.m_context.IsStopRequested()) << "a handler that returns lets the program go on";
}

// A run stopped before it wrote a file takes away the folders it made, the
// automatic folder and the archive's folder entries with it: nothing is left of it.
TYPED_TEST(ArchiveReaderTest, AStopBeforeAnyFileIsWrittenLeavesNoFolderBehind) {
  const std::string name =
      this->Write("stopped", {{"dir/", ""}, {"dir/sub/", ""}, {"dir/x.bin", ziptest::Noise(300000)}, {"y.txt", "y"}});
  bftest::WriteFileBytes(this->OutPath("there/before.txt"), "kept");
  const CString strResult = this->RunStopped(name);

  EXPECT_EQ(strResult, "");
  EXPECT_EQ(this->FilesUnder(this->OutPath("")), (std::set<std::string>{"there/", "there/before.txt"}));
  EXPECT_EQ(ReaderTest::ProgramEnds(), 1);
}

// A command over several archives runs one archive after another: a stop that comes
// between two of them leaves the first as written and nothing of the second.
TYPED_TEST(ArchiveReaderTest, AStopBetweenTwoArchivesLeavesTheSecondUnread) {
  const std::string first = this->Write("first", {{"a.txt", "a"}});
  const std::string second = this->Write("second", {{"b.txt", "b"}});
  this->template RunAll<typename TypeParam::Reader>(first, 2, 0);
  EXPECT_EQ(this->RunStopped(second, 2, 1), "");
  EXPECT_EQ(ReaderTest::ProgramEnds(), 1);
  EXPECT_EQ(this->FilesUnder(this->OutPath("")), (std::set<std::string>{"first/", "first/a.txt"}));
  EXPECT_EQ(this->Log(), "");
}

// The formats whose run ends at a write that fails (a cabinet's walk logs the file
// and goes on, which its own suite covers).
template <class TForm>
class WriteFailureEndsRunTest : public ArchiveReaderTest<TForm> {};

using WriteFailureEndsForms = ::testing::Types<ZipForm, LzhForm, TarForm, GcaForm, RarForm>;
TYPED_TEST_SUITE(WriteFailureEndsRunTest, WriteFailureEndsForms, FormNames);

TYPED_TEST(WriteFailureEndsRunTest, FullDiskEndsTheRunWithAMessageAndRemovesThePartialFile) {
  this->m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
  const std::string name =
      this->Write("large", {{"small.txt", "s"}, {"large.bin", ziptest::Text(3000000), true}, {"after.txt", "a"}});
  CString strResult;
  this->WithFileSizeLimit(1000000, [&] { strResult = this->template RunAll<typename TypeParam::Reader>(name); });

  EXPECT_EQ(strResult, "");
  EXPECT_EQ(this->FilesUnder(this->OutPath("large")), (std::set<std::string>{"small.txt"}));
  EXPECT_EQ(this->Log(), "[書き込みｴﾗｰ]->large.bin\r\n");
  EXPECT_EQ(this->Messages(), std::vector<std::string>{std::string(UiText(kReaderWriteFailed))});
}

// The formats that ask the same-name dialog (GCA asks its own yes-or-no question once
// a run, which its own suite covers).
template <class TForm>
class SameNameDialogReaderTest : public ArchiveReaderTest<TForm> {};

using SameNameDialogForms = ::testing::Types<ZipForm, LzhForm, TarForm, CabForm, RarForm>;
TYPED_TEST_SUITE(SameNameDialogReaderTest, SameNameDialogForms, FormNames);

TYPED_TEST(SameNameDialogReaderTest, AnEntryASameNameAnswerLeavesUnwrittenIsLogged) {
  // Nobody answers the question (a run without a screen): it is cancelled, which ends
  // the run at that entry. "Skip all" from an earlier archive passes over it.
  this->m_script.CancelUnscriptedDialogs();
  const std::vector<TestFile> files = {{"a.txt", "new a"}, {"b.txt", "new b"}};
  const struct {
    bool skipAll;
    std::set<std::string> files;
    const char* log;
  } cases[] = {
      {false, {"same/", "same/a.txt"}, "[同名ﾌｧｲﾙのため中止]->a.txt\r\n"},
      {true, {"same/", "same/a.txt", "same/b.txt"}, "[同名ﾌｧｲﾙのため未作成]->a.txt\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.skipAll);
    std::filesystem::remove_all(this->OutPath(""));
    bftest::WriteFileBytes(this->OutPath("same/a.txt"), "old a");
    this->m_job.m_context.log.Clear();
    this->m_job.m_context.SkipAll = c.skipAll;
    this->m_job.m_context.CancelAll = 0;
    this->Extract("same", files);
    EXPECT_EQ(this->FilesUnder(this->OutPath("")), c.files);
    EXPECT_EQ(bftest::ReadFileBytes(this->OutPath("same/a.txt")), "old a");
    EXPECT_EQ(this->Log(), c.log);
    EXPECT_TRUE(this->Logged());
    EXPECT_EQ(this->m_job.m_context.CancelAll.load(), c.skipAll ? 0 : 1);
  }
}

// The same-name question's rename answer names one file in the entry's own
// folder: a name holding a path (a way up, a folder below, either separator) is
// refused by the rename box, which stays open, and the entry is written under
// the plain name given then, inside the destination.
TYPED_TEST(SameNameDialogReaderTest, ARenameAnswerHoldingAPathIsRefusedAndTheEntryStaysInside) {
  const char* const kPaths[] = {"..\\x.txt", "../x.txt", "a\\b.txt", "a/b.txt", "..", "."};
  bftest::WriteFileBytes(this->OutPath("same/a.txt"), "old a");
  std::filesystem::create_directories(this->OutPath("same/a"));
  this->m_script.AnswerDialog(bftest::Target::Dialog(IDD_SAME_NAME), IDC_RENAME_AS);
  std::vector<bool> stayedOpen;
  this->m_script.OnDialog(bftest::Target::Dialog(IDD_RENAME), [&](HWND dlg) {
    for (const char* name : kPaths) {
      bftest::SetText(dlg, IDC_NEW_NAME, name);
      bftest::Click(dlg, IDOK);
      stayedOpen.push_back(::IsWindow(dlg) && ::IsWindowVisible(dlg));
    }
    bftest::SetText(dlg, IDC_NEW_NAME, "renamed.txt");
    bftest::Click(dlg, IDOK);
  });
  this->m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
  this->Extract("same", {{"a.txt", "new a"}});
  EXPECT_EQ(this->m_script.Pending(), 0u);
  EXPECT_EQ(stayedOpen, std::vector<bool>(std::size(kPaths), true));
  EXPECT_EQ(this->Messages(), std::vector<std::string>(std::size(kPaths), std::string(UiText(IDS_RENAME_REFUSED))));
  EXPECT_EQ(this->FilesUnder(this->OutPath("")), (std::set<std::string>{"same/", "same/a/", "same/a.txt", "same/renamed.txt"}));
  EXPECT_EQ(bftest::ReadFileBytes(this->OutPath("same/a.txt")), "old a");
  EXPECT_EQ(bftest::ReadFileBytes(this->OutPath("same/renamed.txt")), "new a");
  EXPECT_EQ(this->Log(), "");
}

// A file already there is replaced only by a whole new one, whichever way the
// same-name question is answered: where the entry fails (its data damaged, the disk
// full) the old file stays as it was, and nothing of the new one is left beside it.
TYPED_TEST(SameNameDialogReaderTest, AFileIsReplacedOnlyByAWholeNewOne) {
  const std::string data = ziptest::Text(1500000);
  const std::string sound = TypeParam::Make({{"a.txt", data}, {"b.txt", "b"}});
  // Stored data, found by a piece of its middle (a cabinet parts it in blocks).
  const size_t nMiddle = sound.find(data.substr(data.size() / 2, 64));
  ASSERT_NE(nMiddle, std::string::npos) << "stored data";
  std::string damaged = sound;
  if (TypeParam::kChecksData)
    damaged[nMiddle] ^= 0x20;
  else
    damaged.resize(nMiddle);
  enum Fault { kNone, kDamaged, kFullDisk };
  enum Answer { kYes, kYesToAll, kAnsweredBefore };  // the last: "yes to all" in an earlier archive
  for (const Fault fault : {kNone, kDamaged, kFullDisk}) {
    for (const Answer answer : {kYes, kYesToAll, kAnsweredBefore}) {
      SCOPED_TRACE(testing::Message() << "fault " << fault << ", answer " << answer);
      std::filesystem::remove_all(this->OutPath(""));
      bftest::WriteFileBytes(this->OutPath("replace/a.txt"), "old a");
      this->m_job.m_context.log.Clear();
      this->m_job.m_context.CancelAll = 0;
      this->m_job.m_context.OverwriteAll = answer == kAnsweredBefore;
      if (answer != kAnsweredBefore)
        this->m_script.AnswerDialog(bftest::Target::Dialog(IDD_SAME_NAME),
                                    answer == kYes ? IDC_OVERWRITE : IDC_OVERWRITE_ALL);
      this->m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
      const std::string name = std::string("replace") + TypeParam::kExtension;
      this->WriteArchive(name, fault == kDamaged ? damaged : sound);
      if (fault == kFullDisk)
        this->WithFileSizeLimit(1000000, [&] { this->template RunAll<typename TypeParam::Reader>(name); });
      else
        this->template RunAll<typename TypeParam::Reader>(name);
      EXPECT_EQ(this->m_script.Pending(), 0u);
      const std::set<std::string> files = this->FilesUnder(this->OutPath("replace"));
      EXPECT_EQ(files.count("a.txt"), 1u);
      for (const std::string& file : files) EXPECT_TRUE(file == "a.txt" || file == "b.txt") << file;
      if (fault == kNone) {
        EXPECT_TRUE(bftest::ReadFileBytes(this->OutPath("replace/a.txt")) == data);
        EXPECT_EQ(this->Log(), "");
      } else {
        EXPECT_EQ(bftest::ReadFileBytes(this->OutPath("replace/a.txt")), "old a");
        EXPECT_NE(this->Log().find("a.txt\r\n"), std::string::npos) << this->Log();
      }
    }
  }
}

// The password of an encrypted entry is asked once the same-name question has been
// answered yes: a cancel, or three wrong passwords, leave the file already there as
// it was.
class EncryptedEntryReplaceTest : public ReaderTest {
public:
  using ReaderTest::RunAll;
};

TEST_F(EncryptedEntryReplaceTest, ACancelledOrWrongPasswordLeavesTheOldFile) {
  ziptest::Entry locked = ziptest::Deflated("a.txt", ziptest::Text(5000));
  locked.password = "secret";
  struct Case {
    const char* what;
    std::string archive;  // its name
    std::string bytes;
    std::string entry;    // encrypted, below the automatic folder
    std::function<void(EncryptedEntryReplaceTest&, const std::string&)> run;
  } const cases[] = {
      {"zip", "locked.zip", ziptest::MakeZip({locked, ziptest::Stored("b.txt", "b")}), "a.txt",
       [](EncryptedEntryReplaceTest& t, const std::string& name) { t.RunAll<CUnZip>(name); }},
      {"rar", "locked.rar", bftest::ReadFileBytes(bftest::FixturePath("rar/rar4_encrypted.rar")), "b.txt",
       [](EncryptedEntryReplaceTest& t, const std::string& name) { t.RunAll<CUnRar>(name); }},
  };
  m_script.CancelUnscriptedDialogs();  // the password prompts not answered wrong below
  m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
  for (const Case& c : cases) {
    for (const int nWrong : {0, 3}) {  // 0: the prompt is cancelled
      SCOPED_TRACE(testing::Message() << c.what << ", wrong passwords " << nWrong);
      std::filesystem::remove_all(OutPath(""));
      const std::string stem = c.archive.substr(0, c.archive.find('.'));
      const std::string old = OutPath(stem + "/" + c.entry);
      bftest::WriteFileBytes(old, "old");
      m_job.m_context.log.Clear();
      m_job.m_context.CancelAll = m_job.m_context.OverwriteAll = 0;
      m_credentials = CredentialCache();  // a cancel is kept for the rest of a command
      m_settings.m_bOneFolderCheck = FALSE;
      m_script.AnswerDialog(bftest::Target::Dialog(IDD_SAME_NAME), IDC_OVERWRITE);
      for (int i = 0; i < nWrong; ++i)
        m_script.OnDialog(bftest::Target::Dialog(IDD_PASSWORD), [](HWND dlg) {
          bftest::SetText(dlg, IDC_PASSWORD, "wrong");
          bftest::Click(dlg, IDOK);
        });
      WriteArchive(c.archive, c.bytes);
      c.run(*this, c.archive);
      EXPECT_EQ(m_script.Pending(), 0u);
      EXPECT_EQ(bftest::ReadFileBytes(old), "old");
      for (const std::string& file : FilesUnder(OutPath(stem)))
        EXPECT_EQ(file.find("~bf"), std::string::npos) << file;
      // Told in the log, or by the message that gives up after the third try.
      EXPECT_TRUE(Logged() || !Messages().empty());
    }
  }
}

// An archive made by hand may hold one name twice: the second meets the first as a
// file already there, and the same question keeps the first.
TYPED_TEST(SameNameDialogReaderTest, AnEntryNamedTwiceMeetsTheFirstAsAFileAlreadyThere) {
  this->m_script.CancelUnscriptedDialogs();
  this->Extract("twice", {{"twice.txt", "first"}, {"twice.txt", "second"}, {"after.txt", "a"}});
  EXPECT_EQ(this->FilesUnder(this->OutPath("")), (std::set<std::string>{"twice/", "twice/twice.txt"}));
  EXPECT_EQ(bftest::ReadFileBytes(this->OutPath("twice/twice.txt")), "first");
  EXPECT_EQ(this->Log(), "[同名ﾌｧｲﾙのため中止]->twice.txt\r\n");
}

// The formats that keep folders (a cabinet does not).
template <class TForm>
class FolderKeepingReaderTest : public ArchiveReaderTest<TForm> {};

using FolderKeepingForms = ::testing::Types<ZipForm, LzhForm, TarForm, GcaForm, RarForm>;
TYPED_TEST_SUITE(FolderKeepingReaderTest, FolderKeepingForms, FormNames);

// A folder's time is the one the archive keeps for it, also when files were written
// into it after its entry. Every form gives its entries one time, which the file
// written last bears too.
TYPED_TEST(FolderKeepingReaderTest, FoldersTakeTheirStoredTimesOnceWhatTheyHoldIsWritten) {
  this->Extract("times", {{"dir/", ""}, {"dir/sub/", ""}, {"dir/sub/file.txt", "x"}, {"dir/later.txt", "y"}});
  const std::string later = this->OutPath("times/dir/later.txt");
  ASSERT_EQ(bftest::ReadFileBytes(later), "y");
  const auto stored = std::filesystem::last_write_time(later);
  EXPECT_EQ(std::filesystem::last_write_time(this->OutPath("times/dir/sub")), stored);
  EXPECT_EQ(std::filesystem::last_write_time(this->OutPath("times/dir")), stored);
  EXPECT_EQ(this->Log(), "");
}

// The formats whose names hold their levels (LZH keeps its folders apart, which its
// own suite covers).
template <class TForm>
class PathNamedReaderTest : public ArchiveReaderTest<TForm> {};

using PathNamedForms = ::testing::Types<ZipForm, TarForm, CabForm, GcaForm, RarForm>;
TYPED_TEST_SUITE(PathNamedReaderTest, PathNamedForms, FormNames);

TYPED_TEST(PathNamedReaderTest, RefusesEntriesThatWouldLeaveTheDestination) {
  std::vector<std::string> hostile = {"../escape.txt", "/abs.txt", "C:/drive.txt", "C:", "a/../../up.txt", "..", "a/.."};
  // Where '\' parts the levels these leave too; in a TAR name it is a character,
  // and each is one file's name inside the destination.
  const std::vector<std::string> backslashed = {"\\lead.txt", "a\\..\\..\\up2.txt", "C:\\drive2.txt"};
  if (TypeParam::kBackslashParts) hostile.insert(hostile.end(), backslashed.begin(), backslashed.end());
  std::vector<TestFile> files;
  for (const std::string& name : hostile) files.push_back({name, "bad"});
  if (!TypeParam::kBackslashParts)
    for (const std::string& name : backslashed) files.push_back({name, name});
  // A leading "./" names the destination itself.
  files.push_back({"./fine/ok.txt", "good"});
  this->Extract("hostile", files);

  EXPECT_EQ(this->FilesUnder(this->m_dir.Posix()).count("escape.txt"), 0u);
  std::set<std::string> written = {"hostile/", "hostile/fine/", "hostile/fine/ok.txt"};
  if (!TypeParam::kBackslashParts)
    for (const std::string& name : backslashed) written.insert("hostile/" + name);
  EXPECT_EQ(this->FilesUnder(this->OutPath("")), written);
  for (const std::string& name : hostile)
    EXPECT_NE(this->Log().find("[不正なﾊﾟｽ]->" + PartedBy(name, TypeParam::kSeparator) + "\r\n"), std::string::npos)
        << name << "\n" << this->Log();
  EXPECT_TRUE(this->Logged());
}

}  // namespace
