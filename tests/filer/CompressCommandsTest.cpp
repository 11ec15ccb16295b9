// The compress commands of the main window on temporary trees: every format the
// program writes, made from the file list's selection and read back by a peer
// tool; the refusal of an output that is one of its sources; the current folder
// compressed whole; the two panes' selection; and the options dialog scripted.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BrineFarrowApp.h"
#include "JobCommandTest.h"
#include "window/MainFilerDlg.h"
#include "window/MainMessages.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "resource.h"
#include "MainFilerDlgAccess.h"

namespace {

namespace fs = std::filesystem;
using filertest::GoTo;

const char kOutputIsSource[] =
    "入力ファイル名と出力ファイル名が同じため上書きできません。\r\n圧縮ファイル名を変更するか出力先を変更してください。";

std::string Lines(size_t n, const char* word) {
  std::string s;
  while (s.size() < n) s += std::string(word) + " line " + std::to_string(s.size()) + "\n";
  return s.substr(0, n);
}

std::string Binary(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; i++) s[i] = static_cast<char>((i * 7919u) >> 3);
  return s;
}

class CompressCommandsTest : public filertest::JobCommandTest {
protected:
  // The archivers that are not packaged stand in (7zz is the real one), and so
  // does the desktop's file manager.
  CompressCommandsTest() : JobCommandTest({"rar", "gcac", "xdg-open"}) {
    CAppSettings& s = theApp.m_settings;
    s.m_bCompressAfterOpen = s.m_bFolderCompressAfterOpen = s.m_bItemCompressAfterOpen = FALSE;
    s.m_bCompressEachMode = s.m_bFolderCompressEachMode = 0;
    s.m_bCompressAutoFolder = s.m_bItemCompressAutoFolder = FALSE;
    s.m_n7zMode = 1;
    s.m_strDefCompressPath = Win("out").c_str();
    s.m_strDefFolderCompressPath = Win("outf").c_str();
    s.m_strDefItemCompressPath = Win("outi").c_str();
    Put("work/a.txt", Lines(3000, "alpha"));
    Put("work/b.bin", Binary(5000));
    Put("work/sub/c.txt", "charlie");
    Put("work/sub/deep/er/d.txt", Lines(700, "delta"));
    fs::create_directories(Posix("work/empty"));
  }

  // What the archive holds, extracted by the peer into a fresh folder.
  ::testing::AssertionResult PeerExtract(const std::string& tool, std::string command, const std::string& archive,
                                         const std::string& into) {
    ::testing::AssertionResult have = bftest::NeedTool(tool);
    if (!have) return have;
    fs::remove_all(Posix(into));
    fs::create_directories(Posix(into));
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"ARCHIVE", bftest::Quote(Posix(archive))},
                                     {"OUT", bftest::Quote(Posix(into))}}) {
      for (size_t at; (at = command.find(key)) != std::string::npos;) command.replace(at, key.size(), value);
    }
    std::string output;
    if (bftest::RunTool("cd " + bftest::Quote(Posix(into)) + " && " + command, &output) != 0)
      return ::testing::AssertionFailure() << command << "\n" << output;
    return ::testing::AssertionSuccess();
  }
};

