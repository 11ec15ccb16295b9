// The File menu: the new-folder and new-file boxes (proposals, refusals, the
// exclusive creation), the run box, emptying the trash and the exit.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "BrineFarrowApp.h"
#include "FilerTestSupport.h"
#include "window/MainFilerDlg.h"
#include "commands/NewItemDlgs.h"
#include "commands/RunDlg.h"
#include "ShellTestEnv.h"
#include "StandIns.h"
#include "bftest/testing.h"
#include "resource.h"
#include "MainFilerDlgAccess.h"

namespace {

namespace fs = std::filesystem;

// The exact text the tests expect when a name is already in use, whether by a file or a folder,
// and whether the box finds it taken when it checks or when it creates the item.
const char kTaken[] = "既に存在するファイルまたはフォルダ名です。名前を変更してください。";

class FileMenuTest : public filertest::MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    m_stand.Add("xdg-open");
    m_home.Env().Set("PATH", m_stand.BinFolder() + ":/usr/bin:/bin");
  }

  // The Windows form of the start folder, ending in a backslash: the form SetFolder is given here
  // and the one m_strCurFolder is compared with.
  std::string Folder() const { return Win("start") + "\\"; }
  // Only the texts of the message boxes the script has seen, in order, so tests can count them or
  // compare the last.
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : m_script.MessageBoxes()) texts.push_back(m.text);
    return texts;
  }

  // The temporary home whose environment the tests change (PATH here, XDG_DATA_HOME for the
  // trash).
  bftest::TempHome m_home;
  // Built from m_dir, which the base fixture owns and so is constructed before this member.
  bftest::StandIns m_stand{m_dir.PosixPath("stand")};
};

// Makes sure TEST_OUTPUT_DIR exists and returns the path of the named picture inside it.
std::string PicturePath(const char* name) {
  fs::create_directories(TEST_OUTPUT_DIR);
  return std::string(TEST_OUTPUT_DIR) + "/" + name;
}

