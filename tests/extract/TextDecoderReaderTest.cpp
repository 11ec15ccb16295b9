// The four text decoders as the dispatcher runs them over files: where the decoded
// files land, under which names, and what a cut, damaged or hostile text does.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "AppSettings.h"
#include "ArchiveJob.h"
#include "ProgressDlg.h"
#include "ReaderFrame.h"
#include "ReaderTest.h"
#include "TestSupport.h"
#include "../codecs/TextDecoderTesting.h"
#include "bftest/testing.h"
#include "text/UnBase64.h"
#include "text/UnBinHex.h"
#include "text/UnUue.h"
#include "TextDecoderReaderTest.h"
#include "resource.h"
#include "UiText.h"

namespace {

// For each kind, the output is wiped and a text opening with prose and holding three files is
// extracted. The run returns the automatic folder, which is named after the text without its
// extension and ends in a backslash. The last file "e" is empty and must still be created.
TEST_F(TextDecoderReaderTest, EveryDecoderWritesItsFilesByteForByteIntoTheAutomaticFolder) {
  std::string noise;
  // The multiply wraps in unsigned arithmetic, and its top byte runs over every value from 0 to
  // 255. That gives 200000 bytes of binary data, NULs and high bytes included, which a line-based
  // decoder could mangle.
  for (int i = 0; i < 200000; ++i) noise += static_cast<char>((i * 2654435761u) >> 24);
  for (Kind kind : kAllKinds) {
    SCOPED_TRACE(kKindNames[kind]);
    fs::remove_all(OutPath(""));
    WriteText("mail.txt", "Some prose first.\r\n" + TextOf(kind, {{"a.bin", noise}, {"b.txt", "text\r\n"}, {"e", ""}}));
    EXPECT_EQ(std::string(ExtractAll(kind, "mail.txt")), OutWin("mail") + "\\");
    EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"mail/", "mail/a.bin", "mail/b.txt", "mail/e"}));
    // Checked with EXPECT_TRUE rather than EXPECT_EQ, so a failure does not print two 200000-byte
    // strings.
    EXPECT_TRUE(bftest::ReadFileBytes(OutPath("mail/a.bin")) == noise);
    EXPECT_EQ(bftest::ReadFileBytes(OutPath("mail/b.txt")), "text\r\n");
  }
  // The log is never cleared in the loop, so an empty log here means no kind logged anything.
  EXPECT_EQ(Log(), "");
}

// Every name is reduced to its last component inside the automatic folder. "../up.txt",
// "/etc/abs.txt", the drive path, "C:colon.txt" and "dir/sub/deep.txt" all land as plain files
// with no subfolders. "..", "folder/" and "." leave no name at all.
TEST_F(TextDecoderReaderTest, NamesFromTheTextArePlainFileNamesInsideTheDestination) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"../up.txt", "1"}, {"/etc/abs.txt", "2"}, {"C:\\Windows\\drive.txt", "3"}, {"dir/sub/deep.txt", "4"},
      {"..", "5"},        {"folder/", "6"},      {"C:colon.txt", "7"},  {".", "8"}};
  for (Kind kind : kAllKinds) {
    SCOPED_TRACE(kKindNames[kind]);
    // The whole out folder is removed and only the destination recreated. The listing of m_dir
    // below can then show any file written outside out/hostile, next to the src copy.
    fs::remove_all(m_dir.PosixPath("out"));
    fs::create_directories(OutPath(""));
    m_job.m_context.log.Clear();
    WriteText("hostile.txt", TextOf(kind, files));
    ExtractAll(kind, "hostile.txt");
    // A name that leaves no file name is not written, and the log says which.
    EXPECT_EQ(Log(), "[不正なﾊﾟｽ]->..\r\n[不正なﾊﾟｽ]->folder/\r\n[不正なﾊﾟｽ]->.\r\n");
    EXPECT_EQ(FilesUnder(m_dir.PosixPath("")), (std::set<std::string>{"src/", "src/hostile.txt", "out/", "out/hostile/",
                                                                       "out/hostile/up.txt", "out/hostile/abs.txt",
                                                                       "out/hostile/drive.txt", "out/hostile/deep.txt",
                                                                       "out/hostile/colon.txt"}));
    EXPECT_EQ(bftest::ReadFileBytes(OutPath("hostile/deep.txt")), "4");
  }
}

