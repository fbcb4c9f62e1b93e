#ifndef XOB_PNG_BIG_ENDIAN_H
#define XOB_PNG_BIG_ENDIAN_H

#include <cstdint>

// PNG stores every multi-byte number most significant byte first.
inline std::uint32_t XOBReadPngUint32(const unsigned char* bytes) noexcept {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
}

inline std::uint16_t XOBReadPngUint16(const unsigned char* bytes) noexcept {
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

#endif
