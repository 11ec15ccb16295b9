// The extract commands on the running main window: archives of every readable
// format selected in the file list and extracted whole by each of the four
// commands, compared with what the peer tools extract from the same archives.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ArchiveListBox.h"
#include "ArchiveListCtrl.h"
#include "BrineFarrowApp.h"
#include "FilerTestSupport.h"
#include "GcaFixtureSet.h"
#include "commands/JobCommandFrame.h"
#include "window/MainFilerDlg.h"
#include "window/MainMessages.h"
#include "ShellTestEnv.h"
#include "StandIns.h"
#include "bftest/testing.h"
#include "win/paths.h"
#include "win/text.h"
#include "resource.h"
#include "MainFilerDlgAccess.h"

namespace {

namespace fs = std::filesystem;

// Every file below a folder with its bytes; folders end with '/'.
using Tree = std::map<std::string, std::string>;

// Returns an empty tree when the folder does not exist. Keys are paths relative to the folder with
// '/' separators, and folders get a trailing '/' with empty bytes, so a folder never compares
// equal to a file. For example, src/ gives "a.txt", "sub/" and "sub/b.txt".
Tree ReadTree(const std::string& folder) {
  Tree tree;
  if (!fs::is_directory(folder)) return tree;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    const std::string rel = fs::relative(e.path(), folder).generic_string();
    if (e.is_directory())
      tree[rel + "/"] = "";
    else
      tree[rel] = bftest::ReadFileBytes(e.path().string());
  }
  return tree;
}

// Runs the command through the system shell and reports true only when std::system returns zero.
bool Sh(const std::string& command) { return std::system(command.c_str()) == 0; }

// Wraps the string in single quotes so that a path with blanks reaches the shell as one word.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// One archive of the batch: its name in the folder, how it is made there, and
// how its contents are known.
struct ArchiveCase {
  // File name inside the batch folder. Its stem names the automatic folder in Expected and the
  // per-archive folder in the last test.
  const char* name;
  const char* fixture;  // copied from the fixtures; empty: made by `make` from src/
  const char* make;     // a shell command run in src/, %s the archive's path
  const char* peer;     // how the expected contents are got: "bsdtar", "gzip", "bzip2", "gca", "original:<fixture>:<name>"
};

// Fifteen cases. The made archives hold a.txt and sub/ from src/, except that the .gz holds only
// a.txt and the .bz2 holds only sub/b.txt. The "original:" cases compare against one fixture's
// bytes under the given name.
const ArchiveCase kArchives[] = {
    {"t_zip.zip", "", "bsdtar -c --format zip -f %s a.txt sub", "bsdtar"},
    {"t_lzh.lzh", "lzh/regr_multiple.lzh", "", "bsdtar"},
    {"t_tar.tar", "", "bsdtar -c --format ustar -f %s a.txt sub", "bsdtar"},
    {"t_tgz.tgz", "", "bsdtar -cz --format ustar -f %s a.txt sub", "bsdtar"},
    {"t_tbz.tbz", "", "bsdtar -cj --format ustar -f %s a.txt sub", "bsdtar"},
    {"t_gz.gz", "", "gzip -c a.txt > %s", "gzip"},
    {"t_bz.bz2", "", "bzip2 -c sub/b.txt > %s", "bzip2"},
    {"t_cab.cab", "", "gcab -c %s a.txt sub/b.txt", "bsdtar"},
    {"t_gca.gca", "gca/normal.gca", "", "gca"},
    {"t_rar.rar", "rar/rar5_multiple_files_solid.rar", "", "bsdtar"},
    {"t_sz.7z", "", "7zz a -bd -bso0 %s a.txt sub", "bsdtar"},
    {"t_bsf.uu", "base64/license_base64.uu", "", "original:uue/license.txt:LICENSE2.txt"},
    {"t_uue.uu", "uue/license_uuencoded.uu", "", "original:uue/license.txt:LICENSE.txt"},
    {"t_xxe.xxe", "xxe/sample_zip.xxe", "", "original:zip/unzip_basic.zip:sample.zip"},
    {"t_hqx.hqx", "binhex/sample_lzh.hqx", "", "original:lzh/unix_h2_lh7.lzh:sample.lzh"},
};