// Mail from other programs: names in RFC 2231's form and in encoded words of UTF-8
// (as our own encoder writes names outside JIS X 0208) are read; an attachment
// without a name is not written, and the log says which part of the text it was.
TEST_F(TextDecoderReaderTest, MailNamesInEveryFormAreReadAndNamelessPartsLogged) {
  // Four parts, each read in a different way. The first carries a UTF-8 encoded word. The second
  // has an RFC 2231 name with a charset and percent escapes. The third is an attachment with no
  // name. The fourth is an RFC 2231 name split into a percent-encoded ISO-8859-1 piece and a
  // quoted piece.
  const std::string text =
      "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"B\"\r\n\r\n" +
      MimePart("=?UTF-8?B?7ZWc6rWt7Ja0LnR4dA==?=", "1") +
      "--B\r\nContent-Disposition: attachment;\r\n filename*=utf-8''%E6%97%A5%E6%9C%AC.txt\r\n\r\n" +
      texttest::Wrapped(Base64Of("2")) + "--B\r\nContent-Disposition: attachment\r\n\r\n" +
      texttest::Wrapped(Base64Of("3")) +
      "--B\r\nContent-Disposition: inline;\r\n filename*0*=iso-8859-1''caf%E9;\r\n filename*1=\".txt\"\r\n\r\n" +
      texttest::Wrapped(Base64Of("4")) + "--B--\r\n";
  WriteText("mail.eml", text);
  ExtractAll(kBase64, "mail.eml");
  // The names here are what the encoded forms above must decode to. The nameless third part leaves
  // no file.
  EXPECT_EQ(FilesUnder(OutPath("mail")), (std::set<std::string>{"한국어.txt", "日本.txt", "café.txt"}));
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("mail/日本.txt")), "2");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("mail/café.txt")), "4");
  // The log names the text and the nameless part's position, counted from 1.
  EXPECT_EQ(Log(), "[不正なﾊﾟｽ]->mail.eml(3)\r\n");
}