// Every format the program writes itself or through 7zz, from the file list's
// selection to the configured folder, read back by a peer byte for byte.
TEST_F(CompressCommandsTest, EveryFormatIsWrittenFromTheSelectionAndReadBackByAPeer) {
  struct Case {
    CompressFormat type;
    std::vector<std::string> selected;
    std::vector<std::string> outputs;  // in out/
    const char* tool;
    const char* extract;  // ARCHIVE, OUT
    short n7zMode;
    BOOL eachMode;
  } const cases[] = {
      {kFormatZip, {"a.txt", "b.bin"}, {"a.zip"}, "7zz", "7zz x -y -oOUT ARCHIVE", 1, 0},
      {kFormatZip, {"a.txt", "b.bin"}, {"a.zip", "b.zip"}, "7zz", "7zz x -y -oOUT ARCHIVE", 1, 1},
      {kFormatLzh, {"a.txt", "b.bin"}, {"a.lzh"}, "lhasa", "lhasa xq ARCHIVE", 1, 0},
      {kFormatCab, {"a.txt", "b.bin"}, {"a.cab"}, "cabextract", "cabextract -q -d OUT ARCHIVE", 1, 0},
      {kFormatTgz, {"a.txt", "b.bin"}, {"a.tar.gz"}, "bsdtar", "bsdtar -xf ARCHIVE -C OUT", 1, 0},
      {kFormatTbz, {"a.txt", "b.bin"}, {"a.tar.bz2"}, "bsdtar", "bsdtar -xf ARCHIVE -C OUT", 1, 0},
      {kFormatTar, {"a.txt", "b.bin"}, {"a.tar"}, "bsdtar", "bsdtar -xf ARCHIVE -C OUT", 1, 0},
      {kFormatGzip, {"a.txt"}, {"a.txt.gz"}, "gzip", "gzip -dc ARCHIVE > OUT/a.txt", 1, 0},
      {kFormatBzip2, {"b.bin"}, {"b.bin.bz2"}, "bzip2", "bzip2 -dc ARCHIVE > OUT/b.bin", 1, 0},
      {kFormat7z, {"a.txt", "b.bin"}, {"a.7z"}, "7zz", "7zz x -y -oOUT ARCHIVE", 1, 0},
      {kFormat7z, {"a.txt", "b.bin"}, {"a.zip"}, "bsdtar", "bsdtar -xf ARCHIVE -C OUT", 0, 0},
      // begin-base64, which uudeview does not name; uudecode takes LF line ends.
      {kFormatBase64, {"a.txt"}, {"a.b64"}, "uudecode", "tr -d '\\r' < ARCHIVE | uudecode -o OUT/a.txt", 1, 0},
      {kFormatUue, {"a.txt", "b.bin"}, {"a.uue"}, "uudeview", "uudeview -i -q -p OUT ARCHIVE", 1, 0},
      {kFormatXxe, {"b.bin"}, {"b.xxe"}, "uudeview", "uudeview -i -q -p OUT ARCHIVE", 1, 0},
      {kFormatBinHex, {"a.txt"}, {"a.hqx"}, "uudeview", "uudeview -i -q -p OUT ARCHIVE", 1, 0},
  };
  Run([&](CMainFilerDlg& dlg, HWND) {
    GoTo(dlg, WinFolder("work"));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.outputs[0] + (c.eachMode ? " one per file" : ""));
      theApp.m_settings.m_nCompressType = c.type;
      theApp.m_settings.m_n7zMode = c.n7zMode;
      theApp.m_settings.m_bCompressEachMode = c.eachMode;
      fs::remove_all(Posix("out"));
      SelectFiles(dlg, c.selected);
      Command(dlg, ID_COMPRESS_FILES_CONFIGURED);
      EXPECT_TRUE(::IsWindowEnabled(dlg.m_hWnd));
      std::map<std::string, std::string> got;
      for (const std::string& output : c.outputs) {
        ASSERT_TRUE(fs::is_regular_file(Posix("out/" + output)));
        ASSERT_TRUE(PeerExtract(c.tool, c.extract, "out/" + output, "peer"));
        for (const auto& entry : bftest::FileTree(Posix("peer"))) got.insert(entry);
      }
      std::map<std::string, std::string> expected;
      for (const std::string& name : c.selected) expected[name] = Bytes("work/" + name);
      bftest::ExpectSameTree(expected, got);
    }
  });
  EXPECT_TRUE(Messages().empty()) << Messages()[0];
}