// Proposals take the lowest free number, not one past the highest: with folders "新しいフォルダ" and
// "新しいフォルダ (3)", the proposal is "(2)".
TEST_F(FileMenuTest, ProposalsTakeTheFirstFreeNumberFromTwoOverFilesAndFolders) {
  struct Case {
    std::vector<std::string> files, folders;
    const char* folderProposal;
    const char* fileProposal;
  } cases[] = {
      {{}, {}, "新しいフォルダ", "新規ﾃｷｽﾄﾌｧｲﾙ.txt"},
      {{}, {"新しいフォルダ", "新しいフォルダ (2)"}, "新しいフォルダ (3)", "新規ﾃｷｽﾄﾌｧｲﾙ.txt"},
      {{}, {"新しいフォルダ", "新しいフォルダ (3)"}, "新しいフォルダ (2)", "新規ﾃｷｽﾄﾌｧｲﾙ.txt"},
      // A file of the folder's name counts, and a folder of the file's.
      {{"新しいフォルダ"}, {"新規ﾃｷｽﾄﾌｧｲﾙ.txt"}, "新しいフォルダ (2)", "新規ﾃｷｽﾄﾌｧｲﾙ (2).txt"},
      {{"新規ﾃｷｽﾄﾌｧｲﾙ.txt", "新規ﾃｷｽﾄﾌｧｲﾙ (2).txt"}, {}, "新しいフォルダ", "新規ﾃｷｽﾄﾌｧｲﾙ (3).txt"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets its own folder, proposals0, proposals1 and so on, so items made for one case
    // cannot change another case's proposals.
    const std::string rel = "proposals" + std::to_string(n++);
    fs::create_directories(Posix(rel));
    for (const std::string& f : c.files) bftest::WriteFileBytes(Posix(rel + "/" + f), "x");
    for (const std::string& f : c.folders) fs::create_directories(Posix(rel + "/" + f));
    // As the boxes show them.
    CNewFolderDlg folderDlg;
    folderDlg.SetFolder((Win(rel) + "\\").c_str());
    CNewFileDlg fileDlg;
    fileDlg.SetFolder((Win(rel) + "\\").c_str());
    std::string shownFolder, shownFile;
    // Handlers are registered before DoModal and run once the box shows. They read the proposal
    // and then cancel, so nothing is created.
    m_script.OnDialog(bftest::Target::Dialog(IDD_NEW_FOLDER), [&](HWND dlg) {
      shownFolder = bftest::GetText(dlg, IDC_NEWFOLDER_NAME);
      // The edit's tip follows its text, which may be longer than the edit.
      EXPECT_EQ(std::string(folderDlg.m_tooltip.GetText(IDC_NEWFOLDER_NAME)), shownFolder);
      bftest::SetText(dlg, IDC_NEWFOLDER_NAME, "typed name");
      EXPECT_EQ(std::string(folderDlg.m_tooltip.GetText(IDC_NEWFOLDER_NAME)), "typed name");
      bftest::Click(dlg, IDCANCEL);
    });
    m_script.OnDialog(bftest::Target::Dialog(IDD_NEW_FILE), [&](HWND dlg) {
      shownFile = bftest::GetText(dlg, IDC_NEWFILE_NAME);
      bftest::Click(dlg, IDCANCEL);
    });
    // Both results are IDCANCEL because each handler ends by clicking Cancel.
    EXPECT_EQ(folderDlg.DoModal(), IDCANCEL);
    EXPECT_EQ(fileDlg.DoModal(), IDCANCEL);
    EXPECT_EQ(shownFolder, c.folderProposal) << rel;
    EXPECT_EQ(shownFile, c.fileProposal) << rel;
  }
}

// Each case types a name and clicks OK. The box must show exactly one message, stay open and
// create nothing, and then it is cancelled.
TEST_F(FileMenuTest, RefusedNamesKeepTheBoxOpenAndMakeNothing) {
  fs::create_directories(Posix("start/used"));
  bftest::WriteFileBytes(Posix("start/used.txt"), "keep");
  struct Case {
    bool folder;
    const char* name;
    const char* message;  // NULL: the refusal of a name that is no plain name
  } cases[] = {
      {true, "", "フォルダ名を入力してください。"}, {false, "", "ファイル名を入力してください。"},
      {true, ".", nullptr},                           {false, "..", nullptr},
      {true, "a\\b", nullptr},                        {false, "a/b", nullptr},
      {false, "..\\escape.txt", nullptr},             {true, "used", kTaken},
      {true, "used.txt", kTaken},                     {false, "used", kTaken},
  };
  // A snapshot of the tree, so that the end can prove no case created or changed anything.
  const std::set<std::string> before = filertest::TreeOf(Posix("start"));
  for (const Case& c : cases) {
    const UINT idd = c.folder ? IDD_NEW_FOLDER : IDD_NEW_FILE;
    const int edit = c.folder ? IDC_NEWFOLDER_NAME : IDC_NEWFILE_NAME;
    bool stayedOpen = false;
    // One answer per case, because each refusal raises exactly one message box.
    m_script.AnswerMessageBox("", IDOK);
    m_script.OnDialog(bftest::Target::Dialog(idd), [&](HWND dlg) {
      bftest::SetText(dlg, edit, c.name);
      bftest::Click(dlg, IDOK);
      // Read right after OK: a box that had accepted the name would already be closed or hidden.
      stayedOpen = ::IsWindow(dlg) && ::IsWindowVisible(dlg);
      bftest::Click(dlg, IDCANCEL);
    });
    // The count before the box opens, so that exactly one new message per case can be checked.
    const size_t asked = m_script.MessageBoxes().size();
    INT_PTR result;
    if (c.folder) {
      CNewFolderDlg dlg;
      dlg.SetFolder(Folder().c_str());
      result = dlg.DoModal();
    } else {
      CNewFileDlg dlg;
      dlg.SetFolder(Folder().c_str());
      result = dlg.DoModal();
    }
    EXPECT_EQ(result, IDCANCEL) << c.name;
    EXPECT_TRUE(stayedOpen) << c.name;
    const auto texts = MessageTexts();
    // ASSERT rather than EXPECT, because texts.back() is read next and needs the new message to
    // exist.
    ASSERT_EQ(texts.size(), asked + 1) << c.name;
    // Cases with a message must match it exactly. The others only need to contain the phrase
    // common to refusals of names that are not plain names.
    if (c.message != nullptr)
      EXPECT_EQ(texts.back(), c.message) << c.name;
    else
      EXPECT_NE(texts.back().find("この名前は使えません。"), std::string::npos) << c.name << ": " << texts.back();
  }
  EXPECT_EQ(filertest::TreeOf(Posix("start")), before);
  EXPECT_EQ(bftest::ReadFileBytes(Posix("start/used.txt")), "keep");
  // "..\\escape.txt" would land one level above start. Nothing may appear there.
  EXPECT_FALSE(fs::exists(Posix("escape.txt")));
}

// The name is free when the box checks it and taken when it creates the
// item: another program was quicker.
template <class Base>
class RacedDlg : public Base {
public:
  // Called only when Base::Validate passes, that is, between the name check and the creation. It
  // must be set before DoModal, since calling an empty std::function throws
  // std::bad_function_call.
  std::function<void()> m_takeName;
  int Validate() override {
    const int nResult = Base::Validate();
    if (nResult == 0) m_takeName();
    return nResult;
  }
};

// Runs for a file and for a folder. The box must report kTaken, stay open, and leave the other
// program's file as it was.
TEST_F(FileMenuTest, ANameTakenBetweenTheCheckAndTheCreationIsNeverOverwritten) {
  for (bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "folder" : "file");
    const std::string name = folder ? "raced folder" : "raced.txt";
    const UINT idd = folder ? IDD_NEW_FOLDER : IDD_NEW_FILE;
    const int edit = folder ? IDC_NEWFOLDER_NAME : IDC_NEWFILE_NAME;
    bool stayedOpen = false;
    m_script.AnswerMessageBox("", IDOK);
    m_script.OnDialog(bftest::Target::Dialog(idd), [&](HWND dlg) {
      bftest::SetText(dlg, edit, name.c_str());
      bftest::Click(dlg, IDOK);
      stayedOpen = ::IsWindow(dlg) && ::IsWindowVisible(dlg);
      bftest::Click(dlg, IDCANCEL);
    });
    // The other program's item is a file with contents in both cases: the
    // new file must not empty it, the new folder must not take its place.
    auto take = [&] { bftest::WriteFileBytes(Posix("start/" + name), "the other program's"); };
    INT_PTR result;
    if (folder) {
      RacedDlg<CNewFolderDlg> dlg;
      dlg.m_takeName = take;
      dlg.SetFolder(Folder().c_str());
      result = dlg.DoModal();
    } else {
      RacedDlg<CNewFileDlg> dlg;
      dlg.m_takeName = take;
      dlg.SetFolder(Folder().c_str());
      result = dlg.DoModal();
    }
    // IDCANCEL comes from the handler's own Cancel click after the refused OK.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(stayedOpen);
    ASSERT_FALSE(MessageTexts().empty());
    EXPECT_EQ(MessageTexts().back(), kTaken);
    // A regular file still being there shows the folder did not replace it, and its bytes show the
    // file was not emptied.
    EXPECT_TRUE(fs::is_regular_file(Posix("start/" + name)));
    EXPECT_EQ(bftest::ReadFileBytes(Posix("start/" + name)), "the other program's");
  }
}

