#include "Blake2sp.h"

#include <blake2.h>

#include <cstring>

namespace rar {

// BLAKE2sp as its authors define it: eight BLAKE2s leaves take the 64-byte blocks
// in turn, and a root hashes their eight digests. Built here on the serial BLAKE2s,
// as libb2's own BLAKE2sp runs each update through OpenMP threads whose start and
// busy waiting cost more than the hashing of an archive's entries.
namespace {

const size_t kLeaves = 8;
const size_t kBlock = 64;
const size_t kRound = kLeaves * kBlock;
const uint8_t kDigest = 32;

void InitNode(blake2s_state& s, unsigned nOffset, uint8_t nDepth, bool bLast) {
  blake2s_param p;
  std::memset(&p, 0, sizeof p);
  p.digest_length = kDigest;
  p.fanout = kLeaves;
  p.depth = 2;
  p.node_offset[0] = static_cast<uint8_t>(nOffset);
  p.node_depth = nDepth;
  p.inner_length = kDigest;
  blake2s_init_param(&s, &p);
  s.last_node = bLast ? 1 : 0;
}

}  // namespace

struct CBlake2sp::State {
  blake2s_state leaves[kLeaves];
  uint8_t buffer[kRound];
  size_t nBuffered = 0;
};

CBlake2sp::CBlake2sp() : m_state(new State) { Reset(); }
CBlake2sp::~CBlake2sp() = default;

void CBlake2sp::Reset() {
  for (unsigned i = 0; i < kLeaves; ++i) InitNode(m_state->leaves[i], i, 0, i == kLeaves - 1);
  m_state->nBuffered = 0;
}

void CBlake2sp::Update(const void* pData, size_t nBytes) {
  State& s = *m_state;
  const uint8_t* p = static_cast<const uint8_t*>(pData);
  if (s.nBuffered && nBytes >= kRound - s.nBuffered) {
    const size_t nFill = kRound - s.nBuffered;
    std::memcpy(s.buffer + s.nBuffered, p, nFill);
    for (size_t i = 0; i < kLeaves; ++i) blake2s_update(&s.leaves[i], s.buffer + i * kBlock, kBlock);
    p += nFill;
    nBytes -= nFill;
    s.nBuffered = 0;
  }
  for (; nBytes >= kRound; p += kRound, nBytes -= kRound)
    for (size_t i = 0; i < kLeaves; ++i) blake2s_update(&s.leaves[i], p + i * kBlock, kBlock);
  std::memcpy(s.buffer + s.nBuffered, p, nBytes);
  s.nBuffered += nBytes;
}

void CBlake2sp::Final(uint8_t digest[32]) {
  State& s = *m_state;
  uint8_t hashes[kLeaves][kDigest];
  for (size_t i = 0; i < kLeaves; ++i) {
    if (s.nBuffered > i * kBlock) {
      const size_t nLeft = s.nBuffered - i * kBlock;
      blake2s_update(&s.leaves[i], s.buffer + i * kBlock, nLeft < kBlock ? nLeft : kBlock);
    }
    blake2s_final(&s.leaves[i], hashes[i], kDigest);
  }
  blake2s_state root;
  InitNode(root, 0, 1, true);
  for (size_t i = 0; i < kLeaves; ++i) blake2s_update(&root, hashes[i], kDigest);
  blake2s_final(&root, digest, kDigest);
}

}  // namespace rar
