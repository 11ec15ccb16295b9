// Without a display the presenter stays away and questions keep their
// headless answers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "win/dialog_hooks.h"
#include "win/present.h"

namespace {

class SavedEnv {
public:
  explicit SavedEnv(const char* name) : m_name(name) {
    if (const char* v = getenv(name)) m_value = v, m_had = true;
  }
  ~SavedEnv() {
    if (m_had) setenv(m_name, m_value.c_str(), 1);
    else unsetenv(m_name);
  }
  void Set(const char* value) {
    if (value) setenv(m_name, value, 1);
    else unsetenv(m_name);
  }

private:
  const char* m_name;
  std::string m_value;
  bool m_had = false;
};

TEST(PresenterHeadlessTest, StaysOffWithoutADisplayOrWhenHeadlessIsAsked) {
  struct Case {
    const char* display;
    const char* wayland;
    const char* headless;
  };
  // Display names that point nowhere: were the presenter to start, SDL
  // would fail on them and the call would still say false, so each case
  // also checks that nothing went interactive.
  const Case cases[] = {
      {nullptr, nullptr, nullptr},
      {"", "", nullptr},
      {":96", nullptr, "1"},
      {nullptr, "wayland-96", "1"},
  };
  SavedEnv display("DISPLAY"), wayland("WAYLAND_DISPLAY"), headless("BF_HEADLESS");
  for (const Case& c : cases) {
    display.Set(c.display);
    wayland.Set(c.wayland);
    headless.Set(c.headless);
    EXPECT_FALSE(bfwin::StartPresenter()) << (c.display ? c.display : "-") << " " << (c.headless ? c.headless : "-");
    EXPECT_FALSE(bfwin::PresenterRunning());
    EXPECT_FALSE(bfwin::IsInteractive());
  }
}

TEST(PresenterHeadlessTest, ADisplayThatCannotBeOpenedLeavesTheProgramHeadless) {
  SavedEnv display("DISPLAY"), wayland("WAYLAND_DISPLAY"), headless("BF_HEADLESS");
  display.Set(":199");  // no server listens there
  wayland.Set(nullptr);
  headless.Set(nullptr);
  EXPECT_FALSE(bfwin::StartPresenter());
  EXPECT_FALSE(bfwin::PresenterRunning());
  EXPECT_FALSE(bfwin::IsInteractive());
  bfwin::StopPresenter();  // harmless when not running
}

}  // namespace
