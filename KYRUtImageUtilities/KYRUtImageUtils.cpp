#include "KYRUtImageUtils.h"

#include <cstring>

#include "KYRUtImageCache.h"
#include "KYRUtImageReference.h"
#include "KYRUtLoadOutcome.h"
#include "KYRUtLookupName.h"
#include "KYRUtPathServices.h"
#include "KYRUtPathText.h"
#include "XOBPath.h"
#include "XOBPixelImage.h"

namespace {

// The statics below are built in this order when the library loads and
// destroyed in reverse when it unloads, so the cache outlives them all. The
// cache must be a static: unloading the library destroys it, which releases
// its images. Only running out of memory while the library loads could make
// building it throw.
KYRUtImageCache gImageCache;  // NOLINT(cert-err58-cpp): see above

char gJoinBuffer[XOB_MAX_PATH];        // folder joins while the statics are built
char gStoredPathBuffer[XOB_MAX_PATH];  // StoreImage by name: the resolved file

XOBUnicodeString JoinIconsFolder(const char* size) {
    XOBMakePath("icons", size, gJoinBuffer);
    return XOBUnicodeString(gJoinBuffer);
}

}  // namespace

// The public header promises these folder and extension names as static
// members, so they are built when the library loads; only running out of
// memory there could throw.
// NOLINTBEGIN(cert-err58-cpp): see above
const XOBUnicodeString KYRUtImageUtils::mIconsFolder("icons");
const XOBUnicodeString KYRUtImageUtils::mLargeIconsFolder(JoinIconsFolder("large"));
const XOBUnicodeString KYRUtImageUtils::mNormalIconsFolder(JoinIconsFolder("normal"));
const XOBUnicodeString KYRUtImageUtils::mSmallIconsFolder(JoinIconsFolder("small"));
const XOBUnicodeString KYRUtImageUtils::mPngExt(".png");
const XOBUnicodeString KYRUtImageUtils::mBmpExt(".bmp");
// NOLINTEND(cert-err58-cpp)
std::uint32_t KYRUtImageUtils::mImageCounter = 0;

KYRUtImageCache& TheImageCache() { return gImageCache; }

KYRUtImageUtils::KYRUtImageUtils() = default;
KYRUtImageUtils::~KYRUtImageUtils() = default;
KYRUtImageUtils& KYRUtImageUtils::operator=(const KYRUtImageUtils&) { return *this; }

XOBPixelImage* KYRUtImageUtils::GetImage(const XOBUnicodeString& name) {
    if (XOBPixelImage* image = gImageCache.Lookup(name)) return KYRUtGiveCachedImage(image);
    // No name with a NUL byte is ever cached (KYRUtImageCache::Insert), so a
    // hit needs no look for one.
    const std::string_view text = KYRUtTextOf(name);
    const KYRUtImageRequest request{"GetImage", text, std::nullopt};
    if (KYRUtHoldsNul(text)) {
        return KYRUtRefuseImage(request, XOBImageLoadError::kInvalidArgument, kKYRUtNameHoldsNul);
    }
    const KYRUtPathText detail({"no image is cached under \"", text, "\""});
    return KYRUtRefuseImage(request, XOBImageLoadError::kNotFound, detail.Chars());
}

XOBUnicodeString KYRUtImageUtils::StoreImage(XOBPixelImage* image) {
    XOBUnicodeString name;
    if (!image) return name;
    // A name cached already would give back another image: skip to the next
    // free one (a deliberate departure, README). The cache cannot hold all
    // 2^32 names, so this ends.
    do {
        const std::uint32_t number = mImageCounter++;
        if (!name.BuildFromNum(number, "%u")) return name;
    } while (!gImageCache.Insert(image, name));
    return name;
}

void KYRUtImageUtils::StoreImage(const XOBUnicodeString& name) {
    const std::string_view text = KYRUtTextOf(name);
    const KYRUtImageRequest request{"StoreImage", text, std::nullopt};
    if (KYRUtHoldsNul(text)) {
        KYRUtRefuseImage(request, XOBImageLoadError::kInvalidArgument, kKYRUtNameHoldsNul);
        return;
    }
    // Cleared and checked, so a name that does not resolve never loads the
    // file an earlier call resolved (a deliberate departure, README).
    gStoredPathBuffer[0] = '\0';
    if (XOBGetFilePathFromOfficialVariable(name, KYRUtPathServices::kGraphicPathVariable,
                                           gStoredPathBuffer) != S_OK ||
        gStoredPathBuffer[0] == '\0') {
        KYRUtRefuseUnresolved(request, "", text);
        return;
    }
    if (gImageCache.Contains(name)) {
        // Nothing to load: a success.
        XOBPixelImage::SetLastLoadError(XOBImageLoadError::kNone, "");
        return;
    }
    // The loader's reference goes when this returns or throws: the cache's
    // own, if it stored the image, is then the only one.
    const KYRUtImageReference image(XOBPixelImage::CreateFromFile(
        XOBString(gStoredPathBuffer), XOB_PIXELS_READ_ONLY, XOB_LOAD_DEFAULT));
    gImageCache.Insert(image.get(), name);
}

void KYRUtImageUtils::StoreImage(XOBPixelImage* image, const XOBUnicodeString& name) {
    gImageCache.Insert(image, name);
}

XOBUnicodeString KYRUtImageUtils::ReplaceImage(XOBPixelImage* image, const XOBUnicodeString& name) {
    gImageCache.Remove(name);
    return StoreImage(image);
}

void KYRUtImageUtils::ClearImageCache() { gImageCache.Clear(); }

void KYRUtImageUtils::GetImageDimensions(XOBPixelImage* image, int& width, int& height,
                                         float& widthInMillimeters, float& heightInMillimeters) {
    if (!image) return;
    image->GetSize(width, height);
    widthInMillimeters = image->GetWidthInMillimeters();
    heightInMillimeters = image->GetHeightInMillimeters();
}

const char* KYRUtImageUtils::GetVersion() { return KYRUT_IMAGE_UTILITIES_VERSION; }

extern "C" int VORNAX_PLX2_INTERNAL_KYRUtImageUtilities() { return 1; }
