// For the test programs whose suites start real jobs by their codes (the filer's
// commands, the readers', writers' and engines' dispatcher cases): the program's
// job tables are installed as main installs them.
#include <gtest/gtest.h>

#include "ProgramParts.h"

namespace {

class ProgramPartsEnvironment : public testing::Environment {
public:
  void SetUp() override { InstallJobTables(); }
};
testing::Environment* const g_programParts = testing::AddGlobalTestEnvironment(new ProgramPartsEnvironment);

}  // namespace
