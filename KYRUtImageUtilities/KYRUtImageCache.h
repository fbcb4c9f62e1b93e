#ifndef KYRUT_IMAGE_CACHE_H
#define KYRUT_IMAGE_CACHE_H

#include <string_view>

#include "KYRUtImagePtr.h"
#include "KYRUtTree.h"
#include "XOBUnicodeString.h"

class XOBPixelImage;

// The process-wide cache of images by name. Each entry owns exactly one
// reference to its (never null) image; the same image may lie under several
// names, each entry with its own reference. The map underneath never counts
// references: this class alone does.
class KYRUtImageCache : public KYRUtTreeMap<XOBUnicodeString, KYRUtImagePtr> {
public:
    KYRUtImageCache() = default;
    ~KYRUtImageCache() override;  // releases every cached image once

    // The image stored under `name` with a new reference for the caller, or
    // null; by its characters, `name` needs no string made for it.
    XOBPixelImage* Lookup(const XOBUnicodeString& name);
    XOBPixelImage* Lookup(std::string_view name);

    bool Contains(const XOBUnicodeString& name) { return FindValue(name) != nullptr; }

    // Stores `image` under `name` with a reference of the cache's own. A null
    // image, a name already stored or one that holds a NUL byte changes
    // nothing; gives whether it stored.
    bool Insert(XOBPixelImage* image, const XOBUnicodeString& name);

    // Releases and drops the entry under `name`; gives whether there was one.
    bool Remove(const XOBUnicodeString& name);

    // Releases every image, in key order, before dropping any entry.
    void Clear();
};

// The one cache of the library, built before any other of its statics and
// destroyed after them.
KYRUtImageCache& TheImageCache();

#endif
