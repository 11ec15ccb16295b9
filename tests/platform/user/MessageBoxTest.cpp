// MessageBox with nobody to answer it: the answer that loses no data, the
// question on stderr, no window; and the script hook that answers instead.

#include "DialogTestSupport.h"

namespace {

struct SafeCase {
  UINT type;
  int answer;
};

class MessageBoxes : public usertest::UserTest {
protected:
  void SetUp() override {
    UserTest::SetUp();
    // SetModalScript hands back the script it replaces, so TearDown can put it back; the empty
    // script installed here makes every call in these tests take the headless path.
    m_old = bfwin::SetModalScript({});
  }
  void TearDown() override {
    bfwin::SetModalScript(m_old);
    UserTest::TearDown();
  }
  // Counts top-level windows through EnumWindows. The lambda captures nothing, so it converts to
  // the callback pointer, and the counter travels in the LPARAM.
  static int TopLevelCount() {
    int n = 0;
    EnumWindows([](HWND, LPARAM lp) { ++*reinterpret_cast<int*>(lp); return TRUE; }, reinterpret_cast<LPARAM>(&n));
    return n;
  }
  bfwin::ModalScript m_old;
};

TEST_F(MessageBoxes, HeadlessAnswerLosesNoData) {
  // Each type is paired with the answer a headless run must give. The default button does not
  // decide it: MB_YESNO | MB_DEFBUTTON1 still gives IDNO.
  const SafeCase cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL | MB_ICONQUESTION, IDCANCEL},
      {MB_YESNO | MB_DEFBUTTON1, IDNO},
      {MB_YESNOCANCEL, IDCANCEL},
      {MB_RETRYCANCEL | MB_ICONERROR, IDCANCEL},
      {MB_ABORTRETRYIGNORE, IDABORT},
  };
  HWND owner = usertest::CreateLogged("owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  // Counted once before the loop, so each round proves that its call added no top-level window.
  const int before = TopLevelCount();
  for (const SafeCase& c : cases) {
    // Stderr is captured around each call because the headless box writes the caption and text
    // there.
    testing::internal::CaptureStderr();
    int answer = MessageBox(owner, "ファイルを開けません。", "BrineFarrow", c.type);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.answer, answer) << "type " << c.type;
    EXPECT_NE(std::string::npos, err.find("BrineFarrow")) << err;
    EXPECT_NE(std::string::npos, err.find("ファイルを開けません。")) << err;
    EXPECT_EQ(before, TopLevelCount()) << "no window is made";
    EXPECT_TRUE(IsWindowEnabled(owner));
  }
}

// Texts carry names from archives: their control characters reach the terminal
// escaped, never raw; the text's own line ends stay.
TEST_F(MessageBoxes, HeadlessTextShowsControlCharactersEscaped) {
  testing::internal::CaptureStderr();
  // The text holds ESC, BEL, a lone CR and DEL, and it ends in a CR LF pair and a bare LF. The
  // caption holds an ESC as well.
  MessageBox(nullptr, "[不正なﾌｧｲﾙ名]->a\x1b[2Jb\x07\rc\x7f\r\nnext line\n", "cap\x1btion", MB_OK);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cap\\x1btion"), std::string::npos) << err;
  // A lone CR is shown as \x0d, but the CR of a CR LF pair and the bare LF reach stderr unchanged.
  // Escapes are written as \x followed by two lowercase hex digits.
  EXPECT_NE(err.find("[不正なﾌｧｲﾙ名]->a\\x1b[2Jb\\x07\\x0dc\\x7f\r\nnext line\n"), std::string::npos) << err;
  for (const char c : {'\x1b', '\x07', '\x7f'}) EXPECT_EQ(err.find(c), std::string::npos) << int(c);
}

TEST_F(MessageBoxes, MissingCaptionIsError) {
  testing::internal::CaptureStderr();
  // Text and caption are both null. The call still prints, and the caption it uses contains the
  // string the test looks for.
  MessageBox(nullptr, nullptr, nullptr, MB_OK);
  EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("エラー"));
}

struct Asked {
  std::string text, caption;
  UINT type = 0;
  int safe = 0;
};

// Stands in for the user as a script callback. It copies the question into the Asked record that
// `data` points to and answers IDYES, whatever the safe answer is.
int AnswerYes(const bfwin::MessageBoxQuestion& q, void* data) {
  auto* asked = static_cast<Asked*>(data);
  asked->text = q.text;
  asked->caption = q.caption;
  asked->type = q.type;
  asked->safe = q.safeAnswer;
  return IDYES;
}

TEST_F(MessageBoxes, ScriptAnswersInsteadOfTheHeadlessDefault) {
  Asked asked;
  bfwin::ModalScript script;
  script.messageBox = AnswerYes;
  script.data = &asked;
  bfwin::SetModalScript(script);
  testing::internal::CaptureStderr();
  EXPECT_EQ(IDYES, MessageBox(nullptr, "強制終了します。よろしいですか？", "確認", MB_YESNO | MB_ICONQUESTION));
  // When the script answers, nothing is written to stderr.
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  EXPECT_EQ("強制終了します。よろしいですか？", asked.text);
  EXPECT_EQ("確認", asked.caption);
  EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONQUESTION), asked.type);
  // The safe answer handed to the script for MB_YESNO is IDNO, the same answer the headless table
  // expects.
  EXPECT_EQ(IDNO, asked.safe);
}

TEST_F(MessageBoxes, BeepIsAccepted) { EXPECT_TRUE(MessageBeep(MB_ICONHAND)); }

}  // namespace
