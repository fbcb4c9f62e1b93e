/*
 * Sums the sizes of the pieces first, so that the buffer is chosen once and a single pass then
 * copies them into it.
 */
#include "KYRUtPathText.h"

#include <cstring>

KYRUtPathText::KYRUtPathText(std::initializer_list<std::string_view> pieces) : mSize(0) {
    for (std::string_view piece : pieces) mSize += piece.size();
    char* text = mShort;
    // A text of exactly sizeof mShort bytes goes to the heap, since its NUL would not fit; mLong
    // keeps a terminator of its own.
    if (mSize >= sizeof mShort) {
        mLong.resize(mSize);
        text = mLong.data();
    }
    char* cursor = text;
    for (std::string_view piece : pieces) {
        if (piece.empty()) continue;
        std::memcpy(cursor, piece.data(), piece.size());
        cursor += piece.size();
    }
    if (text == mShort) mShort[mSize] = '\0';
    mText = text;
}