// The archivers that are not packaged run as recording stand-ins: each is
// handed the archive it is to make, from the files, the folder or the panes.
TEST_F(CompressCommandsTest, RarAndGcaAreMadeByTheirArchiversInTheChosenFolder) {
  CAppSettings& s = theApp.m_settings;
  const struct {
    const char* program;
    UINT command;
    CompressFormat format;  // for the files
    FolderFormat folderFormat;  // for the folder and the pane
    const char* output;
  } cases[] = {
      {"rar", ID_COMPRESS_FILES_HERE, kFormatRar, kFolderRar, "work/a.rar"},
      {"gcac", ID_COMPRESS_FILES_HERE, kFormatGca, kFolderGca, "work/a.gca"},
      {"rar", ID_COMPRESS_FOLDER_CONFIGURED, kFormatRar, kFolderRar, "outf/work.rar"},
      {"gcac", ID_COMPRESS_FOLDER_CONFIGURED, kFormatGca, kFolderGca, "outf/work.gca"},
      {"rar", ID_COMPRESS_PANE_CONFIGURED, kFormatRar, kFolderRar, "outi/a.rar"},
      {"gcac", ID_COMPRESS_PANE_CONFIGURED, kFormatGca, kFolderGca, "outi/a.gca"},
  };
  Run([&](CMainFilerDlg& dlg, HWND) {
    GoTo(dlg, WinFolder("work"));
    for (const auto& c : cases) {
      SCOPED_TRACE(c.output);
      s.m_nCompressType = c.format;
      s.m_nFolderCompressType = s.m_nItemCompressType = c.folderFormat;
      const bool panes = c.command == ID_COMPRESS_PANE_CONFIGURED;
      if (panes && dlg.FilerMode() == kOnePane) dlg.SendMessage(WM_TOGGLE_PANES);
      if (panes)
        SelectPaneItems(dlg, {"fa.txt"});
      else
        SelectFiles(dlg, {"a.txt"});
      Command(dlg, c.command);
      const std::vector<std::string> args = m_stand.WaitFor(c.program).args;
      // rar writes under a name of the run's own beside the archive, renamed at its end.
      const std::filesystem::path archive = Posix(c.output);
      const std::string beside = (archive.parent_path() / "~bf").string();
      bool named = false;
      for (const std::string& arg : args)
        named = named || arg == archive.string() ||
                (arg.compare(0, beside.size(), beside) == 0 && std::filesystem::path(arg).extension() == archive.extension());
      EXPECT_TRUE(named) << "the archive is among the arguments";
    }
    dlg.SendMessage(WM_TOGGLE_PANES);
  });
}

// An output that would be one of the selected files is refused before anything
// is written: the one archive's name, a per-file output, and a name the options
// dialog gives.
TEST_F(CompressCommandsTest, OutputThatIsOneOfTheSourcesIsRefused) {
  Put("work/x.zip", "an archive the user keeps");
  Put("work/x.txt", "x");
  Put("work/y.txt.gz", "kept as well");
  Put("work/y.txt", "y");
  struct Case {
    const char* label;
    CompressFormat type;
    BOOL eachMode;
    std::vector<std::string> selected;
    const char* kept;
  } const cases[] = {
      {"one archive named after a selected archive", kFormatZip, 0, {"x.zip", "x.txt"}, "work/x.zip"},
      {"a per-file output that is selected", kFormatGzip, 1, {"y.txt", "y.txt.gz"}, "work/y.txt.gz"},
  };
  Run([&](CMainFilerDlg& dlg, HWND) {
    GoTo(dlg, WinFolder("work"));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.label);
      const std::string before = Bytes(c.kept);
      const size_t asked = Messages().size();
      theApp.m_settings.m_nCompressType = c.type;
      theApp.m_settings.m_bCompressEachMode = c.eachMode;
      SelectFiles(dlg, c.selected);
      Command(dlg, ID_COMPRESS_FILES_HERE);
      ASSERT_EQ(Messages().size(), asked + 1);
      EXPECT_EQ(Messages().back(), kOutputIsSource);
      EXPECT_EQ(Bytes(c.kept), before);
      EXPECT_TRUE(::IsWindowEnabled(dlg.m_hWnd));
    }
    // The dialog gives a name typed without its extension the format's, and that
    // names the archive it would replace.
    theApp.m_settings.m_nCompressType = kFormatZip;
    theApp.m_settings.m_bCompressEachMode = 0;
    theApp.m_settings.m_bCompressSamePath = TRUE;
    m_script.OnDialog(bftest::Target::Dialog(IDD_FILE_COMPRESS), [](HWND d) {
      bftest::SetText(d, IDC_ARCHIVE_NAME, "x");
      bftest::Click(d, IDOK);
    });
    SelectFiles(dlg, {"x.zip", "x.txt"});
    const size_t asked = Messages().size();
    Command(dlg, ID_COMPRESS_FILES_DIALOG);
    ASSERT_EQ(Messages().size(), asked + 1);
    EXPECT_EQ(Messages().back(), kOutputIsSource);
    EXPECT_EQ(Bytes("work/x.zip"), "an archive the user keeps");
  });
}

