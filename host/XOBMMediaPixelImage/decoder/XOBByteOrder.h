#ifndef XOB_BYTE_ORDER_H
#define XOB_BYTE_ORDER_H

#include <cstdint>
#include <cstring>

// Multi-byte numbers as the file formats store them: PNG most significant byte
// first, BMP least significant first. `bytes` must hold the whole number.
// Compilers turn each into one load or store (and a swap on a big-endian
// processor).

inline std::uint32_t XOBReadBigEndian32(const unsigned char* bytes) noexcept {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
}

inline std::uint16_t XOBReadBigEndian16(const unsigned char* bytes) noexcept {
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

inline std::uint16_t XOBReadLittleEndian16(const unsigned char* bytes) noexcept {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

inline std::uint32_t XOBReadLittleEndian32(const unsigned char* bytes) noexcept {
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

// One load even where the compiler knows some of the bytes already, which
// keeps it from merging byte reads into one.
inline std::uint64_t XOBReadLittleEndian64(const unsigned char* bytes) noexcept {
    std::uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    value = __builtin_bswap64(value);
#endif
    return value;
}

inline void XOBWriteLittleEndian32(unsigned char* bytes, std::uint32_t value) noexcept {
    bytes[0] = static_cast<unsigned char>(value);
    bytes[1] = static_cast<unsigned char>(value >> 8);
    bytes[2] = static_cast<unsigned char>(value >> 16);
    bytes[3] = static_cast<unsigned char>(value >> 24);
}

#endif