// On Cancel, nothing is made or opened and the setting is neither changed nor saved. On OK, the
// item is made and opened through xdg-open with its POSIX path, and the checked box is remembered
// both in memory and in the ini file.
TEST_F(FileMenuTest, TheCommandsCreateOpenAndKeepTheOpenAfterChoiceOnlyOnOk) {
  struct Case {
    UINT command;
    UINT idd;
    int edit, check;
    const char* name;
    bool ok;
    // A pointer to a member, so one loop can check and reset whichever setting the case's box
    // controls.
    BOOL CAppSettings::*setting;
    const char* key;
  } cases[] = {
      {ID_FILE_NEWFILE, IDD_NEW_FILE, IDC_NEWFILE_NAME, IDC_NEWFILE_OPEN, "メモ 1.txt", false,
       &CAppSettings::m_bMakeFileOpen, "MakeFileOpen"},
      {ID_FILE_NEWFILE, IDD_NEW_FILE, IDC_NEWFILE_NAME, IDC_NEWFILE_OPEN, "メモ 2.txt", true,
       &CAppSettings::m_bMakeFileOpen, "MakeFileOpen"},
      {ID_FILE_NEWFOLDER, IDD_NEW_FOLDER, IDC_NEWFOLDER_NAME, IDC_NEWFOLDER_OPEN, "資料 1", false,
       &CAppSettings::m_bMakeFolderOpen, "MakeFolderOpen"},
      {ID_FILE_NEWFOLDER, IDD_NEW_FOLDER, IDC_NEWFOLDER_NAME, IDC_NEWFOLDER_OPEN, "資料 2", true,
       &CAppSettings::m_bMakeFolderOpen, "MakeFolderOpen"},
  };
  filertest::RunMainWindow(m_script, [&](CMainFilerDlg& main, HWND hwnd) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      m_script.OnDialog(bftest::Target::Dialog(c.idd), [&](HWND dlg) {
        // Every case expects the check box unchecked. This holds because each OK case resets the
        // setting to FALSE below.
        EXPECT_EQ(bftest::GetCheck(dlg, c.check), BST_UNCHECKED);
        bftest::SetText(dlg, c.edit, c.name);
        bftest::SetCheck(dlg, c.check, BST_CHECKED);
        bftest::Click(dlg, c.ok ? IDOK : IDCANCEL);
      });
      ::SendMessage(hwnd, WM_COMMAND, c.command, 0);
      const std::string made = Posix(std::string("start/") + c.name);
      if (c.ok) {
        EXPECT_TRUE(c.idd == IDD_NEW_FILE ? fs::is_regular_file(made) : fs::is_directory(made));
        if (c.idd == IDD_NEW_FILE) {
          // A newly created file has no contents.
          EXPECT_EQ(fs::file_size(made), 0u);
        }
        const bftest::StartedProgram opened = m_stand.WaitFor("xdg-open");
        EXPECT_EQ(opened.args, std::vector<std::string>{made});
        EXPECT_EQ(Inside(main).m_pSettings->*c.setting, TRUE);
        EXPECT_EQ(IniValue("Setting", c.key), 1);
        // Only the in-memory value is reset; the ini file keeps the 1 that was checked just above.
        Inside(main).m_pSettings->*c.setting = FALSE;  // the next case starts unchecked
      } else {
        EXPECT_FALSE(fs::exists(made));
        EXPECT_FALSE(m_stand.WasStarted("xdg-open"));
        EXPECT_EQ(Inside(main).m_pSettings->*c.setting, FALSE);
        // -1 while the key has never been written: each key's Cancel case runs before its OK case.
        EXPECT_EQ(IniValue("Setting", c.key), -1);
      }
    }
  });
  // Zero means every registered handler and answer was used.
  EXPECT_EQ(m_script.Pending(), 0u);
}

