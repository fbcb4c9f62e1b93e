#ifndef XOB_PNG_SIGNATURE_H
#define XOB_PNG_SIGNATURE_H

#include <cstddef>
#include <cstring>

// True when `data` starts with the eight-byte PNG signature.
inline bool XOBSniffPng(const unsigned char* data, std::size_t size) noexcept {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

#endif