// Mail as Python's email package writes it: the encoding before or after the
// disposition, a name in RFC 2231's form, and, from its older interface, a file named
// in its Content-Type alone.
TEST_F(TextDecoderReaderTest, MailFromPythonsEmailPackageIsDecodedWhole) {
  // With the one-folder check off, the files always land in the folder named after the fixture, so
  // the paths built below hold whatever the file count.
  m_settings.m_bOneFolderCheck = FALSE;
  std::string all;
  // Every byte value once, so a base64 part that is decoded wrongly shows up at the first byte it
  // gets wrong.
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  const struct {
    const char* fixture;
    std::map<std::string, std::string> files;
  } cases[] = {
      {"python_email.eml", {{"data.bin", all}, {"日本語.txt", "日本語のテキスト\n"}}},
      {"python_legacy.eml",
       {{"type-only.bin", "only named in the type\n"}, {"disposition-first.bin", "disposition before encoding\n"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    m_job.m_context.log.Clear();
    // The fixture is copied into the test's source folder under its own name, and extraction reads
    // that copy.
    WriteText(c.fixture, bftest::ReadFileBytes(bftest::FixturePath(std::string("base64/") + c.fixture)));
    ExtractAll(kBase64, c.fixture);
    // The automatic folder is the fixture name up to its first dot, e.g. "python_legacy.eml" gives
    // "python_legacy".
    const std::string folder = std::string(c.fixture).substr(0, std::string(c.fixture).find('.'));
    std::set<std::string> names;
    for (const auto& f : c.files) {
      names.insert(f.first);
      EXPECT_EQ(bftest::ReadFileBytes(OutPath(folder + "/" + f.first)), f.second);
    }
    // Comparing the whole set also catches stray files, such as a part written twice or under a
    // wrong name.
    EXPECT_EQ(FilesUnder(OutPath(folder)), names);
    EXPECT_EQ(Log(), "");
  }
}

// A name is written whole or not at all: cut to fit, it would stand under another
// name. Characters Windows refuses stay what they are.
TEST_F(TextDecoderReaderTest, LongNamesAreRefusedAndOddCharactersKept) {
  std::string kana;
  for (int i = 0; i < 85; ++i) kana += "あ";  // 255 bytes
  // A 256-byte name sits just past the 255 bytes of the kana name, which is kept. The third name
  // holds characters Windows file names refuse, and it must come through unchanged.
  WriteText("long.uue", TextOf(kUue, {{std::string(256, 'n'), "1"}, {kana, "2"}, {"a?b*c|d.txt", "3"}}));
  ExtractAll(kUue, "long.uue");
  EXPECT_EQ(FilesUnder(OutPath("long")), (std::set<std::string>{kana, "a?b*c|d.txt"}));
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("long/a?b*c|d.txt")), "3");
  // Searched for rather than compared, so other log lines do not fail the test; the stream output
  // shows the whole log when it does.
  EXPECT_NE(Log().find("[ﾊﾟｽが長すぎます]->" + std::string(256, 'n') + "\r\n"), std::string::npos) << Log();
}

TEST_F(TextDecoderReaderTest, ASingleFileGoesStraightIntoTheDestination) {
  const struct {
    int files;
    BOOL autoFolder, oneFolderCheck;
    const char* result;  // relative to the output folder
  } cases[] = {{1, TRUE, TRUE, ""}, {2, TRUE, TRUE, "one\\"}, {1, TRUE, FALSE, "one\\"}, {2, FALSE, TRUE, ""}};
  for (const auto& c : cases) {
    // Packs the case into a three-digit label, e.g. 211 for two files with both settings on.
    SCOPED_TRACE(c.files * 100 + c.autoFolder * 10 + c.oneFolderCheck);
    fs::remove_all(OutPath(""));
    m_settings.m_bUnCompressAutoFolder = c.autoFolder;
    m_settings.m_bOneFolderCheck = c.oneFolderCheck;
    std::vector<std::pair<std::string, std::string>> files = {{"x.txt", "x"}};
    if (c.files == 2) files.push_back({"y.txt", "y"});
    WriteText("one.b64", TextOf(kBase64, files));
    EXPECT_EQ(std::string(ExtractAll(kBase64, "one.b64")), bftest::WinPathOf(m_dir.PosixPath("out")) + "\\" + c.result);
    std::string where = std::string(c.result);
    // Any non-empty result is the "one\" folder, whose POSIX form is "one/".
    if (!where.empty()) where = "one/";
    EXPECT_EQ(bftest::ReadFileBytes(OutPath(where + "x.txt")), "x");
  }
}

// The last 500 characters are cut from a text whose second file is 3000 bytes. The cut falls
// inside cut.bin's section, while first.txt is whole.
TEST_F(TextDecoderReaderTest, TextsCutShortAreLoggedAndLeaveNoPartialFile) {
  // Without this, first.txt, the only file left, would go straight into out under the one-folder
  // check, and the "cut/" entries expected below would not exist.
  m_settings.m_bOneFolderCheck = FALSE;
  for (Kind kind : kAllKinds) {
    SCOPED_TRACE(kKindNames[kind]);
    fs::remove_all(OutPath(""));
    m_job.m_context.log.Clear();
    const std::string whole = TextOf(kind, {{"first.txt", "first"}, {"cut.bin", std::string(3000, 'c')}});
    // The run must leave no partial cut.bin and must log it as incomplete.
    WriteText("cut.txt", whole.substr(0, whole.size() - 500));
    ExtractAll(kind, "cut.txt");
    EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"cut/", "cut/first.txt"}));
    EXPECT_EQ(Log(), "[データ不完全]->cut.bin\r\n");
  }
}

