/*
 * Computes MD5 digests of byte arrays and texts. Text is first encoded in the system code page,
 * then takes the same path as bytes: the count is checked, digestHex feeds whole 64-byte blocks to
 * transform, pads the remainder into one or two more blocks, and prints the four state words as
 * hexadecimal. The state lives on the stack of each call, so nothing is kept between digests.
 */
#include "foundation/modMD5.h"

#include "platform/core/RuntimeError.h"
#include "platform/text/CodePage.h"

#include <array>
#include <cstring>

namespace modMD5 {

namespace {

// Counts must stay below this. The largest one allowed, 0x0FFFFFFE, gives 0x7FFFFFF0 bits, which
// fits in 32 bits.
constexpr std::int64_t CountLimit = 0x0FFFFFFF;

// s must lie between 1 and 31, because a shift by 32 is undefined; the steps below use 4 to 23.
// Example: 0x80000001 rotated by 4 gives 0x00000018.
inline std::uint32_t rotl(std::uint32_t x, int s) {
    return (x << s) | (x >> (32 - s));
}

// Builds the word byte by byte, so neither the machine's byte order nor the pointer's alignment
// matters: bytes 01 02 03 04 give 0x04030201. Widening before the shift keeps the top byte out of
// a signed int's sign bit.
inline std::uint32_t loadLe32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// The four rounds of RFC 1321 section 3.4, written out so the compiler keeps
// the state in registers.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
// The two terms cannot have a bit in common, as one is masked by z and the other by its
// complement, so the sum equals a bitwise OR.
#define MD5_G(x, y, z) (((x) & (z)) + ((y) & ~(z)))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))
// The message word and constant are added first: they do not wait for the
// previous step, which keeps the chain of dependent operations short.
#define MD5_STEP(f, a, b, c, d, x, t, s)                                                                     \
    (a) += (x) + std::uint32_t(t);                                                                           \
    (a) += f((b), (c), (d));                                                                                 \
    (a) = rotl((a), (s)) + (b);

// Mixes one 64-byte block into the state. The caller must supply 64 readable bytes; blocks have to
// come in message order, since each result is the next block's starting state.
void transform(std::array<std::uint32_t, 4>& state, const unsigned char* block) {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        x[i] = loadLe32(block + 4 * i);
    }
    // The steps work on copies because the old state is still needed at the end, where it is added
    // to the result.
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

    // Instead of moving values between variables, each line passes them in rotated order: a, d, c,
    // b take turns as the one updated, and after four lines the order is back where it began.
    // Order, word index, constant and shift all affect the digest, so no line can be moved or
    // altered alone.
    MD5_STEP(MD5_F, a, b, c, d, x[0], 0xd76aa478, 7)
    MD5_STEP(MD5_F, d, a, b, c, x[1], 0xe8c7b756, 12)
    MD5_STEP(MD5_F, c, d, a, b, x[2], 0x242070db, 17)
    MD5_STEP(MD5_F, b, c, d, a, x[3], 0xc1bdceee, 22)
    MD5_STEP(MD5_F, a, b, c, d, x[4], 0xf57c0faf, 7)
    MD5_STEP(MD5_F, d, a, b, c, x[5], 0x4787c62a, 12)
    MD5_STEP(MD5_F, c, d, a, b, x[6], 0xa8304613, 17)
    MD5_STEP(MD5_F, b, c, d, a, x[7], 0xfd469501, 22)
    MD5_STEP(MD5_F, a, b, c, d, x[8], 0x698098d8, 7)
    MD5_STEP(MD5_F, d, a, b, c, x[9], 0x8b44f7af, 12)
    MD5_STEP(MD5_F, c, d, a, b, x[10], 0xffff5bb1, 17)
    MD5_STEP(MD5_F, b, c, d, a, x[11], 0x895cd7be, 22)
    MD5_STEP(MD5_F, a, b, c, d, x[12], 0x6b901122, 7)
    MD5_STEP(MD5_F, d, a, b, c, x[13], 0xfd987193, 12)
    MD5_STEP(MD5_F, c, d, a, b, x[14], 0xa679438e, 17)
    MD5_STEP(MD5_F, b, c, d, a, x[15], 0x49b40821, 22)

