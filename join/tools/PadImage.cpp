// Build tool: pads the linked join program to a whole number of pages and
// writes the padded length behind its mark, so the program knows where a
// trailer appended to the image starts.
//
//   divide_pad <linked program> <padded image>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "../ImageSizeMark.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: divide_pad <program> <image>\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    std::cerr << "divide_pad: cannot read " << argv[1] << "\n";
    return 1;
  }
  const std::string mark(DIVIDE_IMAGE_MARK, sizeof(DIVIDE_IMAGE_MARK));
  const size_t nAt = image.find(mark);
  if (nAt == std::string::npos || image.find(mark, nAt + 1) != std::string::npos) {
    std::cerr << "divide_pad: the size mark must be in " << argv[1] << " exactly once\n";
    return 1;
  }
  const size_t kPage = 4096;
  const unsigned long long nPadded = (image.size() + kPage - 1) / kPage * kPage;
  image.resize(nPadded, '\0');
  for (int i = 0; i < 8; ++i) image[nAt + sizeof(DivideImageSizeMark::szMark) + i] = static_cast<char>(nPadded >> (8 * i));
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(image.data(), static_cast<std::streamsize>(image.size()));
  out.close();
  if (!out) {
    std::cerr << "divide_pad: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
