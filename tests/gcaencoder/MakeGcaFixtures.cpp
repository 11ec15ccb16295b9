// Writes the GCA fixtures into the folder given: make_gca_fixtures tests/fixtures/gca
#include <cstdio>
#include <string>

#include "GcaFixtureSet.h"

namespace {
// Returns true only when every byte was written and the close also succeeded, so a failure while
// flushing at close still counts as a failed write.
bool WriteFile(const std::string& path, const gcatest::Bytes& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: make_gca_fixtures FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  // Each fixture's archive is built in memory by WriteArchive and written under its own name. The
  // first file that fails stops the run with exit code 1, and the key file is written last.
  for (const gcatest::Fixture& f : gcatest::FixtureSet()) {
    if (!WriteFile(folder + "/" + f.file, gcatest::WriteArchive(f.entries, f.options))) {
      fprintf(stderr, "cannot write %s\n", f.file.c_str());
      return 1;
    }
  }
  return WriteFile(folder + "/keyfile.key", gcatest::KeyFileBytes()) ? 0 : 1;
}