class ExtractCommandsTest : public filertest::MainWindowTest {
protected:
  // Every test starts with the tray off, automatic folders and the one-file and one-folder checks
  // on, and no opening afterwards. Each error-log dialog is counted and then closed by a posted
  // Cancel, so a test can check how often it appeared.
  void SetUp() override {
    MainWindowTest::SetUp();
    CAppSettings& s = theApp.m_settings;
    s.m_bTaskTray = FALSE;
    s.m_bUnCompressAutoFolder = TRUE;
    s.m_bUnCompressAfterOpen = FALSE;
    s.m_bOneFolderCheck = TRUE;
    s.m_bOneFile = TRUE;
    s.m_bOneFolder = TRUE;
    m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
    m_script.OnDialog(bftest::Target::Dialog(IDD_ERROR_LOG), [this](HWND dlg) {
      ++m_errorLogs;
      ::PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    // The desktop extract commands write here, so the folder must exist before they run.
    fs::create_directories(m_home.Path("Desktop"));
  }

  // The archives of kArchives in folder, and what each should give.
  void MakeArchives(const std::string& folder) {
    // Each call makes one complete batch in its own folder, with one file per entry of kArchives.
    fs::create_directories(Posix(folder));
    for (const ArchiveCase& c : kArchives) {
      const std::string path = Posix(folder + "/" + c.name);
      // A non-empty fixture path means the archive is copied as it is; otherwise it is built by
      // its make command.
      if (*c.fixture) {
        fs::copy_file(bftest::FixturePath(c.fixture), path);
      } else {
        // The make command is a printf format whose %s becomes the quoted archive path, e.g. "gzip
        // -c a.txt > '<path>'". snprintf truncates anything longer than 511 characters.
        char command[512];
        std::snprintf(command, sizeof command, c.make, Quote(path).c_str());
        // The command runs inside src/, so the stored names are the relative a.txt and sub. A
        // failed ASSERT here leaves only MakeArchives but still fails the test.
        ASSERT_TRUE(Sh("cd " + Quote(Posix("src")) + " && " + command)) << command;
      }
    }
  }

  // What a peer extracts from each archive, placed as the automatic folder
  // places it: one top item straight in, several below a folder of the
  // archive's name.
  // What a peer extracts from the archive at path.
  Tree PeerTree(const std::string& path, const ArchiveCase& c) {
    // Each archive gets its own scratch folder under peer/, cleared first so that nothing left
    // from an earlier archive joins its tree.
    const std::string peer = Posix(std::string("peer/") + c.name);
    fs::remove_all(peer);
    fs::create_directories(peer);
    Tree tree;
    const std::string how = c.peer;
    // bsdtar extracts the whole archive into the scratch folder, and the tree is read from there.
    if (how == "bsdtar") {
      EXPECT_TRUE(Sh("bsdtar -xf " + Quote(path) + " -C " + Quote(peer))) << c.name;
      tree = ReadTree(peer);
    } else if (how == "gzip") {
      // The copy is named x.gz and decompressed with -N, so the output takes the name stored in
      // the gzip header rather than "x".
      fs::copy_file(path, peer + "/x.gz");
      EXPECT_TRUE(Sh("cd " + Quote(peer) + " && gzip -dN x.gz")) << c.name;
      tree = ReadTree(peer);
    } else if (how == "bzip2") {
      // bunzip2 drops the .bz2 suffix, so t_bz.bz2 gives a file named t_bz.
      fs::copy_file(path, peer + "/" + c.name);
      EXPECT_TRUE(Sh("cd " + Quote(peer) + " && bunzip2 " + Quote(c.name))) << c.name;
      tree = ReadTree(peer);
    } else if (how == "gca") {
      // No outside tool is used for GCA. The expected tree is built from the fixture set's own
      // entries for normal.gca, with names converted by NameFromArchive, backslashes turned into
      // '/', and folder entries given a trailing '/'.
      for (const gcatest::Fixture& f : gcatest::FixtureSet()) {
        if (f.file != "normal.gca") continue;
        for (const gcatest::Entry& e : f.entries) {
          std::string name = bfwin::NameFromArchive(e.name, false);
          for (char& ch : name)
            if (ch == '\\') ch = '/';
          if (e.bFolder)
            tree[name.back() == '/' ? name : name + "/"] = "";
          else
            tree[name] = std::string(e.data.begin(), e.data.end());
        }
      }
      // Folders that hold something are implied.
      for (Tree::const_iterator it = tree.begin(); it != tree.end(); ++it)
        for (size_t at = it->first.find('/'); at != std::string::npos && at + 1 < it->first.size();
             at = it->first.find('/', at + 1))
          tree[it->first.substr(0, at + 1)];
    } else {
      // The spec after "original:" is split at its first colon. "uue/license.txt:LICENSE.txt"
      // reads the fixture uue/license.txt and stores its bytes under the key LICENSE.txt.
      const std::string spec = how.substr(std::string("original:").size());
      const size_t colon = spec.find(':');
      tree[spec.substr(colon + 1)] = bftest::ReadFileBytes(bftest::FixturePath(spec.substr(0, colon)));
    }
    // The scratch folder is removed once its tree has been read, so peer/ holds nothing between
    // archives.
    fs::remove_all(peer);
    // An empty tree means the peer produced nothing, which would make any comparison meaningless.
    EXPECT_FALSE(tree.empty()) << c.name;
    return tree;
  }

  // What a peer extracts from each archive, placed as the automatic folder
  // places it: one top item straight in, several below a folder of the
  // archive's name.
  Tree Expected(const std::string& folder) {
    // Builds one tree for the whole batch, keyed as the files should appear in the destination
    // folder.
    Tree all;
    for (const ArchiveCase& c : kArchives) {
      const Tree tree = PeerTree(Posix(folder + "/" + c.name), c);
      // Counts the top-level items: names with no '/' or with only a trailing '/'. A zip of a.txt
      // and sub gives "a.txt" and "sub/", so nTop is 2. The .gz gives only "a.txt", so nTop is 1.
      int nTop = 0;
      for (const auto& [name, bytes] : tree) {
        const size_t slash = name.find('/');
        if (slash == std::string::npos || slash + 1 == name.size()) ++nTop;
      }
      // With two or more top items the contents go below the archive's stem, e.g. "t_zip/". A
      // single top item goes straight into the destination.
      const std::string prefix = nTop == 1 ? "" : fs::path(c.name).stem().string() + "/";
      // The prefix folder gets its own entry, with a trailing '/' as ReadTree writes it.
      if (!prefix.empty()) all[prefix] = "";
      for (const auto& [name, bytes] : tree) all[prefix + name] = bytes;
    }
    return all;
  }

  // The folder listed, every file selected as a user selects them.
  static void SelectAllIn(CMainFilerDlg& dlg, const std::string& winFolder) {
    // The folder path needs a trailing backslash. SetSel(-1, TRUE) selects every row of the
    // multi-select list, and setting the selection this way sends no LBN_SELCHANGE, so the
    // notification is sent by hand to update the window's selection state.
    Inside(dlg).m_strCurFolder = (winFolder + "\\").c_str();
    Inside(dlg).m_panes.RefreshFiler();
    Inside(dlg).m_panes.m_fileList.SetSel(-1, TRUE);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FILELIST, LBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(Inside(dlg).m_panes.m_fileList.m_hWnd));
  }

  // A temporary home. Its Desktop path is a destination, and its Env() changes variables such as
  // PATH for a single test.
  bftest::TempHome m_home;
  // Counts the error-log dialogs closed by the handler set up in SetUp.
  int m_errorLogs = 0;
};

TEST_F(ExtractCommandsTest, EachWholeArchiveCommandExtractsEveryFormatWhereItSays) {
  // Stops the test unless every tool needed to make or read the archives is available.
  for (const char* tool : {"bsdtar", "gzip", "bzip2", "gcab", "7zz"}) ASSERT_TRUE(bftest::NeedTool(tool));
  bftest::WriteFileBytes(Posix("src/a.txt"), "alpha\n");
  // b.txt is 3005 bytes: 3000 'b' characters followed by "ravo\n".
  bftest::WriteFileBytes(Posix("src/sub/b.txt"), std::string(3000, 'b') + "ravo\n");
  // Each command reads from its own source folder, so the "here" results never appear in another
  // command's listing.
  const struct {
    const char* label;
    UINT command;
    const char* source;
    std::string destination;  // POSIX
  } cases[] = {
      {"here", ID_CTX_EXTRACT_HERE, "in_here", Posix("in_here")},
      {"desktop", ID_CTX_EXTRACT_DESKTOP, "in_desk", m_home.Path("Desktop")},
      {"configured folder", ID_CTX_EXTRACT_CONFIGURED, "in_conf", Posix("configured/deeper")},
      {"options", ID_CTX_EXTRACT_DIALOG, "in_dlg", Posix("chosen")},
  };
  // The configured-folder command writes to the deeper folder named here, given in Windows form.
  theApp.m_settings.m_strDefUnCompressPath = bftest::WinPathOf(Posix("configured/deeper")).c_str();
  // The options dialog is answered by unchecking the same-path box, typing the chosen folder and
  // pressing OK, so that command writes to chosen/.
  m_script.OnDialog(bftest::Target::Dialog(IDD_UNCOMPRESS), [&](HWND dlg) {
    bftest::SetCheck(dlg, IDC_SAME_PATH, BST_UNCHECKED);
    bftest::SetText(dlg, IDC_FOLDER, bftest::WinPathOf(Posix("chosen")).c_str());
    bftest::Click(dlg, IDOK);
  });
  for (const auto& c : cases) MakeArchives(c.source);
  // The expected tree is read from in_here before any command runs. It serves all four cases
  // because every batch is made from the same src/.
  const Tree expected = Expected("in_here");
  // Several archives give a folder plus its files, so the tree has more entries than there are
  // archives.
  ASSERT_GT(expected.size(), std::size(kArchives));
  filertest::RunMainWindow(m_script, [&](CMainFilerDlg& dlg, HWND hwnd) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.label);
      SelectAllIn(dlg, Win(c.source));
      // Every one of the fifteen files must be recognised as an archive before the command is
      // sent.
      ASSERT_EQ(Inside(dlg).m_selection.archiveCount, static_cast<int>(std::size(kArchives)));
      dlg.SendMessage(WM_COMMAND, c.command);
      // The destination is read as soon as SendMessage returns.
      Tree got = ReadTree(c.destination);
      // For "here" the destination is also the source folder, so the archives themselves are
      // removed from the listing.
      for (const ArchiveCase& a : kArchives) got.erase(a.name);
      EXPECT_EQ(got.size(), expected.size());
      for (const auto& [name, bytes] : expected) {
        const auto it = got.find(name);
        if (it == got.end())
          ADD_FAILURE() << "missing " << name;
        else
          EXPECT_TRUE(it->second == bytes) << "differs: " << name;
      }
      for (const auto& [name, bytes] : got)
        if (expected.count(name) == 0) ADD_FAILURE() << "unexpected " << name;
      EXPECT_TRUE(::IsWindowEnabled(hwnd));
      EXPECT_EQ(m_errorLogs, 0);
    }
  });
  // SetUp answers message boxes automatically, so an empty list here means no box was shown at
  // all.
  EXPECT_TRUE(m_script.MessageBoxes().empty());
}

