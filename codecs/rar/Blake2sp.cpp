#include "Blake2sp.h"

#include <blake2.h>

namespace rar {

struct CBlake2sp::State {
  blake2sp_state s;
};

CBlake2sp::CBlake2sp() : m_state(new State) { Reset(); }
CBlake2sp::~CBlake2sp() = default;

void CBlake2sp::Reset() { blake2sp_init(&m_state->s, 32); }

void CBlake2sp::Update(const void* pData, size_t nBytes) {
  blake2sp_update(&m_state->s, static_cast<const uint8_t*>(pData), nBytes);
}

void CBlake2sp::Final(uint8_t digest[32]) { blake2sp_final(&m_state->s, digest, 32); }

}  // namespace rar
