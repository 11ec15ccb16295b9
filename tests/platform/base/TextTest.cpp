/*
 * Exercises the text layer against the Windows behaviour it follows. CP932 conversion fails rather
 * than substitutes, and UTF-8 checking is strict. Archive entry names keep undecodable bytes as
 * distinct private-use characters that can be turned back into bytes. The tests also cover the ISO
 * 8859 parts and the Win32 and CRT multibyte calls. The ANSI calls treat text as UTF-8, so CP_ACP
 * gives the same counts as CP_UTF8, while code page 932 is reached by number.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "win/text.h"

namespace {

// One text in both encodings; the empty pair checks that empty input converts to empty output.
struct Cp932Case {
  const char* utf8;
  const char* cp932;
};

// Half-width katakana, NEC special characters, IBM extension kanji, trail bytes
// equal to '\\', and the characters that have two codes in CP932 (the code
// Windows writes is the one expected here).
const Cp932Case kRoundTrips[] = {
    {"ABC\\~", "ABC\\~"},
    {"ｱｲｳﾞﾟ", "\xB1\xB2\xB3\xDE\xDF"},
    {"あ漢字", "\x82\xA0\x8A\xBF\x8E\x9A"},
    {"①⑳㍉", "\x87\x40\x87\x53\x87\x5F"},
    {"髙﨑", "\xFB\xFC\xFA\xB1"},
    {"表ソ能", "\x95\x5C\x83\x5C\x94\x5C"},
    {"～", "\x81\x60"},
    {"ⅰ", "\xFA\x40"},
    {"Ⅰ", "\x87\x54"},
    {"≒∵", "\x81\xE0\x81\xE6"},
    {"纊", "\xFA\x5C"},
    {"", ""},
};

// Each pair must encode to exactly the listed bytes and decode back, so for a doubled character
// only the listed code is accepted on output; reusing out shows each call replaces its contents
// rather than appending.
TEST(Cp932, ConvertsBothWaysIncludingNecAndIbmExtensions) {
  for (const Cp932Case& c : kRoundTrips) {
    std::string out;
    EXPECT_TRUE(bfwin::Utf8ToCp932(c.utf8, &out)) << c.utf8;
    EXPECT_EQ(out, c.cp932) << c.utf8;
    EXPECT_TRUE(bfwin::Cp932ToUtf8(c.cp932, &out)) << c.utf8;
    EXPECT_EQ(out, c.utf8);
  }
}

// The code of each doubled character that encoding never produces must still decode to the same
// text.
TEST(Cp932, ReadsSecondCodesOfDoubledCharacters) {
  // NEC-selected IBM kanji and NEC row 13 duplicates decode to the same characters.
  const Cp932Case kDecodeOnly[] = {{"纊", "\xED\x40"}, {"≒", "\x87\x90"}, {"ⅰ", "\xEE\xEF"}};
  for (const Cp932Case& c : kDecodeOnly) {
    std::string out;
    EXPECT_TRUE(bfwin::Cp932ToUtf8(c.cp932, &out));
    EXPECT_EQ(out, c.utf8);
  }
}

// A failed encode returns false and leaves out as it was; the inputs are lossy mappings,
// characters outside CP932, one outside the BMP, and a cut UTF-8 sequence.
TEST(Cp932, CharactersWithoutFaithfulFormFailInsteadOfBecomingQuestionMarks) {
  // ¥ would come back as '\\' and 〜 (U+301C) as ～ (U+FF5E): neither counts as held.
  const char* kUnrepresentable[] = {"a¥b", "〜", "€", "😀", "한국", "bad\xC3"};
  for (const char* s : kUnrepresentable) {
    std::string out = "untouched";
    EXPECT_FALSE(bfwin::Utf8ToCp932(s, &out)) << s;
    EXPECT_EQ(out, "untouched");
  }
}

// Lone bytes, a lead byte with no second byte and pairs the table does not accept all fail, again
// leaving out untouched.
TEST(Cp932, InvalidBytesFailToDecode) {
  const char* kInvalid[] = {"\x80", "\xA0", "\xFD", "a\x82", "\x82\x20", "\x85\x40", "\xFC\x4C"};
  for (const char* s : kInvalid) {
    std::string out = "untouched";
    EXPECT_FALSE(bfwin::Cp932ToUtf8(s, &out)) << testing::PrintToString(s);
    EXPECT_EQ(out, "untouched");
  }
}

// Only shortest-form sequences of scalar values pass, and a truncated sequence, a lone trail byte
// and 0xFF fail too.
TEST(Utf8, ValidityFollowsTheStrictForm) {
  struct {
    const char* bytes;
    bool valid;
  } const kCases[] = {
      {"plain", true},        {"あ😀", true},          {"\xC0\x80", false},  // overlong NUL
      {"\xE0\x80\xAF", false}, {"\xED\xA0\x80", false},  // surrogate
      {"\xF4\x90\x80\x80", false},                     // above U+10FFFF
      {"\xE3\x81", false},    {"\x81", false},         {"\xFF", false},
  };
  for (const auto& c : kCases) EXPECT_EQ(bfwin::IsValidUtf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

// Each case pins which reading wins: a flagged name that is not UTF-8 is read as CP932, and a
// flagged UTF-8 name with one bad byte keeps its UTF-8 part. Bytes that fit neither reading become
// U+F000 plus the byte, so 0x80 gives U+F080. The result must always be valid UTF-8.
TEST(ArchiveNames, DecodeAsUtf8OrCp932AndKeepUndecodableBytesDistinct) {
  struct {
    const char* bytes;
    bool flag;
    const char* name;
  } const kCases[] = {
      {"dir/file.txt", false, "dir/file.txt"},
      {"フォルダ\\ファイル", false, "フォルダ\\ファイル"},                     // valid UTF-8
      {"\x83\x74\x83\x48\x83\x8B\x83\x5F\\a", false, "フォルダ\\a"},           // CP932
      {"\x95\x5C.txt", true, "表.txt"},                                          // wrongly flagged
      {"a\x80z", false, "a\xEF\x82\x80z"},                                       // U+F080
      {"a\xFFz", false, "a\xEF\x83\xBFz"},                                       // U+F0FF
      {"\x82\xA0\x80", false, "あ\xEF\x82\x80"},
      {"\xE3\x81\x82\xFF", true, "あ\xEF\x83\xBF"},
      {"\x82/", false, "\xEF\x82\x82/"},  // a lead byte never swallows the separator
  };
  for (const auto& c : kCases) {
    std::string name = bfwin::NameFromArchive(c.bytes, c.flag);
    EXPECT_EQ(name, c.name) << testing::PrintToString(c.bytes);
    EXPECT_TRUE(bfwin::IsValidUtf8(name));
    // Into a buffer that held a longer name before, as a reader keeps one.
    std::string into(300, 'x');
    // The three-argument form must leave exactly the name, even in a string that held 300 bytes
    // before.
    bfwin::NameFromArchive(c.bytes, c.flag, &into);
    EXPECT_EQ(into, c.name) << testing::PrintToString(c.bytes);
  }
  // Two different undecodable bytes must not collapse into one character, and a lone undecodable
  // byte never yields an empty name.
  EXPECT_NE(bfwin::NameFromArchive("\x80", false), bfwin::NameFromArchive("\x81", false));
  EXPECT_FALSE(bfwin::NameFromArchive("\xFD", false).empty());
}

TEST(NameFromArchive, StandInsAreTheirBytesAgainOnDisk) {
  // Every byte that decodes neither way, at the end of a name and before '.'.
  for (int b = 0x80; b <= 0xFF; ++b) {
    const std::string bytes = "a" + std::string(1, static_cast<char>(b)) + ".txt";
    const std::string name = bfwin::NameFromArchive(bytes, false);
    // UTF-8 forms of U+F080 through U+F0FF begin with EF 82 or EF 83; a name with neither decoded
    // to real characters and has no bytes to restore.
    if (name.find("\xEF\x82") == std::string::npos && name.find("\xEF\x83") == std::string::npos) continue;
    EXPECT_EQ(bfwin::StandInsAsBytes(name), bytes) << b;
  }
  // EF 83 A9 is U+F0E9, so byte 0xE9 comes back even in a name NameFromArchive did not make.
  EXPECT_EQ(bfwin::StandInsAsBytes("caf\xEF\x83\xA9"), "caf\xE9");
  // Real characters, and the stand-ins of characters a Windows name cannot hold, stay.
  for (const char* kept : {"日本語.txt", "a\xEF\x81\x9C", "\xEF\x84\x80", "\xEF\x82"})
    EXPECT_EQ(bfwin::StandInsAsBytes(kept), kept);
}

// A byte the part leaves undefined fails the whole call; part 12 and numbers outside 1 to 16 are
// refused, and on failure out keeps its old text.
TEST(Iso8859, PartsDecodeTheirOwnLettersAndRefuseWhatTheyLeaveUndefined) {
  const struct {
    int part;
    const char* bytes;
    bool ok;
    const char* utf8;
  } kCases[] = {
      {1, "caf\xE9 \xA9", true, "café ©"},
      {2, "\xB9\xE8", true, "šč"},
      {5, "\xBF\xE0", true, "Пр"},
      {7, "\xE1", true, "α"},
      {15, "\xA4", true, "€"},
      {16, "\xAA", true, "Ș"},
      {3, "\xA5", false, ""},  // a hole in the part
      {12, "a", false, ""},     // no such part
      {17, "a", false, ""},
      {0, "a", false, ""},
  };
  for (const auto& c : kCases) {
    std::string out = "kept";
    EXPECT_EQ(bfwin::Iso8859ToUtf8(c.part, c.bytes, &out), c.ok) << c.part;
    EXPECT_EQ(out, c.ok ? c.utf8 : "kept") << c.part;
  }
}

// Counts are UTF-16 units: a is 1, あ is 1, 😀 is a surrogate pair of 2, and length -1 adds the
// terminator, giving 5.
TEST(MultiByteToWideChar, ConvertsSizesAndReportsInvalidInput) {
  // Size query with a terminated string counts the terminator.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "aあ😀", -1, nullptr, 0), 5);
  WCHAR w[8] = {};
  ASSERT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "aあ😀", -1, w, 8), 5);
  EXPECT_EQ(std::u16string(w), u"aあ😀");

  // With an explicit length of 3 nothing is written for a terminator: two bytes make 表 and one
  // byte makes ｱ.
  ASSERT_EQ(MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, "\x95\x5C\xB1", 3, w, 8), 2);
  EXPECT_EQ(w[0], u'表');
  EXPECT_EQ(w[1], u'ｱ');

  SetLastError(0);
  // Under MB_ERR_INVALID_CHARS any undecodable input returns 0 with ERROR_NO_UNICODE_TRANSLATION,
  // for a CP932 lead byte at the end or a cut UTF-8 sequence alike.
  EXPECT_EQ(MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, "a\x82", 2, w, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, "\xE3\x81", 2, w, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));

  // Without the flag each undecodable byte is replaced and what follows survives.
  ASSERT_EQ(MultiByteToWideChar(932, 0, "\x82\\", 2, w, 8), 2);
  // The pair 0x82 0x5C decodes to nothing, so only the lead byte is replaced and the backslash
  // stays its own character.
  EXPECT_EQ(w[0], u'\xFFFD');
  EXPECT_EQ(w[1], u'\\');

  // Two units cannot hold three characters, so the call returns 0; a zero length and code page
  // 1252 are refused as invalid parameters.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, w, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 0, w, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 3, w, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(WideCharToMultiByte, ConvertsAndMarksDefaultCharacters) {
  const WCHAR* text = u"表ｱ😀";
  // In UTF-8, 表 and ｱ take 3 bytes each, 😀 takes 4 and the terminator 1, giving 11.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr), 11);
  char buf[16] = {};
  ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, buf, sizeof buf, nullptr, nullptr), 11);
  EXPECT_STREQ(buf, "表ｱ😀");

  BOOL used = FALSE;
  ASSERT_EQ(WideCharToMultiByte(932, 0, u"表ｱ", 2, buf, sizeof buf, nullptr, &used), 3);
  EXPECT_EQ(std::string(buf, 3), "\x95\x5C\xB1");
  EXPECT_FALSE(used);
  // € has no CP932 code, so it becomes '?' and *used is set; with WC_ERR_INVALID_CHARS the same
  // text fails instead.
  ASSERT_EQ(WideCharToMultiByte(932, 0, u"a€", 2, buf, sizeof buf, nullptr, &used), 2);
  EXPECT_EQ(std::string(buf, 2), "a?");
  EXPECT_TRUE(used);
  EXPECT_EQ(WideCharToMultiByte(932, WC_ERR_INVALID_CHARS, u"a€", 2, buf, sizeof buf, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));

  // Without the flag a lone high surrogate becomes U+FFFD, three bytes, so a, EF BF BD and b make
  // 5.
  const WCHAR lone[] = {u'a', 0xD800, u'b'};
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, 3, buf, sizeof buf, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, 3, buf, sizeof buf, nullptr, nullptr), 5);
  EXPECT_EQ(std::string(buf, 5), "a\xEF\xBF\xBD" "b");

  // As on Windows, CP_UTF8 takes no default-character arguments.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, buf, sizeof buf, nullptr, &used), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Only bytes that begin a valid multibyte UTF-8 sequence count as lead bytes; ASCII, trail bytes,
// 0xC0, 0xC1 and 0xF5 do not.
TEST(MultibyteStepping, LeadBytesAreThoseOfMultiByteSequences) {
  struct {
    BYTE b;
    bool lead;
  } const kCases[] = {{'A', false}, {'\\', false}, {0x80, false}, {0xBF, false}, {0xC0, false},
                      {0xC1, false}, {0xC2, true},  {0xE3, true},  {0xF4, true},  {0xF5, false}};
  for (const auto& c : kCases) {
    EXPECT_EQ(IsDBCSLeadByte(c.b) != FALSE, c.lead) << int(c.b);
    EXPECT_EQ(_ismbblead(c.b) != 0, c.lead) << int(c.b);
  }
}

// Boundaries found stepping forward from the start.
std::vector<size_t> ForwardBoundaries(const char* s) {
  std::vector<size_t> b;
  // Records the offset of each character start and stops on the terminating NUL.
  for (const char* p = s; *p; p = CharNextA(p)) b.push_back(static_cast<size_t>(p - s));
  return b;
}

// Stepping back from the end with CharPrevA must find the same starts as stepping forward. Broken
// sequences therefore split into single bytes in both directions, and a valid character after
// stray trail bytes is not taken into them.
TEST(MultibyteStepping, ForwardAndBackwardStepsAgreeOverMixedAndBrokenText) {
  struct {
    const char* text;
    std::vector<size_t> bounds;
  } const kCases[] = {
      {"aあ\\b", {0, 1, 4, 5}},
      {"ﾌｫﾙﾀﾞ\\😀x", {0, 3, 6, 9, 12, 15, 16, 20}},
      {"a\xE3\x81" "b", {0, 1, 2, 3}},        // truncated sequence: one byte at a time
      {"\x81\x82\xE3\x81\x82", {0, 1, 2}},    // stray trail bytes before a real character
      {"\xF0\x9F\x98\x80\x80", {0, 4}},       // a fifth trail byte stands alone
      {"\xC0\xAF/", {0, 1, 2}},               // overlong '/' is not one character
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ForwardBoundaries(c.text), c.bounds) << testing::PrintToString(c.text);
    std::vector<size_t> back;
    const char* end = c.text + std::strlen(c.text);
    for (const char* p = end; p > c.text;) {
      p = CharPrevA(c.text, p);
      // Inserting at the front keeps back ascending, so it compares directly with the forward
      // list.
      back.insert(back.begin(), static_cast<size_t>(p - c.text));
    }
    EXPECT_EQ(back, c.bounds) << testing::PrintToString(c.text);
  }
}

// At the ends CharNextA and CharPrevA stay put while _mbsdec returns null; _mbclen gives 3 for a
// whole character and 1 on a trail byte.
TEST(MultibyteStepping, StepsStopAtTheEnds) {
  const char* s = "あ";
  EXPECT_EQ(CharNextA(s + 3), s + 3);
  EXPECT_EQ(CharPrevA(s, s), s);
  auto u = reinterpret_cast<const unsigned char*>(s);
  EXPECT_EQ(_mbsdec(u, u), nullptr);
  EXPECT_EQ(_mbsdec(u, u + 3), u);
  EXPECT_EQ(_mbsinc(u), u + 3);
  EXPECT_EQ(_mbclen(u), 3u);
  EXPECT_EQ(_mbclen(u + 1), 1u);
}

// Code page 932 text not yet converted: its boundaries, stepping forward.
std::vector<size_t> Cp932Boundaries(const std::string& s) {
  std::vector<size_t> b;
  // Passing the bytes left lets a lead byte in the last position count as one byte, as the a\x95
  // case expects.
  for (size_t i = 0; i < s.size(); i += bfwin::Cp932CharLen(&s[i], s.size() - i)) b.push_back(i);
  return b;
}

// A separator-valued second byte stays inside its character, so splitting on these boundaries
// never cuts there.
TEST(MultibyteStepping, Cp932StepsOverSecondBytesThatLookLikeSeparators) {
  struct {
    std::string text;
    std::vector<size_t> bounds;
  } const kCases[] = {
      {"\x8F\x5C\\a", {0, 2, 3}},               // 十\a: the second byte 0x5C is no separator
      {"\x83\x7C\x83\x5E|", {0, 2, 4}},          // ポタ|
      {"\xB1\x95\x5C\xDF", {0, 1, 3}},           // ｱ表ﾟ: half-width katakana take one byte
      {"a\x95", {0, 1}},                          // a lead byte at the end stands alone
      {"\xE0\x40\xFC\xFC\x80\xA0", {0, 2, 4, 5}},  // 0x80 and 0xA0 lead nothing
  };
  for (const auto& c : kCases) EXPECT_EQ(Cp932Boundaries(c.text), c.bounds) << testing::PrintToString(c.text);
}

// lstrcpynA copies at most n-1 bytes and backs off to a whole character. With n of 6, a, あ and one
// byte of い would fit, so "aあ" is kept; with n of 4 only "a" is kept.
TEST(StringFunctions, CopyCompareAndCaseLeaveMultibyteTextIntact) {
  char buf[16];
  EXPECT_STREQ(lstrcpynA(buf, "abcdef", 4), "abc");
  EXPECT_STREQ(lstrcpynA(buf, "aあい", 6), "aあ");
  EXPECT_STREQ(lstrcpynA(buf, "aあい", 4), "a");  // never half a character
  EXPECT_STREQ(lstrcatA(lstrcpyA(buf, "ab"), "ｱ"), "abｱ");
  // ab plus the three bytes of ｱ make 5.
  EXPECT_EQ(lstrlenA(buf), 5);
  EXPECT_EQ(lstrlenA(nullptr), 0);

  EXPECT_EQ(lstrcmpiA("Readme.TXT", "README.txt"), 0);
  EXPECT_LT(lstrcmpiA("abc", "ABD"), 0);
  EXPECT_NE(lstrcmpiA("Ä", "ä"), 0);  // only ASCII letters fold
  EXPECT_GT(lstrcmpA("b", "a"), 0);
  // A sorts before a, as byte order puts it.
  EXPECT_LT(lstrcmpA("A", "a"), 0);
  EXPECT_EQ(lstrcmpA("あ", "あ"), 0);

  char text[] = "abcÄäあz";
  EXPECT_EQ(CharUpperA(text), text);
  EXPECT_STREQ(text, "ABCÄäあZ");
  CharLowerA(text);
  EXPECT_STREQ(text, "abcÄäあz");
  // Only the first 2 bytes are uppercased, and that count is returned.
  EXPECT_EQ(CharUpperBuffA(text, 2), 2u);
  EXPECT_STREQ(text, "ABcÄäあz");
  // A character passed in place of a pointer comes back uppercased as the pointer value.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CharUpperA(reinterpret_cast<LPSTR>(static_cast<uintptr_t>('q')))),
            static_cast<uintptr_t>('Q'));
}

// The 1100-byte buffer exceeds the 1024-byte limit, and the return value must equal the string's
// length.
std::string Wsprintf(const char* fmt, ...) {
  char buf[1100];
  va_list args;
  va_start(args, fmt);
  int n = wvsprintfA(buf, fmt, args);
  va_end(args);
  EXPECT_EQ(n, static_cast<int>(std::strlen(buf)));
  return buf;
}

// %ld and %lu read 32-bit values and %I64 reads 64-bit ones. %h truncates to 16 bits, so 65537
// prints as 1, and a null %s prints (null).
TEST(StringFunctions, WsprintfReadsWindowsSizedArguments) {
  struct {
    std::string got;
    const char* expected;
  } const kCases[] = {
      {Wsprintf("%ld|%lu", (LONG)-5, (DWORD)0xFFFFFFFFu), "-5|4294967295"},
      {Wsprintf("%I64d %I64u", (LONGLONG)-1 << 40, (ULONGLONG)1 << 63), "-1099511627776 9223372036854775808"},
      {Wsprintf("%hd %hu", 65537, 65537), "1 1"},
      {Wsprintf("[%05d][%-4s][%4s][%x][%X][%#x]", 42, "ab", "ab", 255, 255, 255), "[00042][ab  ][  ab][ff][FF][0xff]"},
      {Wsprintf("%s %c%c %.2s 100%%", (const char*)nullptr, 'o', 'k', "xyz"), "(null) ok xy 100%"},
      {Wsprintf("%s%d", "あ", 7), "あ7"},
  };
  for (const auto& c : kCases) EXPECT_EQ(c.got, c.expected);
}

// Output holds 1024 bytes including the terminator. After 1022 x's one byte is left, too few for
// あ, so it is dropped whole and 1022 returned; an ASCII z fits, giving 1023.
TEST(StringFunctions, WsprintfStopsAt1024BytesWithoutSplittingACharacter) {
  std::string big(1022, 'x');
  std::vector<char> out(4096);
  EXPECT_EQ(wsprintfA(out.data(), "%s%s", big.c_str(), "あい"), 1022);
  EXPECT_EQ(std::string(out.data()), big);
  EXPECT_EQ(wsprintfA(out.data(), "%s%s", big.c_str(), "z1234"), 1023);
}

}  // namespace
