/*
 * Maps an LZH header's method id to the decoder's method number by comparing its first five bytes
 * with each known id in turn; an unlisted id, including "-lhd-", gives LZH_METHOD_NONE.
 */
#include "LzhMethod.h"

#include <cstring>

LzhMethodIndex GetLzhMethodIndex(const char* pMethodId) {
  static const struct {
    char id[6];
    LzhMethodIndex index;
  } s_methods[] = {
      {"-lzs-", LZH_METHOD_LZS}, {"-lz4-", LZH_METHOD_LZ4}, {"-lz5-", LZH_METHOD_LZ5},
      {"-lh0-", LZH_METHOD_LH0}, {"-lh1-", LZH_METHOD_LH1}, {"-lh2-", LZH_METHOD_LH2},
      {"-lh3-", LZH_METHOD_LH3}, {"-lh4-", LZH_METHOD_LH4}, {"-lh5-", LZH_METHOD_LH5},
      {"-lh6-", LZH_METHOD_LH6}, {"-lh7-", LZH_METHOD_LH7},
  };
  for (const auto& m : s_methods)
    if (memcmp(pMethodId, m.id, 5) == 0) return m.index;
  return LZH_METHOD_NONE;
}
