// The name of the volume after another, where its number rolls over: a new-style
// number grows by a digit (part9 to part10, part99 to part100), keeping its zeros
// until it must not (part09 to part10); an old-style .r99 goes on in .s00.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rar/RarVolumes.h"

namespace {

struct VolumeCase {
  const char* name;
  bool bNewNaming;
  std::vector<std::string> next;  // the names tried, the likelier first
};

const VolumeCase kVolumeCases[] = {
    {"set.part1.rar", true, {"set.part2.rar", "set.part1.r00"}},
    {"set.part9.rar", true, {"set.part10.rar", "set.part9.r00"}},
    {"set.part09.rar", true, {"set.part10.rar", "set.part09.r00"}},
    {"set.part99.rar", true, {"set.part100.rar", "set.part99.r00"}},
    {"set.part0099.rar", true, {"set.part0100.rar", "set.part0099.r00"}},
    {"dir/set2.part9.rar", true, {"dir/set2.part10.rar", "dir/set2.part9.r00"}},
    {"set.part1.exe", true, {"set.part2.rar", "set.part1.r00"}},
    {"set.rar", false, {"set.r00"}},
    {"set.r00", false, {"set.r01"}},
    {"set.r09", false, {"set.r10"}},
    {"set.r99", false, {"set.s00"}},
    {"set.s99", false, {"set.t00"}},
    {"SET.RAR", false, {"SET.R00"}},
    {"C:\\disk.9\\set.r99", false, {"C:\\disk.9\\set.s00"}},
};

TEST(RarVolumeNames, TheNumberRollsOverToTheNextName) {
  for (const VolumeCase& c : kVolumeCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rar::NextVolumeNames(c.name, c.bNewNaming), c.next);
  }
}

}  // namespace