// The current folder compressed whole "here" in every folder format: the
// archive beside the folder, named after it, holding the deep tree and, where
// the format has folder entries, the empty subfolder; the view then shows the
// folder where the archive is.
TEST_F(CompressCommandsTest, CurrentFolderIsCompressedWholeBesideItselfAndTheViewFollows) {
  const std::map<std::string, std::string> files = {
      {"work/a.txt", Bytes("work/a.txt")},
      {"work/b.bin", Bytes("work/b.bin")},
      {"work/sub/c.txt", Bytes("work/sub/c.txt")},
      {"work/sub/deep/er/d.txt", Bytes("work/sub/deep/er/d.txt")},
  };
  const struct {
    FolderFormat type;
    const char* archive;
    bool keepsEmptyFolders;
  } cases[] = {
      {kFolderZip, "work.zip", true},    {kFolderLzh, "work.lzh", true}, {kFolderCab, "work.cab", false},
      {kFolderTgz, "work.tar.gz", true}, {kFolderTbz, "work.tar.bz2", true}, {kFolderTar, "work.tar", true},
      {kFolder7z, "work.7z", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    theApp.m_settings.m_nFolderCompressType = c.type;
    Run([&](CMainFilerDlg& dlg, HWND) {
      GoTo(dlg, WinFolder("work"));
      Command(dlg, ID_COMPRESS_FOLDER_HERE);
      EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder), bftest::WinPathOf(m_dir.Posix()) + "\\")
          << "the view is where the archive is";
    });
    ASSERT_TRUE(fs::is_regular_file(Posix(c.archive)));
    ASSERT_TRUE(PeerExtract("bsdtar", "bsdtar -xf ARCHIVE -C OUT", c.archive, "peer"));
    std::map<std::string, std::string> got;
    bool emptyKept = false;
    for (const auto& [path, bytes] : bftest::FileTree(Posix("peer"))) {
      if (path == "work/empty/") emptyKept = true;
      if (path.back() != '/') got[path] = bytes;
    }
    bftest::ExpectSameTree(files, got);
    EXPECT_EQ(emptyKept, c.keepsEmptyFolders) << "the empty subfolder";
    fs::remove(Posix(c.archive));
  }
  EXPECT_TRUE(Messages().empty());
}

// The desktop commands of the three families write to the desktop folder: the
// files' archive named after the first file, the folder's after the folder,
// the panes' after the first item.
TEST_F(CompressCommandsTest, DesktopCommandsWriteToTheDesktopFolder) {
  theApp.m_settings.m_nCompressType = kFormatTar;
  theApp.m_settings.m_nFolderCompressType = kFolderTar;
  theApp.m_settings.m_nItemCompressType = kFolderTar;
  Run([&](CMainFilerDlg& dlg, HWND) {
    GoTo(dlg, WinFolder("work"));
    SelectFiles(dlg, {"b.bin", "a.txt"});
    Command(dlg, ID_COMPRESS_FILES_DESKTOP);
    GoTo(dlg, WinFolder("work/sub"));
    Command(dlg, ID_COMPRESS_FOLDER_DESKTOP);
    dlg.SendMessage(WM_TOGGLE_PANES);
    SelectPaneItems(dlg, {"fc.txt"});
    Command(dlg, ID_COMPRESS_PANE_DESKTOP);
    dlg.SendMessage(WM_TOGGLE_PANES);
  });
  const struct {
    const char* archive;
    std::set<std::string> entries;
  } expected[] = {
      {"a.tar", {"a.txt", "b.bin"}},
      {"sub.tar", {"sub/", "sub/c.txt", "sub/deep/", "sub/deep/er/", "sub/deep/er/d.txt"}},
      {"c.tar", {"c.txt"}},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.archive);
    ASSERT_TRUE(bftest::NeedTool("bsdtar"));
    std::string listing;
    ASSERT_EQ(bftest::RunTool("bsdtar -tf " + bftest::Quote(Desktop(e.archive)), &listing), 0) << listing;
    std::set<std::string> names;
    for (size_t start = 0, end; (end = listing.find('\n', start)) != std::string::npos; start = end + 1)
      names.insert(listing.substr(start, end - start));
    EXPECT_EQ(names, e.entries);
  }
}

