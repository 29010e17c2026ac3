#include "archive/archive_format.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstring>

namespace archive {

namespace {

// The format's own constants: every archive written and read by this game
// uses them. Changing any of them makes every existing archive unreadable.
constexpr uint8_t kKeyFill = 0xA5;

struct ByteTransform {
  uint8_t xorMask;
  uint8_t rotate;  // left, 0..7
  uint8_t add;
};
constexpr ByteTransform kKeyTransforms[kKeyLength] = {
    {0x3C, 1, 0x17}, {0xA9, 3, 0x5E}, {0x61, 5, 0xC2}, {0xD4, 2, 0x39}, {0x0F, 7, 0x84}, {0x9B, 4, 0x2D},
    {0x56, 6, 0xE1}, {0xE8, 1, 0x73}, {0x27, 3, 0xB8}, {0xC5, 5, 0x0A}, {0x7A, 2, 0x9F}, {0x12, 6, 0x4C},
};

constexpr ArchiveKey kFallbackKey = {0x6B, 0xE2, 0x1D, 0x94, 0x3F, 0xC8, 0x57, 0x0E, 0xB1, 0x7C, 0xA3, 0x28};

uint8_t transform(uint8_t b, const ByteTransform& t) {
  b ^= t.xorMask;
  if (t.rotate) b = static_cast<uint8_t>((b << t.rotate) | (b >> (8 - t.rotate)));
  return static_cast<uint8_t>(b + t.add);
}

}  // namespace

int codePageClass(int version, uint32_t codePage) {
  if (version < 4) return 0;
  switch (codePage) {
    case 932:
      return 1;
    case 949:
      return 2;
    case 950:
      return 3;
    case 936:
      return 4;
    default:
      return 0;
  }
}

ArchiveKey createKey(const char* keyString) {
  ArchiveKey key;
  size_t n = keyString ? strnlen(keyString, kMaxKeyString) : 0;
  for (int i = 0; i < kKeyLength; ++i) {
    // Whole repeats of the string, then its first characters: both are
    // simply the string taken cyclically.
    uint8_t b = n ? static_cast<uint8_t>(keyString[i % n]) : kKeyFill;
    key[i] = transform(b, kKeyTransforms[i]);
  }
  return key;
}

const ArchiveKey& fallbackKey() { return kFallbackKey; }

void applyKey(void* data, size_t n, uint64_t keyOffset, const ArchiveKey& key) {
  auto* p = static_cast<uint8_t*>(data);
  size_t k = keyOffset % kKeyLength;
  for (size_t i = 0; i < n; ++i) {
    p[i] ^= key[k];
    if (++k == kKeyLength) k = 0;
  }
}

KeyStream::KeyStream(const ArchiveKey& key) : key_(key) {
  for (int phase = 0; phase < kKeyLength; ++phase) {
    for (size_t j = 0; j < kSpan; ++j) stream_[phase][j] = key[(phase + j) % kKeyLength];
  }
}

namespace {

#if defined(__x86_64__)
__attribute__((target("avx2"))) size_t xorSpansAvx2(uint8_t* p, size_t n, const uint8_t* ks) {
  const __m256i k0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ks));
  const __m256i k1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ks + 32));
  const __m256i k2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ks + 64));
  size_t i = 0;
  for (; i + KeyStream::kSpan <= n; i += KeyStream::kSpan) {
    auto* q = reinterpret_cast<__m256i*>(p + i);
    _mm256_storeu_si256(q, _mm256_xor_si256(_mm256_loadu_si256(q), k0));
    _mm256_storeu_si256(q + 1, _mm256_xor_si256(_mm256_loadu_si256(q + 1), k1));
    _mm256_storeu_si256(q + 2, _mm256_xor_si256(_mm256_loadu_si256(q + 2), k2));
  }
  return i;
}