    MD5_STEP(MD5_G, a, b, c, d, x[1], 0xf61e2562, 5)
    MD5_STEP(MD5_G, d, a, b, c, x[6], 0xc040b340, 9)
    MD5_STEP(MD5_G, c, d, a, b, x[11], 0x265e5a51, 14)
    MD5_STEP(MD5_G, b, c, d, a, x[0], 0xe9b6c7aa, 20)
    MD5_STEP(MD5_G, a, b, c, d, x[5], 0xd62f105d, 5)
    MD5_STEP(MD5_G, d, a, b, c, x[10], 0x02441453, 9)
    MD5_STEP(MD5_G, c, d, a, b, x[15], 0xd8a1e681, 14)
    MD5_STEP(MD5_G, b, c, d, a, x[4], 0xe7d3fbc8, 20)
    MD5_STEP(MD5_G, a, b, c, d, x[9], 0x21e1cde6, 5)
    MD5_STEP(MD5_G, d, a, b, c, x[14], 0xc33707d6, 9)
    MD5_STEP(MD5_G, c, d, a, b, x[3], 0xf4d50d87, 14)
    MD5_STEP(MD5_G, b, c, d, a, x[8], 0x455a14ed, 20)
    MD5_STEP(MD5_G, a, b, c, d, x[13], 0xa9e3e905, 5)
    MD5_STEP(MD5_G, d, a, b, c, x[2], 0xfcefa3f8, 9)
    MD5_STEP(MD5_G, c, d, a, b, x[7], 0x676f02d9, 14)
    MD5_STEP(MD5_G, b, c, d, a, x[12], 0x8d2a4c8a, 20)

    MD5_STEP(MD5_H, a, b, c, d, x[5], 0xfffa3942, 4)
    MD5_STEP(MD5_H, d, a, b, c, x[8], 0x8771f681, 11)
    MD5_STEP(MD5_H, c, d, a, b, x[11], 0x6d9d6122, 16)
    MD5_STEP(MD5_H, b, c, d, a, x[14], 0xfde5380c, 23)
    MD5_STEP(MD5_H, a, b, c, d, x[1], 0xa4beea44, 4)
    MD5_STEP(MD5_H, d, a, b, c, x[4], 0x4bdecfa9, 11)
    MD5_STEP(MD5_H, c, d, a, b, x[7], 0xf6bb4b60, 16)
    MD5_STEP(MD5_H, b, c, d, a, x[10], 0xbebfbc70, 23)
    MD5_STEP(MD5_H, a, b, c, d, x[13], 0x289b7ec6, 4)
    MD5_STEP(MD5_H, d, a, b, c, x[0], 0xeaa127fa, 11)
    MD5_STEP(MD5_H, c, d, a, b, x[3], 0xd4ef3085, 16)
    MD5_STEP(MD5_H, b, c, d, a, x[6], 0x04881d05, 23)
    MD5_STEP(MD5_H, a, b, c, d, x[9], 0xd9d4d039, 4)
    MD5_STEP(MD5_H, d, a, b, c, x[12], 0xe6db99e5, 11)
    MD5_STEP(MD5_H, c, d, a, b, x[15], 0x1fa27cf8, 16)
    MD5_STEP(MD5_H, b, c, d, a, x[2], 0xc4ac5665, 23)

    MD5_STEP(MD5_I, a, b, c, d, x[0], 0xf4292244, 6)
    MD5_STEP(MD5_I, d, a, b, c, x[7], 0x432aff97, 10)
    MD5_STEP(MD5_I, c, d, a, b, x[14], 0xab9423a7, 15)
    MD5_STEP(MD5_I, b, c, d, a, x[5], 0xfc93a039, 21)
    MD5_STEP(MD5_I, a, b, c, d, x[12], 0x655b59c3, 6)
    MD5_STEP(MD5_I, d, a, b, c, x[3], 0x8f0ccc92, 10)
    MD5_STEP(MD5_I, c, d, a, b, x[10], 0xffeff47d, 15)
    MD5_STEP(MD5_I, b, c, d, a, x[1], 0x85845dd1, 21)
    MD5_STEP(MD5_I, a, b, c, d, x[8], 0x6fa87e4f, 6)
    MD5_STEP(MD5_I, d, a, b, c, x[15], 0xfe2ce6e0, 10)
    MD5_STEP(MD5_I, c, d, a, b, x[6], 0xa3014314, 15)
    MD5_STEP(MD5_I, b, c, d, a, x[13], 0x4e0811a1, 21)
    MD5_STEP(MD5_I, a, b, c, d, x[4], 0xf7537e82, 6)
    MD5_STEP(MD5_I, d, a, b, c, x[11], 0xbd3af235, 10)
    MD5_STEP(MD5_I, c, d, a, b, x[2], 0x2ad7d2bb, 15)
    MD5_STEP(MD5_I, b, c, d, a, x[9], 0xeb86d391, 21)

