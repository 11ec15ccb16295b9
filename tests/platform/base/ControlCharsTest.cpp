#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "win/controlchars.h"

namespace {

// The control characters end at 0x1F and come back only as 0x7F: the edges on
// either side decide whether an entry name is refused, and bytes above 0x7F
// (CP932 and UTF-8 names) are never taken for controls.
TEST(ControlCharacters, TheEdgesOfTheControlRangesAreFoundAndTheirNeighboursNot) {
  const struct Case {
    unsigned char c;
    bool control;
  } cases[] = {
      {0x01, true},  {0x09, true},  {0x1F, true},  {0x20, false}, {0x21, false},
      {0x7E, false}, {0x7F, true},  {0x80, false}, {0x9F, false}, {0xFF, false},
  };
  for (const Case& c : cases) {
    const std::string name = std::string("a") + static_cast<char>(c.c) + "b.txt";
    EXPECT_EQ(bfwin::HasControlCharacter(name), c.control) << std::hex << int(c.c);
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", c.c);
    EXPECT_EQ(bfwin::EscapeControls(name, false), c.control ? std::string("a") + escaped + "b.txt" : name)
        << std::hex << int(c.c);
  }
  EXPECT_FALSE(bfwin::HasControlCharacter(""));
  EXPECT_EQ(bfwin::EscapeControls("a\r\nb\nc\r", true), "a\r\nb\nc\\x0d") << "a lone CR is no line end";
}

}  // namespace