// With the tray option on, a command that stops at a refusal brings the window
// back from the tray and enables it.
TEST_F(CompressCommandsTest, StopAfterTheTrayBringsTheWindowBack) {
  Put("work/x.zip", "an archive the user keeps");
  theApp.m_settings.m_bTaskTray = TRUE;
  theApp.m_settings.m_nCompressType = kFormatZip;
  Run([&](CMainFilerDlg& dlg, HWND) {
    Inside(dlg).m_tray.m_pfnNotifyIcon = [](DWORD, PNOTIFYICONDATA) -> BOOL { return TRUE; };
    GoTo(dlg, WinFolder("work"));
    SelectFiles(dlg, {"x.zip"});
    Command(dlg, ID_COMPRESS_FILES_HERE);
    EXPECT_EQ(Messages(), std::vector<std::string>{kOutputIsSource});
    EXPECT_FALSE(Inside(dlg).m_tray.IsInTray());
    EXPECT_TRUE(::IsWindowVisible(dlg.m_hWnd));
    EXPECT_TRUE(::IsWindowEnabled(dlg.m_hWnd));
  });
}

// The folder's and the panes' options dialogs decide folder and name; the
// folder's per-subfolder mode makes an archive of each subfolder, the empty one
// too.
TEST_F(CompressCommandsTest, FolderAndPaneOptionsDialogsDecideWhereAndWhat) {
  CAppSettings& s = theApp.m_settings;
  s.m_nFolderCompressType = kFolderZip;
  s.m_nItemCompressType = kFolderZip;
  s.m_bFolderCompressSamePath = s.m_bItemCompressSamePath = FALSE;
  const std::string perFolder = Win("persub"), items = Win("items");
  m_script.OnDialog(bftest::Target::Dialog(IDD_FOLDER_COMPRESS), [perFolder](HWND d) {
    bftest::SetText(d, IDC_FOLDER, perFolder.c_str());
    bftest::Click(d, IDC_EACH_MODE);
    bftest::Click(d, IDOK);
  });
  m_script.OnDialog(bftest::Target::Dialog(IDD_ITEM_COMPRESS), [items](HWND d) {
    bftest::SetText(d, IDC_FOLDER, items.c_str());
    bftest::SetText(d, IDC_ARCHIVE_NAME, "chosen.zip");
    bftest::Click(d, IDOK);
  });
  Run([&](CMainFilerDlg& dlg, HWND) {
    GoTo(dlg, WinFolder("work"));
    Command(dlg, ID_COMPRESS_FOLDER_DIALOG);
    EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder), WinFolder("work")) << "only \"here\" moves the view";
    dlg.SendMessage(WM_TOGGLE_PANES);
    SelectPaneItems(dlg, {"fb.bin", "dempty"});
    Command(dlg, ID_COMPRESS_PANE_DIALOG);
    dlg.SendMessage(WM_TOGGLE_PANES);
  });
  EXPECT_EQ(m_script.Pending(), 0u) << "both dialogs were shown";
  std::set<std::string> made;
  for (const auto& [path, bytes] : bftest::FileTree(Posix("persub"))) made.insert(path);
  EXPECT_EQ(made, (std::set<std::string>{"empty.zip", "sub.zip"}));
  const std::vector<std::string> sub = filertest::ZipEntryNames(Posix("persub/sub.zip"));
  EXPECT_EQ(std::set<std::string>(sub.begin(), sub.end()),
            (std::set<std::string>{"sub/", "sub/c.txt", "sub/deep/", "sub/deep/er/", "sub/deep/er/d.txt"}));
  const std::vector<std::string> chosen = filertest::ZipEntryNames(Posix("items/chosen.zip"));
  EXPECT_EQ(std::set<std::string>(chosen.begin(), chosen.end()), (std::set<std::string>{"b.bin", "empty/"}));
}