// A bad data CRC still writes the file and logs it. A bad header CRC writes nothing for that file,
// and, as the set below shows, third.txt after it is not written either.
TEST_F(TextDecoderReaderTest, BinHexCrcErrorsAreLogged) {
  m_settings.m_bOneFolderCheck = FALSE;
  BinHexParts badData;
  badData.name = "bad.txt";
  badData.data = "still written";
  badData.badDataCrc = true;
  BinHexParts badHeader;
  badHeader.name = "second.txt";
  badHeader.data = "2";
  badHeader.badHeaderCrc = true;
  WriteText("crc.hqx", texttest::BinHexText(badData) + BinHex("first.txt", "1") + texttest::BinHexText(badHeader) +
                           BinHex("third.txt", "3"));
  ExtractAll(kBinHex, "crc.hqx");
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"crc/", "crc/bad.txt", "crc/first.txt"}));
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("crc/bad.txt")), "still written");
  EXPECT_EQ(Log(), "[CRCエラー]->bad.txt\r\n[CRCエラー(ヘッダ)]->second.txt\r\n");
}

TEST_F(TextDecoderReaderTest, BinHexNamesWithANulAreRefusedAloud) {
  // Written under the part before the NUL it would be another file than the one named.
  m_settings.m_bOneFolderCheck = FALSE;
  BinHexParts nul;
  // The length is given explicitly because a constructor taking a plain char pointer would stop at
  // the embedded NUL.
  nul.name = std::string("x.txt\0.app", 9);
  nul.data = "hidden";
  WriteText("nul.hqx", BinHex("first.txt", "1") + texttest::BinHexText(nul) + BinHex("third.txt", "3"));
  ExtractAll(kBinHex, "nul.hqx");
  // The files before and after the bad name are still written; only the NUL name is refused.
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"nul/", "nul/first.txt", "nul/third.txt"}));
  // The log shows the name as far as the NUL.
  EXPECT_EQ(Log(), "[不正なﾌｧｲﾙ名(NUL)]->x.txt\r\n");
}

TEST_F(TextDecoderReaderTest, InputsThatCannotBeReadAreTold) {
  // Every message box is answered OK for the whole test, so each error message is recorded and the
  // run goes on.
  m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
  WriteText("empty.txt", "");
  // Each unreadable input returns an empty result. Two files are missing, and the empty file fails
  // at mapping instead of opening, which gives the three messages in this order.
  EXPECT_EQ(ExtractAll(kUue, "missing.uue"), "");
  EXPECT_EQ(ExtractAll(kBase64, "missing.b64"), "");
  EXPECT_EQ(ExtractAll(kBinHex, "empty.txt"), "");
  EXPECT_EQ(Messages(), (std::vector<std::string>{"ファイルオープンエラー。", "ファイルオープンエラー",
                                                  "ファイルマッピングエラー1"}));
  EXPECT_TRUE(FilesUnder(OutPath("")).empty());
}

// A full disk is simulated.
TEST_F(TextDecoderReaderTest, FullDiskEndsTheRunWithAMessageAndRemovesThePartialFile) {
  m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
  m_settings.m_bOneFolderCheck = FALSE;
  WriteText("large.uue", TextOf(kUue, {{"small.txt", "s"}, {"large.bin", std::string(3000000, 'L')}, {"after", "a"}}));
  CString strResult;
  // The 1,000,000 limit lies between small.txt and large.bin's 3,000,000 bytes. large.bin's write
  // fails and is removed, and "after" is never reached.
  WithFileSizeLimit(1000000, [&] { strResult = ExtractAll(kUue, "large.uue"); });

  EXPECT_EQ(strResult, "");
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"large/", "large/small.txt"}));
  EXPECT_EQ(Log(), "[書き込みｴﾗｰ]->large.bin\r\n");
  // Besides the log line, one message box ends the run, and the run returns an empty result.
  EXPECT_EQ(Messages(), std::vector<std::string>{std::string(UiText(kReaderWriteFailed))});
}

