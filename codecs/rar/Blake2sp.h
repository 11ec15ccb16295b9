// BLAKE2sp, the eight-way parallel BLAKE2s that RAR 5 may store instead of a CRC-32:
// 256-bit digests, its tree put together here over libb2's BLAKE2s.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace rar {

class CBlake2sp {
public:
  CBlake2sp();
  ~CBlake2sp();
  CBlake2sp(const CBlake2sp&) = delete;
  CBlake2sp& operator=(const CBlake2sp&) = delete;
  void Reset();
  void Update(const void* pData, size_t nBytes);
  void Final(uint8_t digest[32]);

private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace rar