    state[0] += a;
    // These sums wrap modulo 2^32, as the algorithm requires; unsigned arithmetic makes that well
    // defined.
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

#undef MD5_STEP
#undef MD5_F
#undef MD5_G
#undef MD5_H
#undef MD5_I

QString digestHex(const unsigned char* data, std::uint32_t count) {
    // The starting values set by RFC 1321.
    std::array<std::uint32_t, 4> state{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    std::uint32_t done = 0;
    // done never passes count, so the unsigned subtraction cannot wrap. With 130 bytes, two blocks
    // are taken and 2 bytes are left for the tail.
    for (; count - done >= 64; done += 64) {
        transform(state, data + done);
    }
    // Padding: 0x80, zeros up to 56 bytes modulo 64, then the length in bits
    // (the count limit keeps it inside 32 bits; the upper four bytes stay 0).
    unsigned char tail[128] = {};
    const std::uint32_t rest = count - done;
    if (rest > 0) {
        std::memcpy(tail, data + done, rest);
    }
    tail[rest] = 0x80;
    // The 0x80 byte and the eight length bytes need 9 bytes of room. A rest of 55 just fits, 55 +
    // 1 + 8 = 64, while 56 needs a second block. A rest of 0 still produces a full padding block.
    const std::uint32_t tailSize = rest < 56 ? 64 : 128;
    const std::uint32_t bits = count * 8;
    // The length is stored low byte first: 3 message bytes are 24 bits, so tail[56] becomes 0x18
    // and the bytes after it stay 0.
    for (int i = 0; i < 4; ++i) {
        tail[tailSize - 8 + i] = static_cast<unsigned char>(bits >> (8 * i));
    }
    transform(state, tail);
    if (tailSize == 128) {
        transform(state, tail + 64);
    }

    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    QString hex(32, Qt::Uninitialized);
    QChar* out = hex.data();
    // Prints each word from its low byte up, so 0x67452301 would appear as 01234567. Four words of
    // four bytes with two digits each fill exactly the 32 characters left uninitialised above.
    for (int w = 0; w < 4; ++w) {
        for (int i = 0; i < 4; ++i) {
            const unsigned byte = (state[w] >> (8 * i)) & 0xFF;
            *out++ = QChar(digits[byte >> 4]);
            *out++ = QChar(digits[byte & 15]);
        }
    }
    return hex;
}

} // namespace

QString Md5HexOfBytes(const QByteArray& bytes, std::int64_t count) {
    // Tested before the array bounds, so a huge count reports Overflow even when it also exceeds
    // the array.
    if (count >= CountLimit) {
        throw platform::RuntimeError(platform::errors::Overflow, QStringLiteral("Overflow"));
    }
    // A count equal to the size is valid, and so is 0, which digests the empty message.
    if (count < 0 || count > bytes.size()) {
        throw platform::RuntimeError(platform::errors::SubscriptOutOfRange,
                                     QStringLiteral("Subscript out of range"));
    }
    return digestHex(reinterpret_cast<const unsigned char*>(bytes.constData()), std::uint32_t(count));
}

QString Md5HexOfText(const QString& text) {
    // The count passed on is that of the encoded bytes, which can differ from the number of
    // characters.
    const QByteArray bytes = platform::text::toSystemCodePage(text);
    return Md5HexOfBytes(bytes, bytes.size());
}

} // namespace modMD5