// A stand-in for xdg-open that appends each start's arguments, so that several
// starts within one command are all seen.
std::string AppendingOpener(const std::string& binFolder, const std::string& log) {
  // Writes an xdg-open script whose printf appends all of its arguments, joined by spaces, as one
  // line of the log. Owner-only permissions make it executable, and the folder is returned so it
  // can go first on PATH.
  fs::create_directories(binFolder);
  const std::string script = binFolder + "/xdg-open";
  bftest::WriteFileBytes(script, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + log + "'\n");
  fs::permissions(script, fs::perms::owner_all);
  return binFolder;
}

// Splits the file at '\n'. A missing file gives no lines. "a\nb\n" gives "a" and "b" with no empty
// line at the end, and a last line without a newline is still kept.
std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  if (!fs::exists(path)) return lines;
  const std::string text = bftest::ReadFileBytes(path);
  for (size_t pos = 0; pos < text.size();) {
    const size_t eol = text.find('\n', pos);
    lines.push_back(text.substr(pos, eol - pos));
    pos = eol == std::string::npos ? text.size() : eol + 1;
  }
  return lines;
}

// Opening afterwards: one window per result folder, or with MultiCommon one on the
// output folder for a batch; a file that is no archive is left out and opens
// nothing; a single archive opens its own result even with MultiCommon.
TEST_F(ExtractCommandsTest, OpeningAfterwardsShowsEachResultOrTheCommonFolder) {
  const std::string log = Posix("opened.log");
  // The script's folder comes before the inherited PATH, so the command finds it first.
  m_home.Env().Set("PATH", AppendingOpener(Posix("bin"), log) + ":" + std::getenv("PATH"));
  // Each of the three zips has two top items, so each is extracted into a folder named after its
  // stem.
  for (const char* name : {"one", "two", "three"})
    bftest::WriteFileBytes(Posix(std::string("in/") + name + ".zip"),
                           filertest::StoredZip({{"x.txt", name}, {"y.txt", name}}));
  // This file has a .zip name but is not an archive. Later checks expect no out0/fake folder and
  // no start for it.
  bftest::WriteFileBytes(Posix("in/fake.zip"), "not an archive at all");
  bftest::WriteFileBytes(Posix("single/only.zip"), filertest::StoredZip({{"x.txt", "x"}, {"y.txt", "y"}}));
  CAppSettings& s = theApp.m_settings;
  s.m_bUnCompressAfterOpen = TRUE;
  // Each case writes to out followed by its own index, and its expected paths are relative to that
  // folder. An empty name stands for the output folder itself.
  const struct {
    const char* folder;
    BOOL multiCommon;
    std::vector<std::string> opened;  // below the output folder out/
  } cases[] = {
      {"in", FALSE, {"one", "three", "two"}},
      {"in", TRUE, {""}},
      {"single", TRUE, {"only"}},
  };
  filertest::RunMainWindow(m_script, [&](CMainFilerDlg& dlg, HWND) {
    int nRun = 0;
    for (const auto& c : cases) {
      SCOPED_TRACE(nRun);
      const std::string out = "out" + std::to_string(nRun++);
      s.m_strDefUnCompressPath = Win(out).c_str();
      s.m_bMultiCommon = c.multiCommon;
      // The log is removed so that each case reads only its own starts.
      fs::remove(log);
      SelectAllIn(dlg, Win(c.folder));
      dlg.SendMessage(WM_COMMAND, ID_CTX_EXTRACT_CONFIGURED);
      // Waits up to 5000 ms in 10 ms steps for the expected number of lines. The extra 100 ms that
      // follows lets any further start append a line, which would then fail the comparison.
      for (int waited = 0; waited < 5000 && Lines(log).size() < c.opened.size(); waited += 10) ::Sleep(10);
      ::Sleep(100);
      std::vector<std::string> opened = Lines(log);
      // The starts may arrive in any order, so the lines are sorted. This is also why "one",
      // "three", "two" appear in that order in the cases.
      std::sort(opened.begin(), opened.end());
      std::vector<std::string> expected;
      for (const std::string& name : c.opened) expected.push_back(Posix(out) + (name.empty() ? "" : "/" + name));
      for (std::string& path : opened)
        if (path.size() > 1 && path.back() == '/') path.pop_back();
      EXPECT_EQ(opened, expected);
    }
  });
  // The first case ran with separate folders, so each zip's entries lie in out0/<stem>.
  EXPECT_TRUE(fs::exists(Posix("out0/three/y.txt")));
  EXPECT_FALSE(fs::exists(Posix("out0/fake")));
}

