/*
 * Checks resource lookup in the test program: RCDATA blobs read back byte for byte through
 * FindResource and ResourceBytes, named types and names that match without case, inline data, the
 * error code for each kind of miss, language choice, and which module handles are accepted. The
 * LoadString tests cover UTF-8 text, empty and missing strings, cutting to a short buffer, and
 * bfwin::FindStringResource. Each failure case clears the last error first, and the
 * resource-module test puts the program instance back so later tests still see it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ResourceBytes.h"
#include "TestSupport.h"
#include "test_resource.h"
#include "win/resource.h"

namespace {

std::string ResourceText(LPCSTR name, LPCSTR type) {
  // FindResource is checked separately so an absent resource reads as "<missing>" and can't be
  // taken for an empty one.
  if (!FindResource(nullptr, name, type)) return "<missing>";
  std::vector<BYTE> bytes = ResourceBytes(name, type);
  return std::string(bytes.begin(), bytes.end());
}

TEST(Resource, RawBlobComesBackByteForByte) {
  std::string blob = bftest::ReadFileBytes(RES_SOURCE_DIR "/blob.bin");
  // The size pins the source file, so a truncated or replaced file fails here before the
  // comparison.
  ASSERT_EQ(blob.size(), 262u);
  EXPECT_EQ(ResourceText(MAKEINTRESOURCE(IDR_BLOB), RT_RCDATA), blob);
  // The "#" decimal string form must reach the same blob as the numeric id.
  EXPECT_EQ(ResourceText("#300", RT_RCDATA), blob);
}

TEST(Resource, BlobMadeFromAnotherTargetsOutputIsThatFile) {
  std::string image = bftest::ReadFileBytes(SAMPLE_IMAGE_PATH);
  ASSERT_FALSE(image.empty());
  // The type is looked up the way the split engine names it.
  EXPECT_EQ(ResourceText(MAKEINTRESOURCE(177), "Divide"), image);
  // Both spellings of the type match, so type names compare without case.
  EXPECT_EQ(ResourceText(MAKEINTRESOURCE(177), "DIVIDE"), image);
}

TEST(Resource, InlineDataHasWordsDwordsAndStringBytes) {
  // 0x4241 as a word, 0x44434241L as a dword, "xy" without a NUL, L"é" in UTF-16.
  EXPECT_EQ(ResourceText(MAKEINTRESOURCE(IDR_INLINE), RT_RCDATA), std::string("AB" "ABCD" "xy" "\xE9\x00", 10));
}

TEST(Resource, NamedTypesAndNamesCompareWithoutCase) {
  EXPECT_EQ(ResourceText("named", "custom type"), std::string("\x01\x00", 2));
  EXPECT_EQ(ResourceText("NAMED", "Custom Type"), std::string("\x01\x00", 2));
}

TEST(Resource, FailuresSayWhatWasMissing) {
  struct Case {
    LPCSTR name;
    LPCSTR type;
    DWORD error;
  } cases[] = {
      {MAKEINTRESOURCE(IDR_BLOB), MAKEINTRESOURCE(99), ERROR_RESOURCE_TYPE_NOT_FOUND},
      {MAKEINTRESOURCE(999), RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"NAMED2", "Custom Type", ERROR_RESOURCE_NAME_NOT_FOUND},
      {"#", RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"#99999", RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
  };
  // Among the cases, a bare "#" and a number too large for a 16-bit id are not taken as ids and
  // end as name misses.
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(FindResource(nullptr, c.name, c.type), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST(Resource, LanguageSelection) {
  WORD japanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);
  // Japanese with either sublanguage and the neutral language all find the blob; English does not
  // and leaves ERROR_RESOURCE_LANG_NOT_FOUND.
  EXPECT_NE(FindResourceEx(nullptr, RT_RCDATA, MAKEINTRESOURCE(IDR_BLOB), japanese), nullptr);
  EXPECT_NE(FindResourceEx(nullptr, RT_RCDATA, MAKEINTRESOURCE(IDR_BLOB), MAKELANGID(LANG_JAPANESE, SUBLANG_NEUTRAL)),
            nullptr);
  EXPECT_NE(FindResourceEx(nullptr, RT_RCDATA, MAKEINTRESOURCE(IDR_BLOB), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)),
            nullptr);
  EXPECT_EQ(FindResourceEx(nullptr, RT_RCDATA, MAKEINTRESOURCE(IDR_BLOB), MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT)),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_LANG_NOT_FOUND));
}

TEST(Resource, ProgramModuleIsNullOrItsInstanceAndNothingElse) {
  EXPECT_NE(FindResource(bfwin::ProgramInstance(), MAKEINTRESOURCE(IDR_BLOB), RT_RCDATA), nullptr);
  // An arbitrary value that is neither null nor the program instance; lookups through it fail with
  // ERROR_INVALID_HANDLE.
  HMODULE other = reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(0x10000000));
  EXPECT_EQ(FindResource(other, MAKEINTRESOURCE(IDR_BLOB), RT_RCDATA), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  EXPECT_EQ(bfwin::GetResourceModule(), bfwin::ProgramInstance());
  bfwin::SetResourceModule(other);
  EXPECT_EQ(bfwin::GetResourceModule(), other);
  // Restored so later tests keep resolving resources from the program.
  bfwin::SetResourceModule(bfwin::ProgramInstance());
}

TEST(LoadString, CopiesTheTextAsWritten) {
  struct Case {
    UINT id;
    const char* text;
  } cases[] = {
      {IDS_PROMPT, "解凍先を入力してください。"},
      {IDS_KANA, "ﾌｧｲﾙ名の変更"},
      {IDS_ESCAPES, "a\r\nb\t\"q\" \\ AA joined"},
      {IDS_LAST, "last"},
      {IDS_CONDITIONAL, "taken"},
  };
  for (const Case& c : cases) {
    char buf[256];
    // The return is the byte count without the terminating NUL, so multibyte text counts each
    // UTF-8 byte.
    int n = LoadString(nullptr, c.id, buf, sizeof buf);
    EXPECT_STREQ(buf, c.text) << c.id;
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.text)));
  }
}

TEST(LoadString, MissingAndEmptyStringsGiveZeroAndAnEmptyBuffer) {
  for (UINT id : {static_cast<UINT>(IDS_EMPTY), 9999u}) {
    // Prefilled so the test shows that the buffer is emptied, not just left alone.
    char buf[8] = "junk";
    EXPECT_EQ(LoadString(nullptr, id, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
  }
}

TEST(LoadString, ShortBufferCutsAtACharacterBoundary) {
  // "ﾌｧｲﾙ名の変更": every character takes three bytes.
  struct Case {
    int size;
    const char* expected;
  } cases[] = {
      {1, ""}, {3, ""}, {4, "ﾌ"}, {6, "ﾌ"}, {7, "ﾌｧ"}, {25, "ﾌｧｲﾙ名の変更"},
  };
  for (const Case& c : cases) {
    char buf[32];
    std::memset(buf, 'x', sizeof buf);
    int n = LoadString(nullptr, IDS_KANA, buf, c.size);
    EXPECT_STREQ(buf, c.expected) << c.size;
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected)));
    // The byte right after the allowed size must keep its 'x' fill.
    EXPECT_EQ(buf[c.size], 'x') << "wrote past the buffer";
  }
  SetLastError(0);
  char buf[4];
  // A zero size is refused outright with ERROR_INVALID_PARAMETER.
  EXPECT_EQ(LoadString(nullptr, IDS_KANA, buf, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(LoadString, FindStringResourceGivesTheWholeText) {
  UINT length = 0;
  const char* text = bfwin::FindStringResource(nullptr, IDS_PROMPT, &length);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text, length), "解凍先を入力してください。");
  // The text ends with a NUL right after length bytes, and a missing id gives null.
  EXPECT_EQ(text[length], '\0');
  EXPECT_EQ(bfwin::FindStringResource(nullptr, 9999, &length), nullptr);
}

}  // namespace