// With the automatic folder off, link.txt sits in the destination itself. OverwriteAll is set so
// no same-name question stops the run first, and only the link check can keep the victim
// unchanged.
TEST_F(TextDecoderReaderTest, NeverWritesThroughASymbolicLink) {
  m_settings.m_bUnCompressAutoFolder = FALSE;
  bftest::WriteFileBytes(m_dir.PosixPath("victim.txt"), "victim");
  fs::create_symlink(m_dir.PosixPath("victim.txt"), OutPath("link.txt"));
  m_job.m_context.OverwriteAll = 1;
  WriteText("l.uue", TextOf(kUue, {{"link.txt", "evil"}}));
  ExtractAll(kUue, "l.uue");
  EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("victim.txt")), "victim");
  EXPECT_EQ(Log(), "[不正なﾊﾟｽ]->link.txt\r\n");
}

// The first half answers every same-name question with skip: x.txt keeps "old", y.txt is new. The
// skip still counts as a failure in the log.
TEST_F(TextDecoderReaderTest, SameNameAnswersHoldAndCancelStopsTheBatch) {
  m_settings.m_bUnCompressAutoFolder = FALSE;
  WriteText("two.xxe", TextOf(kXxe, {{"x.txt", "new"}, {"y.txt", "new"}}));
  bftest::WriteFileBytes(OutPath("x.txt"), "old");
  m_job.m_context.SkipAll = 1;
  ExtractAll(kXxe, "two.xxe");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("x.txt")), "old");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("y.txt")), "new");
  // A file left unwritten is no success.
  EXPECT_EQ(Log(), "[同名ﾌｧｲﾙのため未作成]->x.txt\r\n");

  // The second half removes y.txt, clears skip-all and answers the same-name dialog with
  // cancel-batch. The run returns empty, CancelAll is set, and y.txt, after x.txt, is never
  // written.
  m_job.m_context.SkipAll = 0;
  m_job.m_context.log.Clear();
  fs::remove(OutPath("y.txt"));
  m_script.AnswerDialog(bftest::Target::Dialog(IDD_SAME_NAME), IDC_CANCEL_BATCH);
  EXPECT_EQ(ExtractAll(kXxe, "two.xxe"), "");
  EXPECT_EQ(m_job.m_context.CancelAll.load(), 1);
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("x.txt")), "old");
  EXPECT_FALSE(fs::exists(OutPath("y.txt")));
  EXPECT_EQ(Log(), "[同名ﾌｧｲﾙのため中止]->x.txt\r\n");
}

TEST_F(TextDecoderReaderTest, DamagedUueAndXxeSectionsAreLoggedNeverDroppedOrCutSilently) {
  // A file whose begin line is damaged is known by its end (a line of count 0 and
  // "end"); the count of bytes some writers put behind "end" checks the data.
  for (const Kind kind : {kUue, kXxe}) {
    SCOPED_TRACE(kKindNames[kind]);
    // Each file holds 100 bytes. The last argument selects the xxe alphabet instead of uuencode's.
    const std::string a = texttest::UueText("a.txt", std::string(100, 'a'), kind == kXxe);
    const std::string b = texttest::UueText("b.txt", std::string(100, 'b'), kind == kXxe);
    const std::string c = texttest::UueText("c.txt", std::string(100, 'c'), kind == kXxe);
    std::string shortLine = b;
    // The first data line now claims one byte fewer, so b.txt decodes to 99 bytes. The "100 bytes"
    // behind its end then disagrees, which is logged as a CRC error, and the file is still
    // written.
    shortLine[shortLine.find('\n') + 1] = kind == kXxe ? 'g' : 'L';  // 44 of the line's 45 bytes
    // In each damaged case the broken section is logged under the text's name, t.txt, because its
    // own name cannot be trusted. The sections around it still come through.
    ExpectRuns(kind, {
                         {"whole", a + b + c, {"a.txt", "b.txt", "c.txt"}, ""},
                         {"with byte counts", a + "100 bytes\n" + b + "100 bytes\n", {"a.txt", "b.txt"}, ""},
                         {"keyword", a + "bxgin" + b.substr(5) + c, {"a.txt", "c.txt"}, "[書庫破損]->t.txt\r\n"},
                         {"mode", a + "begin 6x4" + b.substr(9) + c, {"a.txt", "c.txt"}, "[書庫破損]->t.txt\r\n"},
                         {"first", "begin-" + a.substr(6) + b, {"b.txt"}, "[書庫破損]->t.txt\r\n"},
                         {"last", a + "Begin" + b.substr(5), {"a.txt"}, "[書庫破損]->t.txt\r\n"},
                         {"byte count", a + "100 bytes\n" + shortLine + "100 bytes\n", {"a.txt", "b.txt"},
                          "[CRCエラー]->b.txt\r\n"},
                     });
  }
}