// Cancelling the options dialog runs nothing, and a window gone to the tray for
// the command comes back enabled.
TEST_F(ExtractCommandsTest, CancelledOptionsRunNothingAndBringTheWindowBack) {
  bftest::WriteFileBytes(Posix("in/a.zip"), filertest::StoredZip({{"x.txt", "x"}}));
  // With the tray on, the command first sends the window to the tray. The dialog script checks
  // this through g_bInTray.
  theApp.m_settings.m_bTaskTray = TRUE;
  m_script.OnDialog(bftest::Target::Dialog(IDD_UNCOMPRESS), [&](HWND dlg) {
    bftest::SetCheck(dlg, IDC_SAME_PATH, BST_UNCHECKED);
    bftest::SetText(dlg, IDC_FOLDER, Win("never").c_str());
    EXPECT_EQ(g_bInTray, 1) << "the dialog comes while the window waits in the tray";
    bftest::Click(dlg, IDCANCEL);
  });
  filertest::RunMainWindow(m_script, [&](CMainFilerDlg& dlg, HWND hwnd) {
    // The tray's notify-icon call is replaced by one that always reports success.
    Inside(dlg).m_tray.m_pfnNotifyIcon = [](DWORD, PNOTIFYICONDATA) -> BOOL { return TRUE; };
    SelectAllIn(dlg, Win("in"));
    dlg.SendMessage(WM_COMMAND, ID_CTX_EXTRACT_DIALOG);
    EXPECT_TRUE(::IsWindowEnabled(hwnd));
    EXPECT_TRUE(::IsWindowVisible(hwnd));
    EXPECT_EQ(g_bInTray, 0);
  });
  // The tray setting is reset by hand because SetUp sets it to FALSE only at the start of each
  // test.
  theApp.m_settings.m_bTaskTray = FALSE;
  EXPECT_FALSE(fs::exists(Posix("never")));
  // After the cancel, in/ still holds only a.zip.
  EXPECT_EQ(ReadTree(Posix("in")).size(), 1u);
  EXPECT_TRUE(m_script.MessageBoxes().empty());
}