size_t xorSpansSse2(uint8_t* p, size_t n, const uint8_t* ks) {
  __m128i k[6];
  for (int j = 0; j < 6; ++j) k[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ks + 16 * j));
  size_t i = 0;
  for (; i + KeyStream::kSpan <= n; i += KeyStream::kSpan) {
    auto* q = reinterpret_cast<__m128i*>(p + i);
    for (int j = 0; j < 6; ++j) _mm_storeu_si128(q + j, _mm_xor_si128(_mm_loadu_si128(q + j), k[j]));
  }
  return i;
}

size_t xorSpans(uint8_t* p, size_t n, const uint8_t* ks) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 ? xorSpansAvx2(p, n, ks) : xorSpansSse2(p, n, ks);
}
#else
// XORs whole 96-byte spans; returns the bytes done.
size_t xorSpans(uint8_t* p, size_t n, const uint8_t* ks) {
  size_t i = 0;
  for (; i + KeyStream::kSpan <= n; i += KeyStream::kSpan) {
    for (size_t j = 0; j < KeyStream::kSpan; j += 8) {
      uint64_t v, k;
      std::memcpy(&v, p + i + j, 8);
      std::memcpy(&k, ks + j, 8);
      v ^= k;
      std::memcpy(p + i + j, &v, 8);
    }
  }
  return i;
}

#endif

// One code at ip (an escape byte): its match length and distance, or a
// literal escape (length 0). False when the code runs past iend.
struct Code {
  size_t length = 0;
  uint32_t distance = 0;
};

bool readCode(const uint8_t*& ip, const uint8_t* iend, uint8_t esc, uint32_t& prevDistance, Code& code) {
  if (iend - ip < 2) return false;
  const uint8_t b = ip[1];
  ip += 2;
  if (b == esc) {
    code = Code{};
    return true;
  }
  const unsigned m = b > esc ? b - 1u : b;
  size_t length = m >> 3;
  if (m & 4) {
    if (ip == iend) return false;
    length |= static_cast<size_t>(*ip++) << 5;
  }
  const unsigned kind = m & 3;
  uint32_t distance;
  if (kind == 3) {
    distance = prevDistance + 1;
  } else {
    const size_t fieldBytes = kind + 1;
    if (static_cast<size_t>(iend - ip) < fieldBytes) return false;
    uint32_t field = ip[0];
    if (kind >= 1) field |= static_cast<uint32_t>(ip[1]) << 8;
    if (kind == 2) field |= static_cast<uint32_t>(ip[2]) << 16;
    ip += fieldBytes;
    distance = field + 1;
  }
  prevDistance = distance;
  code.length = length + kMinMatch;
  code.distance = distance;
  return true;
}

}  // namespace

void KeyStream::apply(void* data, size_t n, uint64_t keyOffset) const {
  auto* p = static_cast<uint8_t*>(data);
  const size_t done = n >= kSpan ? xorSpans(p, n, stream_[keyOffset % kKeyLength]) : 0;
  if (done < n) applyKey(p + done, n - done, keyOffset + done, key_);
}

// Copies a match with room for 16 bytes past it: whole chunks, the last
// spilling into output that later codes overwrite; every chunk's source lies
// before its destination.
inline void copyMatchWithSlack(uint8_t* op, size_t distance, size_t length) {
  const uint8_t* src = op - distance;
  if (distance >= 16) {
    for (size_t i = 0; i < length; i += 16) std::memcpy(op + i, src + i, 16);
  } else if (distance >= 8) {
    for (size_t i = 0; i < length; i += 8) std::memcpy(op + i, src + i, 8);
  } else {
    // A short period: the first 8 bytes come from the period itself (no
    // byte depends on another just written); after them the output repeats
    // at the smallest whole number of periods of at least 8 bytes, which
    // 8-byte chunks can copy from.
    static constexpr uint8_t kPhase[8][8] = {{0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0},
                                             {0, 1, 0, 1, 0, 1, 0, 1}, {0, 1, 2, 0, 1, 2, 0, 1},
                                             {0, 1, 2, 3, 0, 1, 2, 3}, {0, 1, 2, 3, 4, 0, 1, 2},
                                             {0, 1, 2, 3, 4, 5, 0, 1}, {0, 1, 2, 3, 4, 5, 6, 0}};
    static constexpr uint8_t kRepeat[8] = {8, 8, 8, 9, 8, 10, 12, 14};
    uint8_t head[8];
    for (int j = 0; j < 8; ++j) head[j] = src[kPhase[distance][j]];
    std::memcpy(op, head, 8);
    const size_t back = kRepeat[distance];
    for (size_t i = 8; i < length; i += 8) std::memcpy(op + i, op + i - back, 8);
  }
}

