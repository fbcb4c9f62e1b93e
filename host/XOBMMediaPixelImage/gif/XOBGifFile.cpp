#include "XOBGifFile.h"

#include <algorithm>
#include <cstring>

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

bool XOBGifFile::SkipExtension(int& code, const unsigned char*& firstBlock) noexcept {
    constexpr unsigned char kExtensionIntroducer = 0x21;
    if (mSize - mOffset < 3 || mData[mOffset] != kExtensionIntroducer) return false;
    std::size_t at = mOffset + 2;  // the first sub-block's length
    const unsigned char* first = mData[at] > 0 ? mData + at : nullptr;
    while (at < mSize && mData[at] > 0) at += 1 + std::size_t{mData[at]};
    if (at >= mSize) return false;
    code = mData[mOffset + 1];
    firstBlock = first;
    mOffset = at + 1;
    return true;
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