// A CRC error in the middle archive: every archive is extracted, and the error log
// shows once, after the batch.
TEST_F(ExtractCommandsTest, ACrcErrorInOneArchiveIsReportedOnceAfterTheWholeBatch) {
  bftest::WriteFileBytes(Posix("in/a_first.zip"), filertest::StoredZip({{"x.txt", "x"}, {"y.txt", "y"}}));
  // This fixture has a bad CRC. By name order it sits between a_first and c_last.
  fs::copy_file(bftest::FixturePath("zip/bad_crc_file2.zip"), Posix("in/b_bad.zip"));
  bftest::WriteFileBytes(Posix("in/c_last.zip"), filertest::StoredZip({{"x.txt", "x"}, {"y.txt", "y"}}));
  theApp.m_settings.m_strDefUnCompressPath = Win("out").c_str();
  BOOL bLogLeft = TRUE;
  filertest::RunMainWindow(m_script, [&](CMainFilerDlg& dlg, HWND) {
    SelectAllIn(dlg, Win("in"));
    dlg.SendMessage(WM_COMMAND, ID_CTX_EXTRACT_CONFIGURED);
    // Read inside the run, while the window and its job still exist.
    bLogLeft = !Inside(dlg).m_job.m_context.log.IsEmpty();
  });
  // The error log must appear exactly once for the whole batch, not once for each archive.
  EXPECT_EQ(m_errorLogs, 1);
  EXPECT_TRUE(fs::exists(Posix("out/a_first/y.txt")));
  EXPECT_TRUE(fs::exists(Posix("out/c_last/y.txt")));
  // The bad archive still gets its own output folder.
  EXPECT_TRUE(fs::exists(Posix("out/b_bad")));
  EXPECT_FALSE(bLogLeft) << "the log is emptied once shown";
}

