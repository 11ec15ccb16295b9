/*
 * Builds the paths under which the suites' dialog pictures are written.
 */
#include "CoreAppTest.h"

#include <filesystem>

namespace coreapp {

std::string PicturePath(const char* name) {
  std::filesystem::create_directories(TEST_OUTPUT_DIR);
  return std::string(TEST_OUTPUT_DIR) + "/" + name;
}

}  // namespace coreapp
