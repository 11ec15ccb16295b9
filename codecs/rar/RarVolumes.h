// The names of a volume set. RAR 3.x and later name volumes name.partN.rar (the main
// header says so, and RAR 5 always does); older sets, and sets renamed that way, go
// name.rar, name.r00, name.r01 ... name.r99, name.s00.
#pragma once

#include <string>
#include <vector>

namespace rar {

// The names the volume after strName (UTF-8, with or without a folder in front, '/'
// or '\' separated) may have, the likelier first. New naming moves on the last group
// of digits of the file name before its extension ("part9" gives "part10"); the old
// naming always follows as a second choice, as sets of new naming are sometimes
// renamed to the old one by hand.
std::vector<std::string> NextVolumeNames(const std::string& strName, bool bNewNaming);

}  // namespace rar
