// The marked constant that holds the length of the join program's image. The
// build pads the linked program and writes that length behind the mark
// (tools/PadImage.cpp), so the program finds the trailer a split puts behind
// its image.
#pragma once

// Exactly 16 bytes with its NUL; found once in the program's file.
#define DIVIDE_IMAGE_MARK "BfDivideImageSz"

struct DivideImageSizeMark {
  char szMark[16];
  unsigned char size[8];  // little-endian; 0 until the build has padded the image
};