// With open-after set, the destination is shown in the file manager once the
// archive is made; a cancelled dialog shows nothing.
TEST_F(CompressCommandsTest, AfterOpenShowsTheDestinationOnlyWhenAnArchiveWasMade) {
  CAppSettings& s = theApp.m_settings;
  s.m_nCompressType = kFormatZip;
  s.m_bCompressAfterOpen = TRUE;
  s.m_bItemCompressAfterOpen = TRUE;
  m_script.AnswerDialog(bftest::Target::Dialog(IDD_ITEM_COMPRESS), IDCANCEL);
  Run([&](CMainFilerDlg& dlg, HWND) {
    GoTo(dlg, WinFolder("work"));
    SelectFiles(dlg, {"a.txt"});
    Command(dlg, ID_COMPRESS_FILES_HERE);
    const bftest::StartedProgram shown = m_stand.WaitFor("xdg-open");
    ASSERT_EQ(shown.args.size(), 1u);
    EXPECT_EQ(shown.args[0], Posix("work"));

    dlg.SendMessage(WM_TOGGLE_PANES);
    SelectPaneItems(dlg, {"fa.txt"});
    Command(dlg, ID_COMPRESS_PANE_DIALOG);
    EXPECT_EQ(m_script.Pending(), 0u);
    dlg.SendMessage(WM_TOGGLE_PANES);
  });
  EXPECT_TRUE(fs::exists(Posix("work/a.zip")));
  EXPECT_FALSE(m_stand.WasStarted("xdg-open")) << "nothing shown after the cancelled dialog";
}

// An archive of the current folder that would replace a file inside the very
// tree it is made from is refused; beside the tree it is made.
TEST_F(CompressCommandsTest, FolderArchiveThatWouldReplaceAFileInsideItsTreeIsRefused) {
  Put("work/sub/work.zip", "kept inside the tree");
  theApp.m_settings.m_nFolderCompressType = kFolderZip;
  theApp.m_settings.m_strDefFolderCompressPath = Win("work/sub").c_str();
  Run([&](CMainFilerDlg& dlg, HWND) {
    GoTo(dlg, WinFolder("work"));
    Command(dlg, ID_COMPRESS_FOLDER_CONFIGURED);
    EXPECT_EQ(Messages(), std::vector<std::string>{kOutputIsSource});
    EXPECT_EQ(Bytes("work/sub/work.zip"), "kept inside the tree");
    EXPECT_TRUE(::IsWindowEnabled(dlg.m_hWnd));
  });
}

TEST_F(CompressCommandsTest, ArchivePerSubfolderOfAFolderWithoutSubfoldersMakesNothing) {
  Put("flat/one.txt", "one");
  theApp.m_settings.m_bFolderCompressEachMode = 1;
  Run([&](CMainFilerDlg& dlg, HWND) {
    GoTo(dlg, WinFolder("flat"));
    Command(dlg, ID_COMPRESS_FOLDER_CONFIGURED);
    EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder), WinFolder("flat"));
  });
  EXPECT_FALSE(fs::exists(Posix("outf")));
  EXPECT_TRUE(Messages().empty());
}

