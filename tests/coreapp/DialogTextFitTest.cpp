// Every text label of every dialog template of the program fits its control in the
// fonts the program's faces map to, as it does on Windows.
#include <gtest/gtest.h>

#include <string>

#include "bftest/testing.h"
#include "win/resource.h"

namespace {

TEST(DialogTextFitTest, EveryStaticTextOfEveryTemplateFits) {
  int templates = 0;
  for (const std::string& clipped : bftest::ClippedStaticTextsOfTemplates(bfwin::ProgramInstance(), &templates))
    ADD_FAILURE() << clipped;
  EXPECT_GE(templates, 20) << "dialog templates found";
}

}  // namespace