// A "begin-base64" section whose begin line is damaged is known by its end: a line
// of four '=' behind Base64 data. Prose underlined the same way is no such end.
TEST_F(TextDecoderReaderTest, DamagedBase64SectionsAreLoggedNeverDroppedSilently) {
  // Built with LF line ends and a closing "====", unlike BeginBase64's CRLF, so both line-end
  // forms are covered.
  const auto section = [](const std::string& name, const std::string& data) {
    return "begin-base64 644 " + name + "\n" + texttest::Wrapped(texttest::Base64Of(data), "\n") + "====\n";
  };
  const std::string a = section("a.txt", std::string(100, 'a'));
  const std::string b = section("b.txt", std::string(100, 'b'));
  const std::string c = section("c.txt", std::string(100, 'c'));
  // One-byte sections give only a short Base64 line before the "====", an end that must still be
  // recognised.
  const std::string tiny = section("t.txt", "t"), tiny2 = section("u.txt", "u");
  // Headings underlined with "====" follow non-Base64 text, so no line of four '=' here may be
  // taken as a section end.
  const std::string prose =
      "Notes\n====\n\nAcknowledgements\n====\nChapter1\n====\nthe plan is this, in one long line of words\nDone\n====\n";
  ExpectRuns(kBase64, {
                          {"whole", a + b + c, {"a.txt", "b.txt", "c.txt"}, ""},
                          {"short sections", tiny + a + tiny2, {"a.txt", "t.txt", "u.txt"}, ""},
                          {"prose between", a + prose + b + prose, {"a.txt", "b.txt"}, ""},
                          {"keyword", a + "bxgin" + b.substr(5) + c, {"a.txt", "c.txt"}, "[書庫破損]->t.txt\r\n"},
                          {"mode", a + "begin-base64 6x4" + b.substr(16) + c, {"a.txt", "c.txt"},
                           "[書庫破損]->t.txt\r\n"},
                          {"first", "begin-" + a.substr(13) + b, {"b.txt"}, "[書庫破損]->t.txt\r\n"},
                          {"last", a + "Begin" + b.substr(5), {"a.txt"}, "[書庫破損]->t.txt\r\n"},
                          {"before a MIME part", "bxgin" + a.substr(5) + Mime({{"m.txt", "m"}}), {"m.txt"},
                           "[書庫破損]->t.txt\r\n"},
                      });
}

// A text handed to a decoder that holds nothing it reads (bare Base64 lines carry no
// name to write them under) is a failed run, never an empty success.
TEST_F(TextDecoderReaderTest, ATextWithNothingToDecodeIsLoggedAsDamaged) {
  // A Base64 fixture with no begin line or MIME header, so nothing in it carries a name.
  const std::string bare = bftest::ReadFileBytes(bftest::FixturePath("base64/sample_lzh.b64"));
  const std::string prose = "Dear reader,\r\nnothing is attached.\r\n";
  for (const Kind kind : kAllKinds) {
    for (const std::string& text : {bare, prose}) {
      // Labelled with the kind and the text's first 12 characters, enough to tell the fixture from
      // the prose.
      SCOPED_TRACE(std::string(kKindNames[kind]) + " " + text.substr(0, 12));
      fs::remove_all(OutPath(""));
      m_job.m_context.log.Clear();
      // The same file name for every kind, so each log line names plain.b64 whichever decoder read
      // it.
      WriteText("plain.b64", text);
      ExtractAll(kind, "plain.b64");
      EXPECT_TRUE(FilesUnder(OutPath("")).empty());
      EXPECT_EQ(Log(), "[書庫破損]->plain.b64\r\n");
      EXPECT_TRUE(Logged());
    }
  }
}

