// The filer's commands run real extractions and compressions: the program's job
// tables are installed as main installs them.
#include <gtest/gtest.h>

#include "ProgramParts.h"

namespace {

class ProgramPartsEnvironment : public testing::Environment {
public:
  void SetUp() override { InstallJobTables(); }
};
testing::Environment* const g_programParts = testing::AddGlobalTestEnvironment(new ProgramPartsEnvironment);

}  // namespace
