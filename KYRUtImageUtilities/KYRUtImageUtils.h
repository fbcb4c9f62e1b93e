#ifndef KYRUT_IMAGE_UTILS_H
#define KYRUT_IMAGE_UTILS_H

#include <cstdint>

#include "KYRUtImageUtilitiesExport.h"
#include "XOBListValXOBUnicodeString.h"
#include "XOBResult.h"
#include "XOBUnicodeString.h"

class XOBPixelImage;

/// Finds image files along the application's graphic search path (the folders
/// of the environment variable "XOBGraphicPath"), loads them and shares them
/// through one process-wide cache of images by name.
///
/// Ownership: an image returned by GetImage carries one reference that belongs
/// to the caller, who gives it up with Release (or hands it to an
/// XOBPixelImageRef, which releases it once). An image passed in stays the
/// caller's, who holds a reference for the length of the call; when the cache
/// keeps it, the cache takes a reference of its own. Null means "no image".
/// Failures are reported by a null image, an empty name or E_FAIL (negative:
/// XOB_FAILED holds); nothing is shown or logged (unless the environment
/// variable XOB_DEBUG names "lookup": then every probe and failed load goes to
/// stderr), and exceptions of the host pass through unchanged.
/// When the loading GetImage gives null after trying a file,
/// XOBPixelImage::GetLastLoadError() (and GetLastLoadErrorDetail()) tell why
/// that load failed; when no file was tried at all (the folder lies under no
/// graphic search folder, or a search-mode name holds ";"), they still describe
/// this thread's previous load.
///
/// Not thread-safe: the cache and the lookup buffers are process-wide, so enter
/// the library from one thread at a time.
class KYRUT_IMAGE_UTILITIES_EXPORT KYRUtImageUtils {
public:
    KYRUtImageUtils();
    ~KYRUtImageUtils();
    KYRUtImageUtils& operator=(const KYRUtImageUtils& other);

    /// The cached image stored under `name`, with a new reference; never loads.
    static XOBPixelImage* GetImage(const XOBUnicodeString& name);

    /// Search mode: looks for `name` (plus ".png" when `addPngExt`) in `folder`
    /// under each folder of "XOBGraphicPath", and shares the image through the
    /// cache under the full path it was found at. Direct mode (`directPath`):
    /// loads `name` (plus ".png") as a path, bypassing search and cache.
    /// Null when nothing could be loaded. In search mode a name or folder that
    /// holds a ";" (which would split the search list) finds nothing: null, and
    /// no load is tried.
    static XOBPixelImage* GetImage(const XOBUnicodeString& name, const XOBUnicodeString& folder,
                                   bool addPngExt, bool directPath);

    /// The path that search mode loads when the search finds nothing:
    /// `folderPath`, where the folder lies along "XOBGraphicPath" (as
    /// XOBGetFilePathFromOfficialVariable gives it), then "/" and `fileName`
    /// (the name, with ".png" when asked for) as they are. Empty, and nothing
    /// is loaded, when `folderPath` is empty (the folder lies nowhere) or the
    /// path would not fit a path buffer (XOB_MAX_PATH bytes with its NUL).
    static XOBUnicodeString GetFallbackPath(const XOBUnicodeString& folderPath,
                                            const XOBUnicodeString& fileName);

    /// Finds `name` with each of `extensions` (with or without their leading
    /// "."), in each of `folders` (an empty entry: no folder), under each
    /// graphic search folder, trying extensions first, then folders, then
    /// search folders. S_OK with `relativePath` = folder/name.ext, or E_FAIL
    /// with `relativePath` empty.
    static long FindImage(const XOBUnicodeString& name, const XOBListValXOBUnicodeString& folders,
                          const XOBListValXOBUnicodeString& extensions,
                          XOBUnicodeString& relativePath);

    /// Finds the complete file `name` in each of `folders`, each resolved to the
    /// one location it has along "XOBGraphicPath". S_OK with `relativePath` =
    /// folder/name, or E_FAIL with `relativePath` empty.
    static long FindImage(const XOBUnicodeString& name, const XOBListValXOBUnicodeString& folders,
                          XOBUnicodeString& relativePath);

    /// Caches `image` under a newly generated decimal name and gives the name;
    /// "" for a null image.
    static XOBUnicodeString StoreImage(XOBPixelImage* image);

    /// Loads the file that `name` resolves to along "XOBGraphicPath" and caches
    /// it under `name`, unless `name` is cached already or nothing loads.
    static void StoreImage(const XOBUnicodeString& name);

    /// Caches `image` under `name`, unless `name` is cached already or the
    /// image is null.
    static void StoreImage(XOBPixelImage* image, const XOBUnicodeString& name);

    /// Drops the entry under `name` and caches `image` under a newly generated
    /// name, which it gives ("" for a null image).
    static XOBUnicodeString ReplaceImage(XOBPixelImage* image, const XOBUnicodeString& name);

    /// Releases every cached image and empties the cache. Generated names keep
    /// counting on.
    static void ClearImageCache();

    /// Size in pixels and physical size in millimetres; with a null image the
    /// outputs are left as they are.
    static void GetImageDimensions(XOBPixelImage* image, int& width, int& height,
                                   float& widthInMillimeters, float& heightInMillimeters);

    /// The version of the library that is running, "MAJOR.MINOR.PATCH", which
    /// may be later than the one a program was built against. Never null.
    static const char* GetVersion();

    static const XOBUnicodeString mIconsFolder;        // "icons"
    static const XOBUnicodeString mLargeIconsFolder;   // "icons/large"
    static const XOBUnicodeString mNormalIconsFolder;  // "icons/normal"
    static const XOBUnicodeString mSmallIconsFolder;   // "icons/small"
    static const XOBUnicodeString mPngExt;             // ".png"
    static const XOBUnicodeString mBmpExt;             // ".bmp"

private:
    static std::uint32_t mImageCounter;  // the number of the next generated name
};

/// Tells a host that this library is present; always 1.
extern "C" KYRUT_IMAGE_UTILITIES_EXPORT int VORNAX_PLX2_INTERNAL_KYRUtImageUtilities();

#endif
