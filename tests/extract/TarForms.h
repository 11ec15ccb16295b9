// The three archive formats of the TAR family, for tests that run one archive
// through each: its extension, its wrapping and its reader.
#pragma once

#include <functional>
#include <string>

#include "TarTestArchive.h"
#include "tar/UnTar.h"
#include "tar/UnTbz.h"
#include "tar/UnTgz.h"

namespace tartest {

struct Form {
  const char* extension;
  std::function<std::string(const std::string&)> wrap;
  std::function<CUnTar*()> make;
};

inline const Form kForms[] = {
    {".tar", [](const std::string& s) { return s; }, [] { return new CUnTar(); }},
    {".tgz", [](const std::string& s) { return Gzip(s); }, []() -> CUnTar* { return new CUnTgz(); }},
    {".tar.bz2", [](const std::string& s) { return Bzip2(s); }, []() -> CUnTar* { return new CUnTbz(); }},
};

}  // namespace tartest
