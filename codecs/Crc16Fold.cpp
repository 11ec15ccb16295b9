#include "Crc16Fold.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// The C library's header writes its helpers with C's _Bool, which clang's C++ lacks.
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#define BF_CRC16_FOLDING 1
#endif

namespace crc16 {

#ifdef BF_CRC16_FOLDING
namespace {

__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold(__m128i lane, __m128i keys) {
  return _mm_xor_si128(_mm_clmulepi64_si128(lane, keys, 0x00), _mm_clmulepi64_si128(lane, keys, 0x11));
}

// At least 64 bytes.
__attribute__((target("pclmul,sse4.1"))) uint16_t UpdateByFolding(const SlicingRows& t, const FoldingKeys& keys,
                                                                   uint16_t crc, const unsigned char* p,
                                                                   size_t nLength) {
  const __m128i by512 = _mm_set_epi64x(static_cast<long long>(keys.by512[1]), static_cast<long long>(keys.by512[0]));
  const __m128i by128 = _mm_set_epi64x(static_cast<long long>(keys.by128[1]), static_cast<long long>(keys.by128[0]));
  auto load = [](const unsigned char* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); };
  // The running value goes into the first two bytes, as the rows take it.
  __m128i a0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(crc));
  __m128i a1 = load(p + 16), a2 = load(p + 32), a3 = load(p + 48);
  p += 64;
  nLength -= 64;
  while (nLength >= 64) {
    a0 = _mm_xor_si128(Fold(a0, by512), load(p));
    a1 = _mm_xor_si128(Fold(a1, by512), load(p + 16));
    a2 = _mm_xor_si128(Fold(a2, by512), load(p + 32));
    a3 = _mm_xor_si128(Fold(a3, by512), load(p + 48));
    p += 64;
    nLength -= 64;
  }
  __m128i a = _mm_xor_si128(Fold(a0, by128), a1);
  a = _mm_xor_si128(Fold(a, by128), a2);
  a = _mm_xor_si128(Fold(a, by128), a3);
  while (nLength >= 16) {
    a = _mm_xor_si128(Fold(a, by128), load(p));
    p += 16;
    nLength -= 16;
  }
  unsigned char folded[16];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(folded), a);
  return Update(t, Update(t, 0, folded, sizeof folded), p, nLength);
}

}  // namespace
#endif

uint16_t UpdateFolded(const SlicingRows& t, const FoldingKeys& keys, uint16_t crc, const void* pData, size_t nLength) {
#ifdef BF_CRC16_FOLDING
  // The C library's own reading of the processor, made at load: the compiler's
  // check would bring a start-up routine that asks the processor again in every
  // run, and each question is a trip to the hypervisor on a virtual machine.
  static const bool bCarryless = CPU_FEATURE_ACTIVE(PCLMULQDQ) && CPU_FEATURE_ACTIVE(SSE4_1);
  if (bCarryless && nLength >= 64)
    return UpdateByFolding(t, keys, crc, static_cast<const unsigned char*>(pData), nLength);
#endif
  (void)keys;
  return Update(t, crc, pData, nLength);
}

}  // namespace crc16