// x.txt already exists, so the decoder of its 3,000,000 bytes stops to ask before writing.
TEST_F(TextDecoderReaderTest, StopRemovesThePartialFileAndEndsTheRun) {
  // The stop is pressed while the rename box is open, the one question asked with the
  // progress window running; the file it renames is then the one being decoded.
  m_settings.m_bUnCompressAutoFolder = FALSE;
  WriteText("big.b64", TextOf(kBase64, {{"x.txt", std::string(3000000, 'x')}, {"y.txt", "y"}}));
  bftest::WriteFileBytes(OutPath("x.txt"), "old");
  CString strResult;
  // The stop comes during the rename prompt. The run must end once, report the stop, return empty,
  // and leave neither y.txt nor a partial x.txt.
  const StopSeen seen = StopAtRename([&] { strResult = ExtractAll(kBase64, "big.b64"); });

  EXPECT_TRUE(seen.bStopped);
  EXPECT_EQ(seen.nProgramEnds, 1);
  EXPECT_EQ(strResult, "");
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"x.txt"}));
  // The existing x.txt is left as it was.
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("x.txt")), "old");
}

// The selection uses names as the listing shows them, path included, while the files are written
// under their last component.
TEST_F(TextDecoderReaderTest, ExtractSelectedTakesTheNamedFilesInTextOrder) {
  WriteText("sel.b64", BeginBase64("a.txt", "a") + BeginBase64("dir/b.txt", "b") + BeginBase64("c.txt", "c"));
  // The names are those of the listing; the files land under their plain names.
  EXPECT_EQ(std::string(ExtractSelected<CUnBase64>("sel.b64", {"dir/b.txt", "c.txt"})), OutWin("sel") + "\\");
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"sel/", "sel/b.txt", "sel/c.txt"}));

  fs::remove_all(OutPath(""));
  // The text holds a, b, c in that order. With c asked for first, only c is written and a, earlier
  // in the text, is not.
  ExtractSelected<CUnBase64>("sel.b64", {"c.txt", "a.txt"});  // out of order: only the first is met
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"sel/", "sel/c.txt"}));
}

TEST_F(TextDecoderReaderTest, ListingNamesSizesAndKinds) {
  const std::string text = Mime({{"m.bin", std::string(1000, 'm')}}) + BeginBase64("日本.txt", "abc") +
                           Mime({{"=?ISO-2022-JP?B?GyRCRnxLXDhsGyhC?=.txt", ""}});
  WriteText("list.b64", text);
  CUnBase64 reader;
  TextListing listing;
  // Lists without extracting: the file comes from the source folder, and the result lands in a
  // TextListing.
  ASSERT_TRUE(reader.ListArchive(bftest::WinPathOf(SrcPath("list.b64")).c_str(), listing));
  ASSERT_EQ(listing.entries.size(), 3u);
  EXPECT_EQ(listing.entries[0].strName, "fm.bin");
  EXPECT_EQ(listing.entries[0].nSize, 1000u);
  EXPECT_EQ(listing.entries[1].strName, "f日本.txt");
  EXPECT_EQ(listing.entries[1].nSize, 3u);
  EXPECT_EQ(listing.entries[2].strName, "f日本語.txt");
  // 1000 + 3 + 0: the sum of the decoded sizes, the empty MIME part included.
  EXPECT_EQ(listing.nTotalSize, 1003u);
  // The packed total is the whole text, headers and prose included, not only the encoded data.
  EXPECT_EQ(listing.nTotalPacked, text.size());
  // The kinds met in the text, joined by "/". The BinHex listing below leaves it empty.
  EXPECT_EQ(listing.strKinds, "begin-base64/mime");

  WriteText("list.hqx", BinHex("h.txt", std::string(70000, 'h')));
  CUnBinHex binhex;
  TextListing hqx;
  ASSERT_TRUE(binhex.ListArchive(bftest::WinPathOf(SrcPath("list.hqx")).c_str(), hqx));
  ASSERT_EQ(hqx.entries.size(), 1u);
  // 70000 bytes.
  EXPECT_EQ(hqx.entries[0].nSize, 70000u);
  EXPECT_EQ(hqx.strKinds, "");
}

}  // namespace