// The two panes' selection: a file and a folder (its whole tree), into one
// archive named after the first of them; ".." alone is no selection.
TEST_F(CompressCommandsTest, PaneSelectionOfFilesAndFoldersBecomesOneArchive) {
  theApp.m_settings.m_nItemCompressType = kFolderZip;
  Run([&](CMainFilerDlg& dlg, HWND) {
    GoTo(dlg, WinFolder("work"));
    dlg.SendMessage(WM_TOGGLE_PANES);
    ASSERT_EQ(dlg.FilerMode(), kTwoPanes);
    SelectPaneItems(dlg, {"d.."});
    Command(dlg, ID_COMPRESS_PANE_DESKTOP);
    EXPECT_EQ(Messages(), std::vector<std::string>{"ファイルを選択してください。"});

    SelectPaneItems(dlg, {"dsub", "fa.txt"});
    Command(dlg, ID_COMPRESS_PANE_CONFIGURED);
    dlg.SendMessage(WM_TOGGLE_PANES);
  });
  // Folders stand before files in a pane, so the folder names the archive.
  const std::string archive = "outi/sub.zip";
  ASSERT_TRUE(fs::is_regular_file(Posix(archive)));
  const std::vector<std::string> names = filertest::ZipEntryNames(Posix(archive));
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
            (std::set<std::string>{"a.txt", "sub/", "sub/c.txt", "sub/deep/", "sub/deep/er/", "sub/deep/er/d.txt"}));
  ASSERT_TRUE(PeerExtract("7zz", "7zz x -y -oOUT ARCHIVE", archive, "peer"));
  EXPECT_EQ(Bytes("peer/sub/deep/er/d.txt"), Bytes("work/sub/deep/er/d.txt"));
}

// The options dialog runs while the window waits in the task tray; OK writes
// the archive where the dialog says, Cancel writes nothing; either way the
// window comes back and is enabled.
TEST_F(CompressCommandsTest, OptionsDialogIsShownFromTheTrayAndTheWindowComesBack) {
  theApp.m_settings.m_bTaskTray = TRUE;
  theApp.m_settings.m_nCompressType = kFormatTar;
  theApp.m_settings.m_bCompressSamePath = FALSE;
  std::vector<bool> inTrayDuringDialog;
  Run([&](CMainFilerDlg& dlg, HWND) {
    Inside(dlg).m_tray.m_pfnNotifyIcon = [](DWORD, PNOTIFYICONDATA) -> BOOL { return TRUE; };
    GoTo(dlg, WinFolder("work"));
    SelectFiles(dlg, {"a.txt", "b.bin"});
    m_script.OnDialog(bftest::Target::Dialog(IDD_FILE_COMPRESS), [&](HWND d) {
      inTrayDuringDialog.push_back(Inside(dlg).m_tray.IsInTray() != FALSE);
      bftest::Click(d, IDCANCEL);
    });
    Command(dlg, ID_COMPRESS_FILES_DIALOG);
    EXPECT_FALSE(Inside(dlg).m_tray.IsInTray());
    EXPECT_TRUE(::IsWindowEnabled(dlg.m_hWnd));

    const std::string folder = Win("chosen");
    m_script.OnDialog(bftest::Target::Dialog(IDD_FILE_COMPRESS), [&, folder](HWND d) {
      inTrayDuringDialog.push_back(Inside(dlg).m_tray.IsInTray() != FALSE);
      bftest::SetText(d, IDC_FOLDER, folder.c_str());
      bftest::SetText(d, IDC_ARCHIVE_NAME, "bundle.tar");
      bftest::Click(d, IDOK);
    });
    Command(dlg, ID_COMPRESS_FILES_DIALOG);
    EXPECT_FALSE(Inside(dlg).m_tray.IsInTray());
    EXPECT_TRUE(::IsWindowEnabled(dlg.m_hWnd));
    ASSERT_GE(Inside(dlg).m_panes.m_history.m_nOutputCount, 1);
    EXPECT_EQ(std::string(Inside(dlg).m_panes.m_history.m_pOutput[Inside(dlg).m_panes.m_history.m_nOutputCount - 1]), WinFolder("chosen"));
  });
  EXPECT_EQ(inTrayDuringDialog, (std::vector<bool>{true, true}));
  ASSERT_TRUE(PeerExtract("bsdtar", "bsdtar -xf ARCHIVE -C OUT", "chosen/bundle.tar", "peer"));
  bftest::ExpectSameTree({{"a.txt", Bytes("work/a.txt")}, {"b.bin", Bytes("work/b.bin")}},
                         bftest::FileTree(Posix("peer")));
}

}  // namespace