// In the two-pane filer the archives selected in the active pane are extracted,
// and both watchers are back at work afterwards.
TEST_F(ExtractCommandsTest, TheActivePanesArchivesAreExtractedInTheTwoPaneFiler) {
  bftest::WriteFileBytes(Posix("in/a.zip"), filertest::StoredZip({{"x.txt", "ex"}, {"y.txt", "why"}}));
  // b.txt stays unselected; the check on in/b confirms nothing was made from it.
  bftest::WriteFileBytes(Posix("in/b.txt"), "not selected");
  filertest::RunMainWindow(m_script, [&](CMainFilerDlg& dlg, HWND) {
    Inside(dlg).m_strCurFolder = (Win("in") + "\\").c_str();
    Inside(dlg).m_panes.RefreshFiler();
    // Switches to two panes, then works through whichever pane is active.
    dlg.SendMessage(WM_TOGGLE_PANES);
    ASSERT_EQ(dlg.FilerMode(), kTwoPanes);
    CPaneListBox& pane = Inside(dlg).m_panes.ActivePane();
    for (int i = 0; i < pane.GetCount(); ++i) {
      CString name;
      pane.GetItemName(i, name);
      // Selects only the row named a.zip and clears every other row.
      pane.SetSel(i, name == "a.zip");
    }
    // The notification carries the active pane's own control id and window handle.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(pane.GetDlgCtrlID(), LBN_SELCHANGE), reinterpret_cast<LPARAM>(pane.m_hWnd));
    ASSERT_EQ(Inside(dlg).m_selection.archiveCount, 1);
    dlg.SendMessage(WM_COMMAND, ID_CTX_EXTRACT_HERE);
    // Expects Suspend to return 0, meaning no pause was left behind; the Resume that follows
    // balances the Suspend this check made itself.
    for (CFolderWatcher* watcher : {&Inside(dlg).m_panes.m_watcherMain, &Inside(dlg).m_panes.m_watcherRight}) {
      EXPECT_EQ(watcher->Suspend(), 0u) << "no pause left behind";
      watcher->Resume();
    }
    // Toggles back to one pane before the window closes.
    dlg.SendMessage(WM_TOGGLE_PANES);
  });
  // a.zip has two top items, so it is extracted into in/a.
  EXPECT_EQ(ReadTree(Posix("in/a")), (Tree{{"x.txt", "ex"}, {"y.txt", "why"}}));
  EXPECT_FALSE(fs::exists(Posix("in/b")));
}

// The shown archive's entries, chosen in the archive view as a user chooses them.
class SelectedEntriesTest : public ExtractCommandsTest {
protected:
  // Every test of this fixture lists arc.zip with three entries, including one inside folder d.
  // m_nUnpStyle 1 is the view whose archive box the last test requires.
  void SetUp() override {
    ExtractCommandsTest::SetUp();
    bftest::WriteFileBytes(Posix("in/arc.zip"), filertest::StoredZip({{"a.txt", "alpha"},
                                                                      {"d/b.txt", "bravo"},
                                                                      {"c.txt", "charlie"}}));
    CAppSettings& s = theApp.m_settings;
    s.m_bUnitUnCompressAutoFolder = FALSE;
    s.m_bUnitUnCompressNotFolder = FALSE;
    s.m_bUnitUnCompressAfterOpen = FALSE;
    s.m_nUnpStyle = 1;
  }

  // The archive selected alone (so it is listed), then the entries chosen.
  static void Choose(CMainFilerDlg& dlg, const std::string& winFolder, const std::vector<std::string>& entries) {
    // Selects only the first row, which the ASSERT confirms is arc.zip, so the archive is shown in
    // the view pane.
    Inside(dlg).m_strCurFolder = (winFolder + "\\").c_str();
    Inside(dlg).m_panes.RefreshFiler();
    Inside(dlg).m_panes.m_fileList.SetSel(-1, FALSE);
    Inside(dlg).m_panes.m_fileList.SetSel(0, TRUE);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FILELIST, LBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(Inside(dlg).m_panes.m_fileList.m_hWnd));
    ASSERT_EQ(std::string(Inside(dlg).m_strSelName), "arc.zip");
    // One of two views shows the entries. The list box is used when it exists; otherwise the list
    // control is used.
    if (Inside(dlg).m_viewPane.m_pArchiveBox != NULL) {
      CArchiveListBox& box = *Inside(dlg).m_viewPane.m_pArchiveBox;
      box.SetSel(-1, FALSE);
      for (int i = 0; i < box.GetCount(); ++i) {
        CString text;
        box.GetItemText(i, text);
        // The box's item text is matched against the full entry path, such as "d/b.txt".
        if (std::find(entries.begin(), entries.end(), std::string(text)) != entries.end()) box.SetSel(i, TRUE);
      }
      ASSERT_EQ(box.GetSelCount(), static_cast<int>(entries.size()));
    } else {
      ASSERT_NE(Inside(dlg).m_viewPane.m_pArchiveView, nullptr);
      CArchiveListCtrl& view = *Inside(dlg).m_viewPane.m_pArchiveView;
      for (int i = 0; i < view.GetItemCount(); ++i) {
        const std::string text(view.GetItemText(i, 0));
        const bool chosen = std::any_of(entries.begin(), entries.end(), [&](const std::string& e) {
          // A list-view row matches either the full path or its last part. "d/b.txt" matches a row
          // "b.txt"; for "a.txt", rfind gives npos and npos + 1 wraps to 0, so the whole name is
          // compared.
          return e == text || e.substr(e.rfind('/') + 1) == text;
        });
        // Sets or clears the selected state of each row, so nothing from an earlier call stays
        // selected.
        view.SetItemState(i, chosen ? LVIS_SELECTED : 0, LVIS_SELECTED);
      }
      // The count check fails if an entry was not found or if a name matched more than one row.
      ASSERT_EQ(static_cast<int>(view.GetSelectedCount()), static_cast<int>(entries.size()));
    }
  }
};

