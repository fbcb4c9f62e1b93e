#ifndef XOB_TEXT_OUT_H
#define XOB_TEXT_OUT_H

#include <cstddef>
#include <cstring>

// Writes text into a fixed buffer of `size` bytes (at least 1), always
// terminated; what does not fit is cut. Format descriptions are written on
// every load, many of them icons decoded in a fraction of a microsecond,
// where snprintf's parsing of its format cost as much as the pixels.
class XOBTextOut {
public:
    XOBTextOut(char* out, std::size_t size) noexcept : mOut(out), mRoom(size - 1) { *mOut = '\0'; }

    XOBTextOut& Add(const char* text) noexcept { return Add(text, std::strlen(text)); }
    XOBTextOut& Add(const char* text, std::size_t length) noexcept {
        const std::size_t taken = length < mRoom ? length : mRoom;
        std::memcpy(mOut, text, taken);
        mOut += taken;
        mRoom -= taken;
        *mOut = '\0';
        return *this;
    }
    XOBTextOut& Add(unsigned long long value) noexcept {
        char digits[20];
        std::size_t count = 0;
        do {
            digits[sizeof digits - ++count] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        return Add(digits + sizeof digits - count, count);
    }

private:
    char* mOut;
    std::size_t mRoom;  // bytes left before the terminating zero
};

#endif
