#include "KYRUtImageCache.h"

#include "KYRUtLookupName.h"
#include "XOBPixelImage.h"

KYRUtImageCache::~KYRUtImageCache() { Clear(); }

namespace {

// A name given by its characters alone, with no string made for it, ordered
// against the cached names as they order themselves: bytes first, then length.
struct NameView {
    std::string_view mText;
};
bool operator<(const NameView& a, const XOBUnicodeString& b) { return a.mText < KYRUtTextOf(b); }
bool operator<(const XOBUnicodeString& a, const NameView& b) { return KYRUtTextOf(a) < b.mText; }

// No iterator: a hit costs the descent and the reference alone.
template <class Name>
XOBPixelImage* LookUpIn(KYRUtImageCache& cache, const Name& name) {
    const KYRUtImagePtr* value = cache.FindValue(name);
    if (!value) return nullptr;
    value->AddRefImage();
    return *value;
}

}  // namespace

XOBPixelImage* KYRUtImageCache::Lookup(const XOBUnicodeString& name) {
    return LookUpIn(*this, name);
}

XOBPixelImage* KYRUtImageCache::Lookup(std::string_view name) {
    return LookUpIn(*this, NameView{name});
}

bool KYRUtImageCache::Insert(XOBPixelImage* image, const XOBUnicodeString& name) {
    // A name with a NUL byte is never stored: the loading entry points refuse
    // such a name, so nothing could find it (a deliberate departure, README).
    if (!image || KYRUtHoldsNul(name) || Contains(name)) return false;
    // The entry first: if making it throws, no reference has been taken.
    KYRUtImagePtr& value = (*this)[name];
    image->AddRef();
    value = KYRUtImagePtr(image);
    return true;
}

bool KYRUtImageCache::Remove(const XOBUnicodeString& name) {
    Iterator found = Find(name);
    if (found == End()) return false;
    found->mValue.ReleaseImage();
    Erase(found);
    return true;
}

void KYRUtImageCache::Clear() {
    for (Iterator entry = Begin(); entry != End(); ++entry) {
        entry->mValue.ReleaseImage();
    }
    KYRUtTreeMap::Clear();
}