// Each box must show no clipped static text, and its picture is saved for viewing.
TEST_F(FileMenuTest, TheBoxesAsTheyShow) {
  filertest::RunMainWindow(m_script, [&](CMainFilerDlg&, HWND hwnd) {
    const struct {
      UINT command, idd;
      const char* picture;
    } boxes[] = {{ID_FILE_NEWFOLDER, IDD_NEW_FOLDER, "new-folder-box.png"},
                 {ID_FILE_NEWFILE, IDD_NEW_FILE, "new-file-box.png"},
                 {ID_FILE_RUN, IDD_RUN, "run-box.png"}};
    for (const auto& b : boxes) {
      m_script.OnDialog(bftest::Target::Dialog(b.idd), [&](HWND dlg) {
        EXPECT_TRUE(bftest::ClippedStaticTexts(dlg).empty());
        EXPECT_TRUE(bftest::WritePng(dlg, PicturePath(b.picture)));
        bftest::Click(dlg, IDCANCEL);
      });
      ::SendMessage(hwnd, WM_COMMAND, b.command, 0);
    }
  });
  EXPECT_EQ(m_script.Pending(), 0u);
}

// Leading spaces are skipped. The program is the first word, or the quoted part without its
// quotes. The arguments are the rest, with trailing spaces trimmed and inner spaces and quotes
// kept. So "  gedit   notes.txt  x" gives "gedit" and "notes.txt  x". A blank line or an empty
// quoted program returns false.
TEST_F(FileMenuTest, RunLinesSplitAsCommandLines) {
  const struct {
    const char* line;
    const char* program;
    const char* arguments;
  } cases[] = {
      {"gedit", "gedit", ""},
      {"  gedit   notes.txt  x", "gedit", "notes.txt  x"},
      {"\"C:\\Program Files\\a b.exe\" -x \"y z\"", "C:\\Program Files\\a b.exe", "-x \"y z\""},
      {"C:\\tools\\run.exe", "C:\\tools\\run.exe", ""},
  };
  for (const auto& c : cases) {
    CString program, arguments;
    EXPECT_TRUE(CRunDlg::SplitLine(c.line, &program, &arguments)) << c.line;
    EXPECT_STREQ(program, c.program) << c.line;
    EXPECT_STREQ(arguments, c.arguments) << c.line;
  }
  CString program, arguments;
  EXPECT_FALSE(CRunDlg::SplitLine("   ", &program, &arguments));
  EXPECT_FALSE(CRunDlg::SplitLine("\"\"", &program, &arguments));
}

