/*
 * Checks CString on byte strings that hold UTF-8 text. Positions and lengths are counted in bytes.
 * Searches, trims and set operations treat each multibyte character as a unit, so no match lands
 * inside one. Table-driven cases clamp out-of-range arguments, and later tests cover formatting
 * with Windows size prefixes, raw buffer access and the assertion on bad indexes in debug builds.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "afx.h"

namespace {

// Three bytes each in UTF-8.
const char kNihon[] = "日本";
const char kFolder[] = "フォルダ";

// Each case names the call and its arguments on "abcdef", and b is used only by Mid. Starts below
// zero clamp to 0 and counts past the end stop at the end, so Mid(-3, 2) gives "ab" and Mid(4, 10)
// gives "ef".
TEST(CStringTest, MidLeftRightClampOutOfRangeArguments) {
  struct Case {
    const char* op;
    int a, b;
    const char* expected;
  } cases[] = {
      {"Mid", 2, 2, "cd"},     {"Mid", -3, 2, "ab"},    {"Mid", 4, 10, "ef"},   {"Mid", 6, 1, ""},
      {"Mid", 9, 1, ""},       {"Mid", 1, -1, ""},      {"Mid1", 3, 0, "def"},  {"Mid1", -1, 0, "abcdef"},
      {"Mid1", 7, 0, ""},      {"Left", 2, 0, "ab"},    {"Left", -1, 0, ""},    {"Left", 99, 0, "abcdef"},
      {"Right", 2, 0, "ef"},   {"Right", -1, 0, ""},    {"Right", 99, 0, "abcdef"},
      {"Mid", 1, 0x7FFFFFFF, "bcdef"},
  };
  const CString s("abcdef");
  for (const Case& c : cases) {
    // Dispatches on the op name; "Mid1" is the one-argument Mid that runs to the end. The last
    // case passes a count of 0x7FFFFFFF, where start plus count would overflow an int, and still
    // expects "bcdef".
    CString got = !std::strcmp(c.op, "Mid")    ? s.Mid(c.a, c.b)
                  : !std::strcmp(c.op, "Mid1") ? s.Mid(c.a)
                  : !std::strcmp(c.op, "Left") ? s.Left(c.a)
                                               : s.Right(c.a);
    EXPECT_STREQ(got, c.expected) << c.op << "(" << c.a << ", " << c.b << ")";
  }
}

TEST(CStringTest, FindCountsBytesAndNeverMatchesInsideMultibyteCharacters) {
  // Byte layout: "C:\" is 0 to 2, kNihon 3 to 8, a backslash at 9, kFolder 10 to 21, a backslash
  // at 22 and "a.txt" 23 to 27, which gives every index checked below.
  CString path = CString("C:\\") + kNihon + "\\" + kFolder + "\\a.txt";
  EXPECT_EQ(path.Find('\\'), 2);
  EXPECT_EQ(path.Find('\\', 3), 9);
  EXPECT_EQ(path.ReverseFind('\\'), 22);
  EXPECT_EQ(path.Find(kFolder), 10);
  EXPECT_EQ(path.Find("\\a."), 22);
  // From 26 only "xt" remains, so the search fails; from 25 it finds the extension.
  EXPECT_EQ(path.Find("txt", 26), -1);
  EXPECT_EQ(path.Find("txt", 25), 25);
  // A start past the end gives -1 for both the char and the string form.
  EXPECT_EQ(path.Find('x', 100), -1);
  EXPECT_EQ(path.Find("x", 100), -1);
  EXPECT_EQ(path.Find('q'), -1);
  EXPECT_EQ(path.ReverseFind('q'), -1);
  EXPECT_EQ(path.FindOneOf("/."), 24);
  EXPECT_EQ(path.FindOneOf(kFolder), 10);  // first character of the set that occurs
  EXPECT_EQ(path.FindOneOf("?*"), -1);
  // The lead byte of a character alone is not the character.
  EXPECT_EQ(path.FindOneOf("\xE3"), -1);
  // Bytes that start no character are each one of their own, in no set of ASCII.
  EXPECT_EQ(CString("\x80\xFF/").FindOneOf("/"), 2);
  EXPECT_STREQ(CString("\xBFx").SpanExcluding("x"), "\xBF");
  EXPECT_EQ(CString().Find(""), 0);
  EXPECT_EQ(CString().ReverseFind('a'), -1);
}

// Replace returns the number of replacements. It scans left to right without overlap and never
// rescans inserted text, so "aaa" has one match and becomes "ba", and "x" to "xx" stops after one.
// An empty search string replaces nothing.
TEST(CStringTest, ReplaceRemoveInsertDeleteReportWhatTheyDid) {
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    int count;
    const char* result;
  } cases[] = {
      {"a.b.c", ".", "\\", 2, "a\\b\\c"}, {"aaa", "aa", "b", 1, "ba"},     {"abc", "", "x", 0, "abc"},
      {"", "x", "y", 0, ""},              {"abab", "ab", "", 2, ""},       {"x", "x", "xx", 1, "xx"},
      {"日本日本", kNihon, "J", 2, "JJ"},  {"abc", "abcd", "q", 0, "abc"},
  };
  for (const Case& c : cases) {
    CString s(c.text);
    EXPECT_EQ(s.Replace(c.from, c.to), c.count) << c.text;
    EXPECT_STREQ(s, c.result) << c.text;
  }

  CString s("a/b/c");
  EXPECT_EQ(s.Replace('/', '\\'), 2);
  EXPECT_STREQ(s, "a\\b\\c");
  // Replacing a char by itself reports 0, not the number of matches.
  EXPECT_EQ(s.Replace('\\', '\\'), 0);
  EXPECT_EQ(s.Remove('\\'), 2);
  EXPECT_STREQ(s, "abc");

  // Insert and Delete return the new length and clamp the index. Insert(-5) puts "<" at the front
  // and Insert(99) appends, which gives "<a-bc>". Delete(2) then drops the '-' at byte 2.
  EXPECT_EQ(s.Insert(1, '-'), 4);
  EXPECT_EQ(s.Insert(-5, "<"), 5);
  EXPECT_EQ(s.Insert(99, ">"), 6);
  EXPECT_STREQ(s, "<a-bc>");
  EXPECT_EQ(s.Delete(2), 5);
  EXPECT_STREQ(s, "<abc>");
  EXPECT_EQ(s.Delete(3, 99), 3);
  EXPECT_STREQ(s, "<ab");
  // Delete at 99 changes nothing and keeps length 3, while Delete at -1 acts at 0 and drops the
  // '<'.
  EXPECT_EQ(s.Delete(99, 1), 3);
  EXPECT_EQ(s.Delete(-1, 1), 2);
  EXPECT_STREQ(s, "ab");
}

TEST(CStringTest, TrimRemovesWhiteSpaceOrTheGivenCharactersWholeCharactersOnly) {
  struct Case {
    const char* text;
    const char* op;
    const char* targets;  // nullptr: no argument; one byte: the char form
    const char* result;
  } cases[] = {
      {" \t a b \r\n", "L", nullptr, "a b \r\n"},
      {" \t a b \r\n", "R", nullptr, " \t a b"},
      {" \t a b \r\n", "T", nullptr, "a b"},
      {"\\\\dir\\\\", "R", "\\", "\\\\dir"},
      {"\\\\dir\\\\", "L", "\\", "dir\\\\"},
      {"xyaxy", "T", "xy", "a"},
      {"  ", "T", nullptr, ""},
      {"abc　　", "R", "　", "abc"},         // ideographic space
      {"ー", "R", "・", "ー"},               // shares two bytes with the target
      {"ﾃｽﾄ ", "R", nullptr, "ﾃｽﾄ"},
  };
  for (const Case& c : cases) {
    CString s(c.text);
    // A one-byte target picks the char overload, so both forms get exercised. Longer targets use
    // the set form, which strips any of the listed characters, as "xyaxy" trimmed by "xy" leaves
    // "a".
    bool oneChar = c.targets && std::strlen(c.targets) == 1;
    switch (c.op[0]) {
      case 'L': !c.targets ? s.TrimLeft() : oneChar ? s.TrimLeft(c.targets[0]) : s.TrimLeft(c.targets); break;
      case 'R': !c.targets ? s.TrimRight() : oneChar ? s.TrimRight(c.targets[0]) : s.TrimRight(c.targets); break;
      default: !c.targets ? s.Trim() : oneChar ? s.Trim(c.targets[0]) : s.Trim(c.targets); break;
    }
    EXPECT_STREQ(s, c.result) << c.op << " on '" << c.text << "'";
  }
}

TEST(CStringTest, CaseFoldingTouchesAsciiLettersOnly) {
  // Only ASCII letters change case; the kanji, half-width katakana and full-width letter keep
  // their bytes.
  CString s("Abc日本ｶﾀｶﾅＡz");
  s.MakeUpper();
  EXPECT_STREQ(s, "ABC日本ｶﾀｶﾅＡZ");
  s.MakeLower();
  EXPECT_STREQ(s, "abc日本ｶﾀｶﾅＡz");

  EXPECT_EQ(CString("README.TXT").CompareNoCase("readme.txt"), 0);
  EXPECT_LT(CString("a").CompareNoCase("B"), 0);
  EXPECT_GT(CString("b").CompareNoCase("A"), 0);
  EXPECT_LT(CString("ab").CompareNoCase("ABC"), 0);
  EXPECT_NE(CString("Ａ").CompareNoCase("ａ"), 0);  // full-width letters are not folded
  EXPECT_GT(CString("日").CompareNoCase("z"), 0);    // bytes compare unsigned
  EXPECT_LT(CString("A").Compare("a"), 0);
}

TEST(CStringTest, FormatUnderstandsWindowsSizePrefixes) {
  struct Case {
    const char* expected;
    CString got;
  };
  // Wraps Format so each case can build its result inline in the table.
  auto fmt = [](LPCTSTR f, auto... args) {
    CString s;
    s.Format(f, args...);
    return s;
  };
  const __int64 big = 1LL << 40;
  const LONG negative = -5;
  const DWORD large = 4000000000u;
  const CString name("名前");
  // 1LL << 40 is 1099511627776, so its zero-padded hex form is 0000010000000000. %I64u of ~0ULL is
  // the largest 64-bit value, and ee6b2800 is 4000000000 written in hex.
  Case cases[] = {
      {"[名前] 12", fmt("[%s] %d", static_cast<LPCTSTR>(name), 12)},
      {"1099511627776", fmt("%I64d", big)},
      {"-1099511627776", fmt("%I64d", -big)},
      {"18446744073709551615", fmt("%I64u", ~0ULL)},
      {"0000010000000000", fmt("%016I64X", big)},
      {"1099511627776", fmt("%lld", big)},
      {"-5", fmt("%ld", negative)},
      {"4000000000", fmt("%lu", large)},
      {"ee6b2800", fmt("%lx", large)},
      {"  3.14", fmt("%6.2f", 3.14159)},
      {"100%", fmt("%d%%", 100)},
      {"7", fmt("%I32d", 7)},
      {"narrow", fmt("%hs", "narrow")},
      {"|ab   |", fmt("|%-5s|", "ab")},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.got, c.expected);

  // A 1000-byte argument checks that Format sizes its output to fit: 1000 plus two brackets makes
  // 1002, and AppendFormat then adds "42" at the end.
  CString longText(std::string(1000, 'x').c_str());
  CString s;
  s.Format("<%s>", static_cast<LPCTSTR>(longText));
  EXPECT_EQ(s.GetLength(), 1002);
  s.AppendFormat("%d", 42);
  EXPECT_EQ(s.Right(3), CString(">42"));
}

TEST(CStringTest, GetBufferAndReleaseBufferRoundTrip) {
  CString s("xyz");
  // GetBuffer keeps "xyz" and hands out a writable buffer, and ReleaseBuffer with no length
  // measures up to the first NUL.
  char* p = s.GetBuffer(10);
  EXPECT_STREQ(p, "xyz");  // contents kept
  std::strcpy(p, "abcdefghij");
  s.ReleaseBuffer();
  EXPECT_STREQ(s, "abcdefghij");

  p = s.GetBuffer(0);  // smaller than the text: the text stays
  p[1] = '\0';
  s.ReleaseBuffer();
  EXPECT_STREQ(s, "a");

  p = s.GetBuffer(5);
  std::memcpy(p, "12345", 5);
  // An explicit length cuts the text at 3, even though five bytes were written.
  s.ReleaseBuffer(3);
  EXPECT_STREQ(s, "123");
  s.ReleaseBuffer(50);  // more than there is: nothing is read past the text
  EXPECT_EQ(s.GetLength(), 3);

  // GetBufferSetLength returns the buffer and also sets the length, here cutting "123" to "12".
  p = s.GetBufferSetLength(2);
  EXPECT_EQ(s.GetLength(), 2);
  p[0] = 'Q';
  s.ReleaseBuffer();
  EXPECT_STREQ(s, "Q2");
}

TEST(CStringTest, ConstructionConcatenationAndComparison) {
  EXPECT_STREQ(CString('-', 3), "---");
  // A negative repeat count and a null pointer each give an empty string.
  EXPECT_STREQ(CString('-', -1), "");
  EXPECT_STREQ(CString(static_cast<LPCTSTR>(nullptr)), "");
  EXPECT_STREQ(CString("abcdef", 3), "abc");
  CString c = 'x';
  EXPECT_STREQ(c, "x");

  CString s = "a";
  s += 'b';
  s += "c";
  s += CString("d");
  EXPECT_STREQ(s, "abcd");
  // Both operand orders of + work, with a C string and with a char.
  EXPECT_STREQ("<" + s + '>', "<abcd>");
  EXPECT_STREQ('[' + s + "]", "[abcd]");
  EXPECT_EQ(s.GetLength(), 4);
  EXPECT_FALSE(s.IsEmpty());
  s.Empty();
  EXPECT_TRUE(s.IsEmpty());

  CString b("b");
  EXPECT_TRUE(b == "b");
  EXPECT_TRUE("b" == b);
  EXPECT_TRUE(b != "a");
  EXPECT_TRUE("a" < b);
  EXPECT_TRUE(b > "a");
  EXPECT_TRUE(b <= CString("b"));
  EXPECT_TRUE(CString("日") > "z");
  EXPECT_TRUE(b == CString("b"));

  EXPECT_STREQ(CString("a,b;c").SpanExcluding(",;"), "a");
  EXPECT_STREQ(CString("123abc").SpanIncluding("0123456789"), "123");
  // SpanIncluding takes whole characters from the set, so "日本語" stops after the six bytes of
  // kNihon.
  EXPECT_STREQ(CString("日本語").SpanIncluding(kNihon), "日本");
}

TEST(CStringTest, IndexOutsideTheTextIsHarmless) {
  CString s("ab");
  EXPECT_EQ(s[1], 'b');
  s.SetAt(0, 'X');
  EXPECT_STREQ(s, "Xb");
#ifdef NDEBUG
  EXPECT_EQ(s[2], '\0');
  EXPECT_EQ(s.GetAt(-1), '\0');
  s.SetAt(5, 'Q');
  EXPECT_STREQ(s, "Xb");
#else
  EXPECT_DEATH(s.GetAt(2), "assertion failed");
#endif
}

}  // namespace
