// The bzip2 block decoder on any bytes: the first byte picks the level and where in the
// rest the block begins, and the block is decoded and given out in pieces of varying
// size, then given again from the start; the second time must give the same bytes.
// Inputs of odd length lend the decoder its room for undoing the sort, in small pieces.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Bzip2Block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int nLevel = data[0] % 9 + 1;
  const uint64_t nBit = (data[0] >> 4) % 8;
  const size_t nPieceSize = 4096;
  std::vector<unsigned char> room(size % 2 ? CBzip2Block::ScratchFor(nLevel) + nPieceSize : 0);
  std::vector<unsigned char*> pieces;
  for (size_t nAt = 0; nAt + nPieceSize <= room.size(); nAt += nPieceSize) pieces.push_back(room.data() + nAt);
  const CBzip2Block::Scratch scratch = {pieces.data(), pieces.size(), nPieceSize};
  CBzip2Block block;
  if (block.Decode(data + 1, size - 1, nBit, nLevel, size % 2 ? &scratch : nullptr) != CBzip2Block::kDecoded) return 0;
  if (block.GetEndBit() > (size - 1) * 8) abort();
  std::string first, second;
  unsigned char buffer[4099];
  for (size_t nPiece = 1; !block.AllEmitted() && first.size() < (2u << 20); nPiece = nPiece * 3 % 4099 + 1)
    first.append(reinterpret_cast<char*>(buffer), block.Emit(buffer, nPiece));
  if (!block.AllEmitted()) return 0;
  const bool bGood = block.Good();
  block.Rewind();
  while (!block.AllEmitted()) second.append(reinterpret_cast<char*>(buffer), block.Emit(buffer, sizeof buffer));
  if (first != second || block.Good() != bGood) abort();
  return 0;
}
