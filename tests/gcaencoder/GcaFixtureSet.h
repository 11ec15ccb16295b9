// The GCA fixtures: each archive's name, how it is written and what it holds. The
// program that writes tests/fixtures/gca and the tests that extract it share this
// list, so the expected bytes are never a second copy to keep in step.
#pragma once

#include <string>
#include <vector>

#include "GcaTestEncoder.h"

namespace gcatest {

struct Fixture {
  std::string file;
  std::vector<Entry> entries;
  ArchiveOptions options;
  std::string password;  // what the user types; empty when no dialog is needed
  std::string keyFile;   // a key file beside the archive, instead of a password
};

std::vector<Fixture> FixtureSet();
// The key file's bytes; the key text is their SHA-1 in lower-case hex.
Bytes KeyFileBytes();
std::string KeyFileDigest();

}  // namespace gcatest
