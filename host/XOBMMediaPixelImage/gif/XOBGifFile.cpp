#include "XOBGifFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "XOBByteOrder.h"
#include "XOBGifRecords.h"

XOBGifFile::~XOBGifFile() {
    int ignored = D_GIF_SUCCEEDED;  // nothing is left to close when it fails
    if (mGif) DGifCloseFile(mGif, &ignored);
}

int XOBGifFile::Read(GifFileType* gif, GifByteType* buffer, int length) {
    auto& file = *static_cast<XOBGifFile*>(gif->UserData);
    const std::size_t wanted = length > 0 ? static_cast<std::size_t>(length) : 0;
    const std::size_t count = std::min(wanted, file.mSize - file.mOffset);
    if (count < wanted) file.mRanOut = true;
    if (count > 0) std::memcpy(buffer, file.mData + file.mOffset, count);
    file.mOffset += count;
    return static_cast<int>(count);
}

namespace {

constexpr std::size_t kRecordWordBytes = 8;

// The first eight bytes of an extension record from `at`, when the record is
// the introducer, the label, one block of one to four bytes and the
// terminator, as a comment or another short extension is: with `size` its
// bytes and `shape` the mask of its introducer, label, length and terminator.
struct ShortRecord {
    std::uint64_t word;
    std::uint64_t shape;
    std::size_t size;
};

bool ReadShortRecord(const unsigned char* data, std::size_t size, std::size_t at,
                     ShortRecord& record) noexcept {
    if (size - at < kRecordWordBytes) return false;
    record.word = XOBReadLittleEndian64(data + at);
    const std::size_t terminatorAt = 3 + ((record.word >> 16) & 0xff);
    if (terminatorAt >= kRecordWordBytes || ((record.word >> (8 * terminatorAt)) & 0xff) != 0) {
        return false;
    }
    record.shape = 0xffffff | std::uint64_t{0xff} << (8 * terminatorAt);
    record.size = terminatorAt + 1;
    return true;
}

}  // namespace

bool XOBGifFile::SkipExtensions(const unsigned char*& graphicControlBlock) noexcept {
    // Held in registers: the store to graphicControlBlock could alias members.
    const unsigned char* const data = mData;
    const std::size_t size = mSize;
    bool sawGraphicControl = false;
    std::size_t at = mOffset;
    while (size - at >= 3 && data[at] == kXOBGifExtensionIntroducer) {
        std::size_t last = at;  // the last record of those this step skips
        ShortRecord record;
        if (data[at + 2] == 0) {  // no blocks: the terminator comes first
            at += 3;
        } else if (ReadShortRecord(data, size, at, record)) {
            // The records of the same shape that follow (a thousand comments
            // alike) are stepped over by its constant size, which the
            // processor runs ahead of, rather than by a length that each
            // record's load must give first.
            const std::uint64_t same = record.word & record.shape;
            at += record.size;
            while (size - at >= kRecordWordBytes &&
                   (XOBReadLittleEndian64(data + at) & record.shape) == same) {
                last = at;
                at += record.size;
            }
        } else {
            const std::optional<std::size_t> next = XOBSkipGifSubBlocks(data, size, at + 2);
            if (!next) break;
            at = *next;
        }
        if (data[last + 1] == GRAPHICS_EXT_FUNC_CODE) {
            sawGraphicControl = true;
            graphicControlBlock = data[last + 2] > 0 ? data + last + 2 : nullptr;
        }
    }
    mOffset = at;
    return sawGraphicControl;
}

XOBImageLoadError XOBGifFile::Open() {
    mGif = DGifOpen(this, Read, &mOpenError);
    return mGif ? XOBImageLoadError::kNone
                : Fail("reading the logical screen and its colour table");
}

XOBImageLoadError XOBGifFile::Fail(const char* what) const {
    const char* state = mRanOut ? "file ends" : "data is broken";
    // giflib leaves no code for a file that ends at an image's LZW code size.
    const char* reason = GifErrorString(mGif ? mGif->Error : mOpenError);
    if (!reason) return XOBFailLoad(XOBImageLoadError::kCorrupt, "GIF %s while %s", state, what);
    return XOBFailLoad(XOBImageLoadError::kCorrupt, "GIF %s while %s (giflib: %s)", state, what,
                       reason);
}
