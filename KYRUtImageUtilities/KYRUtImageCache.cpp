#include "KYRUtImageCache.h"

#include "XOBPixelImage.h"

KYRUtImageCache::~KYRUtImageCache() { Clear(); }

namespace {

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

XOBPixelImage* KYRUtImageCache::Lookup(const char* name) { return LookUpIn(*this, name); }

bool KYRUtImageCache::Insert(XOBPixelImage* image, const XOBUnicodeString& name) {
    if (!image || Contains(name)) return false;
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