TEST_F(SelectedEntriesTest, EachCommandWritesOnlyTheSelectedEntriesWhereItSays) {
  CAppSettings& s = theApp.m_settings;
  // The configured-folder entry command writes to configured/.
  s.m_strDefUnitUnCompressPath = Win("configured").c_str();
  m_script.OnDialog(bftest::Target::Dialog(IDD_UNIT_UNCOMPRESS), [&](HWND dlg) {
    bftest::SetCheck(dlg, IDC_SAME_PATH, BST_UNCHECKED);
    bftest::SetText(dlg, IDC_FOLDER, Win("chosen").c_str());
    bftest::Click(dlg, IDOK);
  });
  const struct {
    const char* label;
    UINT command;
    short unpStyle;
    std::string destination;
  } cases[] = {
      {"here", ID_CTX_ENTRY_EXTRACT_HERE, 1, Posix("in")},
      {"desktop", ID_CTX_ENTRY_EXTRACT_DESKTOP, 1, m_home.Path("Desktop")},
      {"configured", ID_CTX_ENTRY_EXTRACT_CONFIGURED, 1, Posix("configured")},
      {"options", ID_CTX_ENTRY_EXTRACT_DIALOG, 1, Posix("chosen")},
      {"here from the list view", ID_CTX_ENTRY_EXTRACT_HERE, 2, Posix("in")},
  };
  filertest::RunMainWindow(m_script, [&](CMainFilerDlg& dlg, HWND hwnd) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.label);
      // "here" writes into in/, so results from the previous case are removed first.
      fs::remove_all(Posix("in/d"));
      fs::remove(Posix("in/a.txt"));
      // Case 5 uses style 2, the list-view case, and the other cases use style 1.
      s.m_nUnpStyle = c.unpStyle;
      Choose(dlg, Win("in"), {"a.txt", "d/b.txt"});
      dlg.SendMessage(WM_COMMAND, c.command);
      Tree got = ReadTree(c.destination);
      got.erase("arc.zip");
      // The entry keeps its folder, so d/ is created. c.txt was not chosen and must be absent.
      EXPECT_EQ(got, (Tree{{"a.txt", "alpha"}, {"d/", ""}, {"d/b.txt", "bravo"}}));
      EXPECT_TRUE(::IsWindowEnabled(hwnd));
    }
  });
  EXPECT_TRUE(m_script.MessageBoxes().empty());
  EXPECT_EQ(m_errorLogs, 0);
}

TEST_F(SelectedEntriesTest, CancelledOptionsClearTheInformationTextAndWriteNothing) {
  m_script.OnDialog(bftest::Target::Dialog(IDD_UNIT_UNCOMPRESS), [&](HWND dlg) {
    bftest::SetCheck(dlg, IDC_SAME_PATH, BST_UNCHECKED);
    bftest::SetText(dlg, IDC_FOLDER, Win("never").c_str());
    bftest::Click(dlg, IDCANCEL);
  });
  filertest::RunMainWindow(m_script, [&](CMainFilerDlg& dlg, HWND hwnd) {
    Choose(dlg, Win("in"), {"c.txt"});
    // Text is set first so that the check afterwards shows the cancel cleared it.
    Inside(dlg).m_infoPane.SetDlgItemText(IDC_INFO_TEXT, "shown before");
    dlg.SendMessage(WM_COMMAND, ID_CTX_ENTRY_EXTRACT_DIALOG);
    EXPECT_EQ(bftest::GetText(Inside(dlg).m_infoPane.m_hWnd, IDC_INFO_TEXT), "");
    EXPECT_TRUE(::IsWindowEnabled(hwnd));
  });
  EXPECT_FALSE(fs::exists(Posix("never")));
  // in/ holds only arc.zip, so nothing was extracted beside it.
  EXPECT_EQ(ReadTree(Posix("in")).size(), 1u);
}

TEST_F(SelectedEntriesTest, NothingSelectedSaysSoAndRunsNothing) {
  filertest::RunMainWindow(m_script, [&](CMainFilerDlg& dlg, HWND) {
    // With no entries, the ASSERT in Choose confirms that nothing is selected.
    Choose(dlg, Win("in"), {});
    for (UINT command : {ID_CTX_ENTRY_EXTRACT_HERE, ID_CTX_ENTRY_OPEN}) dlg.SendMessage(WM_COMMAND, command);
  });
  // Each of the two commands shows one box with the same text.
  EXPECT_EQ(m_script.MessageBoxes().size(), 2u);
  for (const auto& box : m_script.MessageBoxes()) EXPECT_EQ(box.text, "ファイルを選択してください。");
  EXPECT_EQ(ReadTree(Posix("in")).size(), 1u);
}

