// The decoder's method numbers and the method ids of LZH headers that select them.
#pragma once

enum LzhMethodIndex {
  LZH_METHOD_LZS = 0,
  LZH_METHOD_LZ4 = 1,
  LZH_METHOD_LZ5 = 2,
  LZH_METHOD_LH0 = 3,
  LZH_METHOD_LH1 = 4,
  LZH_METHOD_LH2 = 5,
  LZH_METHOD_LH3 = 6,
  LZH_METHOD_LH4 = 7,
  LZH_METHOD_LH5 = 8,
  LZH_METHOD_LH6 = 9,
  LZH_METHOD_LH7 = 10,
  LZH_METHOD_NONE = 12,  // "-lhd-" and every id the decoder does not know: nothing is written
};

// The method of a 5-character id such as "-lh5-" (exact comparison of the five bytes, which
// need not be NUL-terminated).
LzhMethodIndex GetLzhMethodIndex(const char* pMethodId);
