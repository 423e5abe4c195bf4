/*
 * Computes CRC-32 over a run of bytes, with the same result whichever route the bytes take. On
 * x86-64 processors that have the instructions, a run of 64 bytes or more is first folded by
 * carry-less multiplication up to its last multiple of 16, and the tables finish the tail;
 * otherwise the tables do all the work. Both routes take and return the running register, so one
 * hands over to the other in mid-run. The inversion at the start and end is done only in the
 * public function.
 */
#include "platform/store/crc32.h"

#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace store {
namespace {

// Eight tables, so that eight bytes are taken per step (the same CRC as one byte at a time).
using Tables = std::array<std::array<uint32_t, 256>, 8>;

// tables[0][i] is byte i pushed through eight single-bit steps: 128 shifts down to 1 in seven
// steps, and the eighth gives 0xEDB88320.
constexpr Tables MakeTables() {
  Tables tables{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    tables[0][i] = c;
  }
  for (uint32_t i = 0; i < 256; ++i) {
    for (size_t t = 1; t < 8; ++t) {
      // Moves the entry one zero byte further on, so tables[t][i] is the effect of byte i with t
      // more bytes after it.
      tables[t][i] = (tables[t - 1][i] >> 8) ^ tables[0][tables[t - 1][i] & 0xFF];
    }
  }
  return tables;
}

constexpr Tables kTables = MakeTables();

// c: the running register (the CRC before its final inversion).
uint32_t TableCrc(uint32_t c, const uint8_t* data, size_t size) {
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    // Put together by shifts, so the host's byte order does not matter. The first byte has seven
    // more after it in the step and so goes through table 7, the last through table 0.
    const uint32_t low = c ^ (uint32_t{data[i]} | uint32_t{data[i + 1]} << 8 |
                              uint32_t{data[i + 2]} << 16 | uint32_t{data[i + 3]} << 24);
    c = kTables[7][low & 0xFF] ^ kTables[6][(low >> 8) & 0xFF] ^ kTables[5][(low >> 16) & 0xFF] ^
        kTables[4][low >> 24] ^ kTables[3][data[i + 4]] ^ kTables[2][data[i + 5]] ^
        kTables[1][data[i + 6]] ^ kTables[0][data[i + 7]];
  }
  for (; i < size; ++i) c = kTables[0][(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c;
}

#if defined(__x86_64__)
// Every key page written and read and every journal entry is checksummed: carry-less
// multiplication folds 64 bytes a step, several times faster than the tables. size is a
// multiple of 16, at least 64. The constants are the polynomial's powers x^k mod P, bit-reflected.
__m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Carries x forward by the distance k stands for and adds the next block. The target attribute
// lets this compile in a build for plain x86-64, so it may run only where kCanFold is true.
__attribute__((target("pclmul"))) __m128i Fold(__m128i x, __m128i k, __m128i next) {
  const __m128i low = _mm_clmulepi64_si128(x, k, 0x00);
  const __m128i high = _mm_clmulepi64_si128(x, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

__attribute__((target("pclmul,sse4.1"))) uint32_t FoldedCrc(uint32_t c, const uint8_t* data,
                                                            size_t size) {
  alignas(16) static const uint64_t k1k2[] = {0x0154442bd4, 0x01c6e41596};
  alignas(16) static const uint64_t k3k4[] = {0x01751997d0, 0x00ccaa009e};
  alignas(16) static const uint64_t k5k0[] = {0x0163cd6124, 0x0000000000};
  alignas(16) static const uint64_t poly[] = {0x01db710641, 0x01f7011641};
  // The register goes into the first four bytes, just as TableCrc mixes it into low.
  __m128i x1 = _mm_xor_si128(Load(data), _mm_cvtsi32_si128(static_cast<int>(c)));
  __m128i x2 = Load(data + 16);
  __m128i x3 = Load(data + 32);
  __m128i x4 = Load(data + 48);
  data += 64;
  size -= 64;
  __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(k1k2));
  while (size >= 64) {
    x1 = Fold(x1, k, Load(data));
    x2 = Fold(x2, k, Load(data + 16));
    x3 = Fold(x3, k, Load(data + 32));
    x4 = Fold(x4, k, Load(data + 48));
    data += 64;
    size -= 64;
  }
  // The four lanes lie 16 bytes apart, so they are joined in data order with the constants for
  // that distance.
  k = _mm_load_si128(reinterpret_cast<const __m128i*>(k3k4));
  x1 = Fold(x1, k, x2);
  x1 = Fold(x1, k, x3);
  x1 = Fold(x1, k, x4);
  while (size >= 16) {
    x1 = Fold(x1, k, Load(data));
    data += 16;
    size -= 16;
  }
  // 128 bits to 64, then Barrett's reduction to 32.
  const __m128i mask = _mm_setr_epi32(~0, 0, ~0, 0);
  x2 = _mm_clmulepi64_si128(x1, k, 0x10);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
  k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k5k0));
  x2 = _mm_srli_si128(x1, 4);
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask), k, 0x00), x2);
  k = _mm_load_si128(reinterpret_cast<const __m128i*>(poly));
  // The first product estimates the quotient, the second multiplies it back by the polynomial; the
  // xor leaves the remainder in the second 32-bit lane.
  x2 = _mm_clmulepi64_si128(_mm_and_si128(x1, mask), k, 0x10);
  x2 = _mm_clmulepi64_si128(_mm_and_si128(x2, mask), k, 0x00);
  x1 = _mm_xor_si128(x1, x2);
  return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

// Still false before its own initialization, so a checksum taken by an earlier static initializer
// uses the tables.
const bool kCanFold = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
#endif

}  // namespace

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t previous) {
  // Undoes the final inversion of the previous call; a previous of 0 gives the usual all-ones
  // start.
  uint32_t c = previous ^ 0xFFFFFFFFu;
#if defined(__x86_64__)
  if (kCanFold && size >= 64) {
    // For 100 bytes, 96 are folded and 4 are left to the tables.
    const size_t folded = size & ~size_t{15};
    c = FoldedCrc(c, data, folded);
    data += folded;
    size -= folded;
  }
#endif
  return TableCrc(c, data, size) ^ 0xFFFFFFFFu;
}

uint32_t Crc32(std::string_view data, uint32_t previous) {
  return Crc32(reinterpret_cast<const uint8_t*>(data.data()), data.size(), previous);
}

}  // namespace store