int64_t decodeArchiveData(const uint8_t* block, size_t blockSize, uint8_t* out, size_t outCapacity) {
  if (!block || blockSize < 8) return -1;
  const uint32_t destSize = readU32(block);
  if (!out) return destSize;
  const uint32_t srcSize = readU32(block + 4);
  if (blockSize < kBlockHeadSize || srcSize < kBlockHeadSize || srcSize > blockSize) return -1;
  if (destSize > outCapacity) return -1;
  if (destSize > (static_cast<uint64_t>(srcSize) - kBlockHeadSize) * kMaxExpansion) return -1;

  const uint8_t esc = block[8];
  const uint8_t* ip = block + kBlockHeadSize;
  const uint8_t* const iend = block + srcSize;
  uint8_t* op = out;
  uint8_t* const oend = out + destSize;
  uint32_t prevDistance = 0;
#if defined(__SSE2__)
  const __m128i escVector = _mm_set1_epi8(static_cast<char>(esc));
#endif

  for (;;) {
    // Literals up to the next escape byte. Away from the ends, 16 bytes are
    // copied at a time and the output cursor moves only past the literals;
    // the spill is overwritten by the next output.
#if defined(__SSE2__)
    for (;;) {
      if (iend - ip < 16 || oend - op < 16) {
        while (ip < iend && *ip != esc) {
          if (op == oend) return -1;
          *op++ = *ip++;
        }
        break;
      }
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ip));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(op), v);
      const auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, escVector)));
      if (hits) {
        const unsigned n = static_cast<unsigned>(__builtin_ctz(hits));
        ip += n;
        op += n;
        break;
      }
      ip += 16;
      op += 16;
    }
#else
    {
      const auto* e = static_cast<const uint8_t*>(std::memchr(ip, esc, static_cast<size_t>(iend - ip)));
      const size_t run = static_cast<size_t>((e ? e : iend) - ip);
      if (run > static_cast<size_t>(oend - op)) return -1;
      std::memcpy(op, ip, run);
      op += run;
      ip += run;
    }