// The working folder is recorded so the end can prove that running a program left the test
// process's own folder unchanged.
TEST_F(FileMenuTest, TheRunBoxStartsTheProgramWithItsArgumentsInTheCurrentFolderWithoutAShell) {
  m_stand.Add("probe");
  char before[4096];
  ASSERT_NE(::getcwd(before, sizeof before), nullptr);
  filertest::RunMainWindow(m_script, [&](CMainFilerDlg&, HWND hwnd) {
    // A program that is nowhere: the box says so and stays for another try.
    bool stayedOpen = false;
    m_script.AnswerMessageBox("", IDOK);
    // One box session: first a program that does not exist, then a line full of shell syntax,
    // typed into the same box that stayed open.
    m_script.OnDialog(bftest::Target::Dialog(IDD_RUN), [&](HWND dlg) {
      bftest::SetText(dlg, IDC_RUN_LINE, "no-such-program-here x");
      bftest::Click(dlg, IDOK);
      stayedOpen = ::IsWindow(dlg) && ::IsWindowVisible(dlg);
      bftest::SetText(dlg, IDC_RUN_LINE, "probe \"two words\" 'q' a;touch${IFS}pwned $(id) `id` > out");
      bftest::Click(dlg, IDOK);
    });
    ::SendMessage(hwnd, WM_COMMAND, ID_FILE_RUN, 0);
    EXPECT_TRUE(stayedOpen);
    ASSERT_FALSE(MessageTexts().empty());
    EXPECT_NE(MessageTexts().back().find("no-such-program-here"), std::string::npos);
    const bftest::StartedProgram started = m_stand.WaitFor("probe");
    // Double quotes group "two words" and are removed. Single quotes, semicolons, ${IFS}, $(...),
    // backticks and > all arrive as plain arguments, so no shell read the line.
    EXPECT_EQ(started.args, (std::vector<std::string>{"two words", "'q'", "a;touch${IFS}pwned", "$(id)", "`id`", ">",
                                                      "out"}));
    // The program starts in the filer's current folder.
    EXPECT_EQ(fs::canonical(started.cwd), fs::canonical(Posix("start")));
    // A program named by its path as this system writes it, and by the
    // program's own form of it.
    const std::string probe = m_stand.BinFolder() + "/probe";
    // The same program named by its POSIX path and by its Windows form. Each must start with just
    // "-v".
    for (const std::string& program : {probe, bftest::WinPathOf(probe)}) {
      m_script.OnDialog(bftest::Target::Dialog(IDD_RUN), [&](HWND dlg) {
        bftest::SetText(dlg, IDC_RUN_LINE, ("\"" + program + "\" -v").c_str());
        bftest::Click(dlg, IDOK);
      });
      ::SendMessage(hwnd, WM_COMMAND, ID_FILE_RUN, 0);
      EXPECT_EQ(m_stand.WaitFor("probe").args, std::vector<std::string>{"-v"}) << program;
    }
  });
  EXPECT_EQ(m_script.Pending(), 0u);
  char after[4096];
  ASSERT_NE(::getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(after, before);
  // Neither file the shell syntax would have made exists.
  EXPECT_FALSE(fs::exists(Posix("start/pwned")));
  EXPECT_FALSE(fs::exists(Posix("start/out")));
}

// The current folder is set and then deleted before each command. The command must move the filer
// elsewhere instead of showing either box.
TEST_F(FileMenuTest, ACurrentFolderThatIsGoneMovesTheFilerInsteadOfShowingABox) {
  bool shown = false;
  m_script.OnDialog(bftest::Target::Dialog(IDD_NEW_FILE), [&](HWND dlg) {
    shown = true;
    bftest::Click(dlg, IDCANCEL);
  });
  m_script.OnDialog(bftest::Target::Dialog(IDD_NEW_FOLDER), [&](HWND dlg) {
    shown = true;
    bftest::Click(dlg, IDCANCEL);
  });
  filertest::RunMainWindow(m_script, [&](CMainFilerDlg& main, HWND hwnd) {
    for (UINT command : {ID_FILE_NEWFILE, ID_FILE_NEWFOLDER}) {
      // The folder is remade on each pass because the previous pass deleted it. fs::remove only
      // removes it because it is empty.
      fs::create_directories(Posix("start"));
      Inside(main).m_strCurFolder = Folder().c_str();
      fs::remove(Posix("start"));
      ::SendMessage(hwnd, WM_COMMAND, command, 0);
      EXPECT_FALSE(shown) << command;
      EXPECT_STRNE(Inside(main).m_strCurFolder, Folder().c_str()) << command;
    }
  });
}

// XDG_DATA_HOME points the trash into the temporary home. fill puts two items there, each with a
// file under files/ and a .trashinfo record under info/.
TEST_F(FileMenuTest, EmptyingTheTrashEmptiesTheUsersTrashAfterTheQuestion) {
  const std::string data = m_home.Dir().PosixPath("data");
  m_home.Env().Set("XDG_DATA_HOME", data);
  const std::string trash = data + "/Trash";
  auto fill = [&] {
    for (const char* name : {"old.txt", "older"}) {
      bftest::WriteFileBytes(trash + "/files/" + name, "gone");
      bftest::WriteFileBytes(trash + "/info/" + name + ".trashinfo",
                             std::string("[Trash Info]\nPath=/tmp/") + name + "\nDeletionDate=2026-01-01T00:00:00\n");
    }
  };
  fill();
  bftest::WriteFileBytes(m_home.Path("kept.txt"), "mine");
  filertest::RunMainWindow(m_script, [&](CMainFilerDlg&, HWND hwnd) {
    // No keeps everything; yes empties files and records alike.
    m_script.AnswerMessageBox("複数ファイルの削除の確認", IDNO);
    ::SendMessage(hwnd, WM_COMMAND, ID_FILE_EMPTYRECYCLEBIN, 0);
    // After No, everything stays: the two folders plus two files plus two records make 6 entries.
    EXPECT_EQ(filertest::TreeOf(trash).size(), 6u);
    m_script.AnswerMessageBox("複数ファイルの削除の確認", IDYES);
    ::SendMessage(hwnd, WM_COMMAND, ID_FILE_EMPTYRECYCLEBIN, 0);
    // After Yes, only the two empty folders remain.
    EXPECT_EQ(filertest::TreeOf(trash), (std::set<std::string>{"files/", "info/"}));
  });
  EXPECT_EQ(m_script.Pending(), 0u);
  // A file outside the trash is untouched.
  EXPECT_EQ(bftest::ReadFileBytes(m_home.Path("kept.txt")), "mine");
}

// Exit must hide the window and remove the work folder, just as closing the window does.
TEST_F(FileMenuTest, ExitClosesTheWindowAsItsCloseBoxDoes) {
  bool hiddenAfterExit = false;
  bool madeWorkFolder = false;
  filertest::RunMainWindow(m_script, [&](CMainFilerDlg&, HWND hwnd) {
    std::string work;
    // Checked while the window is up, so the folder's absence afterwards shows that closing
    // removed it.
    madeWorkFolder = fs::is_directory(Posix("temp/bf_tmp"));
    ::SendMessage(hwnd, WM_COMMAND, ID_APP_EXIT_MAIN, 0);
    hiddenAfterExit = !::IsWindowVisible(hwnd);
  });
  EXPECT_TRUE(hiddenAfterExit);
  // The close's own work: the work folder it made goes with it.
  EXPECT_TRUE(madeWorkFolder);
  EXPECT_FALSE(fs::exists(Posix("temp/bf_tmp")));
}

}  // namespace
