#ifndef XOB_BYTE_SOURCE_H
#define XOB_BYTE_SOURCE_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "XOBImageLoadError.h"

// Where a read puts some of the bytes it reads.
struct XOBByteSpan {
    unsigned char* mBytes;
    std::size_t mLength;
};

// The bytes of an image file, for a decoder that reads them where they lie: in
// memory, or in a file that is still open, so that it can read rows straight
// into the pixels without a copy of the whole file. The source keeps its
// bytes; a decoder only borrows them for the decode.
class XOBByteSource {
public:
    // How many bytes the source holds: an open file's size when it was opened.
    virtual std::uint64_t Size() const noexcept = 0;
    // Reads `length` bytes from `offset` into `buffer`. Gives kNone once all
    // of them came; kCorrupt, recording no detail, when the source ends first
    // (a range past Size(), or a file that has shrunk since it was opened),
    // so that the decoder says what was cut short; kUnreadable, with the
    // system's reason recorded, when reading fails. Never reads past Size().
    virtual XOBImageLoadError Read(std::uint64_t offset, unsigned char* buffer,
                                   std::size_t length) = 0;
    // Reads the bytes from `offset` on into each of `spans` in turn, as Read
    // does into one buffer: rows to where they go, in one request to the
    // system where it can.
    virtual XOBImageLoadError ReadScattered(std::uint64_t offset, const XOBByteSpan* spans,
                                            std::size_t count) {
        for (std::size_t i = 0; i < count; offset += spans[i].mLength, ++i) {
            const XOBImageLoadError error = Read(offset, spans[i].mBytes, spans[i].mLength);
            if (error != XOBImageLoadError::kNone) return error;
        }
        return XOBImageLoadError::kNone;
    }
    // All Size() bytes when they are in memory already, else null: a decoder
    // then reads in place rather than copying.
    virtual const unsigned char* Bytes() const noexcept { return nullptr; }

protected:
    ~XOBByteSource() = default;
};

// A span of memory as a byte source; the caller keeps the bytes alive.
class XOBMemoryByteSource final : public XOBByteSource {
public:
    XOBMemoryByteSource(const unsigned char* data, std::size_t size) noexcept
        : mData(data), mSize(size) {}

    std::uint64_t Size() const noexcept override { return mSize; }
    XOBImageLoadError Read(std::uint64_t offset, unsigned char* buffer,
                           std::size_t length) override {
        if (offset > mSize || length > mSize - offset) return XOBImageLoadError::kCorrupt;
        if (length > 0) std::memcpy(buffer, mData + offset, length);
        return XOBImageLoadError::kNone;
    }
    const unsigned char* Bytes() const noexcept override { return mData; }

private:
    const unsigned char* mData;
    std::size_t mSize;
};

#endif