#endif
    if (ip == iend) break;

    // *ip is the escape byte. Away from both ends a whole code (at most 6
    // bytes) and the longest match fit, so only the distance needs a check.
    if (iend - ip >= 8 && static_cast<size_t>(oend - op) >= kMaxMatch + 16) {
      const uint8_t b = ip[1];
      if (b == esc) {
        *op++ = esc;
        ip += 2;
        continue;
      }
      const unsigned m = b > esc ? b - 1u : b;
      const unsigned ext = (m >> 2) & 1;
      const size_t length = ((m >> 3) | (ext ? static_cast<size_t>(ip[2]) << 5 : 0)) + kMinMatch;
      const uint8_t* q = ip + 2 + ext;
      const unsigned kind = m & 3;
      static constexpr uint32_t kFieldMask[4] = {0xFF, 0xFFFF, 0xFFFFFF, 0};
      static constexpr uint8_t kFieldBytes[4] = {1, 2, 3, 0};
      const uint32_t distance = kind == 3 ? prevDistance + 1 : (readU32(q) & kFieldMask[kind]) + 1;
      ip = q + kFieldBytes[kind];
      prevDistance = distance;
      if (distance > static_cast<size_t>(op - out)) return -1;
      copyMatchWithSlack(op, distance, length);
      op += length;
      continue;
    }
    Code code;
    if (!readCode(ip, iend, esc, prevDistance, code)) return -1;
    if (code.length == 0) {  // the escape byte itself
      if (op == oend) return -1;
      *op++ = esc;
      continue;
    }
    const size_t length = code.length;
    const uint32_t distance = code.distance;

    const size_t room = static_cast<size_t>(oend - op);
    if (distance > static_cast<size_t>(op - out) || length > room) return -1;
    const uint8_t* src = op - distance;
    if (room >= length + 16) {
      copyMatchWithSlack(op, distance, length);
    } else if (distance >= length) {
      std::memcpy(op, src, length);
    } else {
      // Near the end: each copy doubles the periodic stretch behind the
      // output, so the copies never overlap.
      size_t done = 0;
      while (done < length) {
        const size_t n = std::min(length - done, static_cast<size_t>(distance) + done);
        std::memcpy(op + done, src, n);
        done += n;
      }
    }
    op += length;
  }
  if (op != oend) return -1;
  return destSize;
}

namespace {

// The head checks decodeArchiveData makes before it writes anything.
bool headFits(const uint8_t* block, size_t blockSize, size_t outCapacity) {
  if (!block || blockSize < kBlockHeadSize) return false;
  const uint32_t destSize = readU32(block);
  const uint32_t srcSize = readU32(block + 4);
  if (srcSize < kBlockHeadSize || srcSize > blockSize || destSize > outCapacity) return false;
  return destSize <= (static_cast<uint64_t>(srcSize) - kBlockHeadSize) * kMaxExpansion;
}

}  // namespace

int64_t checkArchiveData(const uint8_t* block, size_t blockSize, size_t outCapacity) {
  if (!headFits(block, blockSize, outCapacity)) return -1;
  const uint64_t destSize = readU32(block);
  const uint8_t esc = block[8];
  const uint8_t* ip = block + kBlockHeadSize;
  const uint8_t* const iend = block + readU32(block + 4);
  uint64_t made = 0;
  uint32_t prevDistance = 0;
  while (ip < iend) {
    const auto* e = static_cast<const uint8_t*>(std::memchr(ip, esc, static_cast<size_t>(iend - ip)));
    const uint8_t* const stop = e ? e : iend;
    made += static_cast<uint64_t>(stop - ip);
    ip = stop;
    if (made > destSize) return -1;
    if (ip == iend) break;
    Code code;
    if (!readCode(ip, iend, esc, prevDistance, code)) return -1;
    if (code.length == 0) {
      ++made;
    } else {
      if (code.distance > made) return -1;
      made += code.length;
    }
    if (made > destSize) return -1;
  }
  return made == destSize ? static_cast<int64_t>(destSize) : -1;
}

size_t decodeArchivePrefix(const uint8_t* block, size_t blockSize, uint8_t* out, size_t want) {
  if (!headFits(block, blockSize, SIZE_MAX)) return 0;
  want = std::min<size_t>(want, readU32(block));
  const uint8_t esc = block[8];
  const uint8_t* ip = block + kBlockHeadSize;
  const uint8_t* const iend = block + readU32(block + 4);
  size_t made = 0;
  uint32_t prevDistance = 0;
  while (made < want && ip < iend) {
    if (*ip != esc) {
      out[made++] = *ip++;
      continue;
    }
    Code code;
    if (!readCode(ip, iend, esc, prevDistance, code)) break;
    if (code.length == 0) {
      out[made++] = esc;
      continue;
    }
    if (code.distance > made) break;
    // Byte by byte: a distance below the length repeats the pattern.
    const size_t n = std::min(code.length, want - made);
    for (size_t i = 0; i < n; ++i, ++made) out[made] = out[made - code.distance];
  }
  return made;
}

}  // namespace archive
