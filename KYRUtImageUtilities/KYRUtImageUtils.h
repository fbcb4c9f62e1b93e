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
/// variable XOB_DEBUG names "lookup": then every probe, failed load and
/// refused call goes to stderr), and exceptions of the host pass through
/// unchanged.
///
/// After either GetImage, and StoreImage by name,
/// XOBPixelImage::GetLastLoadError() and GetLastLoadErrorDetail() tell about
/// that call on this thread: kNone and "" when it gave (or stored) an image,
/// else why not. A load that was tried leaves the loader's reason ("is a
/// directory", "CRC mismatch in IHDR"); a call that tried no file leaves one of
/// these (the paths and names are those of the call):
///   kNotFound         "XOBGraphicPath is not set"
///                     "XOBGraphicPath lists no folder" (empty, or ";" alone)
///                     "icons/large/open.png is under no graphic search folder"
///                     "the full path is longer than 259 bytes: icons/large/open.png"
///                     "no image is cached under \"x\""  (GetImage by name)
///   kInvalidArgument  "the name holds a NUL byte", "the folder holds a NUL byte"
///                     "the name holds \";\"", "the folder holds \";\""  (search mode)
///
/// Names, folders and extensions are texts without NUL bytes: one that holds a
/// NUL byte names nothing, since the host's paths end at the first one. No
/// entry point finds, loads or caches anything for it, and a list entry that
/// holds one is passed over.
///
/// Not thread-safe: the cache and the lookup buffers are process-wide, so enter
/// the library from one thread at a time.
class KYRUT_IMAGE_UTILITIES_EXPORT KYRUtImageUtils {
public:
    KYRUtImageUtils();
    ~KYRUtImageUtils();
    KYRUtImageUtils& operator=(const KYRUtImageUtils& other);

    /// The cached image stored under `name`, with a new reference; never loads.
    /// Null when nothing is cached under `name`.
    static XOBPixelImage* GetImage(const XOBUnicodeString& name);

    /// Search mode: looks for `name` (plus ".png" when `addPngExt`) in `folder`
    /// under each folder of "XOBGraphicPath", and shares the image through the
    /// cache under the full path it was found at. Direct mode (`directPath`):
    /// loads `name` (plus ".png") as a path, bypassing search and cache.
    /// Null when nothing could be loaded. In search mode a name or folder that
    /// holds a ";" (which would split the search list) finds nothing: null, and
    /// no load is tried; so does a NUL byte in the name, in either mode, and in
    /// the folder in search mode (the folder is not read in direct mode).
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
    /// with `relativePath` empty. A name with a NUL byte finds nothing; a folder
    /// or extension with one is passed over.
    static long FindImage(const XOBUnicodeString& name, const XOBListValXOBUnicodeString& folders,
                          const XOBListValXOBUnicodeString& extensions,
                          XOBUnicodeString& relativePath);

    /// Finds the complete file `name` in each of `folders`, each resolved to the
    /// one location it has along "XOBGraphicPath". S_OK with `relativePath` =
    /// folder/name, or E_FAIL with `relativePath` empty. A name with a NUL byte,
    /// or of separators alone (which would name the folder itself), finds
    /// nothing; a folder with a NUL byte is passed over.
    static long FindImage(const XOBUnicodeString& name, const XOBListValXOBUnicodeString& folders,
                          XOBUnicodeString& relativePath);

    /// Caches `image` under a newly generated decimal name and gives the name;
    /// "" for a null image.
    static XOBUnicodeString StoreImage(XOBPixelImage* image);

    /// Loads the file that `name` resolves to along "XOBGraphicPath" and caches
    /// it under `name`, unless `name` is cached already or nothing loads.
    static void StoreImage(const XOBUnicodeString& name);

    /// Caches `image` under `name`, unless `name` is cached already, holds a
    /// NUL byte (GetImage would never find it) or the image is null.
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
