// Resource statements of a script, compiled into the binary forms of
// resformat.h.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "lexer.h"

namespace bfrc {

struct ResName {
  bool isString = false;
  uint16_t id = 0;
  std::string name;  // upper-case, as resource names compare without case
};

struct Resource {
  ResName type;
  ResName name;
  uint16_t language = 0;
  std::vector<uint8_t> data;
  Loc loc;
};

struct Script {
  std::vector<Resource> resources;
  std::map<uint32_t, std::string> strings;
};

Script ParseScript(Lexer& lexer);

}  // namespace bfrc