// Opening: the entry is written to the work folder (over an earlier copy, without
// asking) and handed to the program the command names.
TEST_F(SelectedEntriesTest, OpenCommandsWriteTheEntryToTheWorkFolderAndStartItsProgram) {
  bftest::StandIns stand(Posix("stand"));
  stand.Add("xdg-open");
  m_home.Env().Set("PATH", stand.BinFolder() + ":" + std::getenv("PATH"));
  m_home.Env().Unset("VISUAL");
  m_home.Env().Unset("EDITOR");
  int nOpenWithBoxes = 0;
  // One script entry for each box the commands are to show.
  for (int i = 0; i < 2; ++i)
    m_script.OnDialog("ファイルを開くプログラムの選択", [&](HWND dlg) {
      ++nOpenWithBoxes;
      ::PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
  m_script.CancelUnscriptedDialogs();
  stand.Add("editor2");
  theApp.m_settings.m_strOpenFile[0] = "";
  theApp.m_settings.m_strOpenFile[1] = bftest::WinPathOf(stand.BinFolder() + "/editor2").c_str();
  filertest::RunMainWindow(m_script, [&](CMainFilerDlg& dlg, HWND hwnd) {
    std::string work;
    ASSERT_TRUE(bfwin::WinToPosix(theApp.m_szWorkFolder, &work));
    const struct {
      UINT command;
      const char* program;  // the stand-in started; empty: the Open With box
    } cases[] = {
        {ID_CTX_ENTRY_OPEN, "xdg-open"},
        {ID_CTX_ENTRY_NOTEPAD, "xdg-open"},  // no editor configured: the text opens as a document
        {ID_CTX_ENTRY_OPENWITH_FIRST + 1, "editor2"},
        {ID_CTX_ENTRY_OPENWITH_FIRST, ""},  // a program not set
        {ID_CTX_ENTRY_OPENCHOOSER, ""},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.command);
      // An older copy is written first, so the check below shows it was overwritten with the
      // entry's bytes.
      bftest::WriteFileBytes(work + "/c.txt", "an earlier copy");
      const int nBoxesBefore = nOpenWithBoxes;
      Choose(dlg, Win("in"), {"c.txt"});
      dlg.SendMessage(WM_COMMAND, c.command);
      EXPECT_EQ(bftest::ReadFileBytes(work + "/c.txt"), "charlie");
      EXPECT_TRUE(::IsWindowEnabled(hwnd));
      // For these cases only the count of Open With boxes is checked.
      if (!*c.program) {
        EXPECT_EQ(nOpenWithBoxes, nBoxesBefore + 1);
        continue;
      }
      const bftest::StartedProgram started = stand.WaitFor(c.program, 5000);
      ASSERT_EQ(started.args.size(), 1u);
      // lexically_normal removes "." parts and doubled separators before the two paths are
      // compared.
      EXPECT_EQ(fs::path(started.args[0]).lexically_normal(), fs::path(work + "/c.txt").lexically_normal());
    }
  });
  EXPECT_EQ(nOpenWithBoxes, 2);
  EXPECT_FALSE(stand.WasStarted("xdg-open"));
  EXPECT_TRUE(m_script.MessageBoxes().empty());
}

// Every entry of an archive of each readable format chosen and extracted here
// gives what the peer extracts.
TEST_F(SelectedEntriesTest, EveryEntryOfEachFormatSelectedGivesWhatThePeerExtracts) {
  for (const char* tool : {"bsdtar", "gzip", "bzip2", "gcab", "7zz"}) ASSERT_TRUE(bftest::NeedTool(tool));
  bftest::WriteFileBytes(Posix("src/a.txt"), "alpha\n");
  bftest::WriteFileBytes(Posix("src/sub/b.txt"), std::string(3000, 'b') + "ravo\n");
  MakeArchives("all");
  filertest::RunMainWindow(m_script, [&](CMainFilerDlg& dlg, HWND) {
    for (const ArchiveCase& c : kArchives) {
      SCOPED_TRACE(c.name);
      // Each archive is copied alone into one/<stem>, so it is the folder's first and only row.
      const std::string folder = std::string("one/") + fs::path(c.name).stem().string();
      fs::create_directories(Posix(folder));
      fs::copy_file(Posix(std::string("all/") + c.name), Posix(folder + "/" + c.name));
      // The expected tree has no prefix because the entries are extracted as they are into that
      // folder.
      const Tree expected = PeerTree(Posix(folder + "/" + c.name), c);
      Inside(dlg).m_strCurFolder = (Win(folder) + "\\").c_str();
      Inside(dlg).m_panes.RefreshFiler();
      Inside(dlg).m_panes.m_fileList.SetSel(0, TRUE);
      dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FILELIST, LBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(Inside(dlg).m_panes.m_fileList.m_hWnd));
      ASSERT_NE(Inside(dlg).m_viewPane.m_pArchiveBox, nullptr);
      // SetSel(-1, TRUE) selects every entry of the archive box.
      Inside(dlg).m_viewPane.m_pArchiveBox->SetSel(-1, TRUE);
      dlg.SendMessage(WM_COMMAND, ID_CTX_ENTRY_EXTRACT_HERE);
      Tree got = ReadTree(Posix(folder));
      // Only the extracted files are compared, so the archive itself is removed from the listing.
      got.erase(c.name);
      EXPECT_EQ(got, expected);
    }
  });
  EXPECT_EQ(m_errorLogs, 0);
}

}  // namespace
