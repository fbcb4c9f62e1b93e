#ifndef XOB_PIXEL_IMAGE_H
#define XOB_PIXEL_IMAGE_H

#include <cstddef>

#include "XOBBaseUnknown.h"
#include "XOBImageLimits.h"
#include "XOBImageLoadError.h"
#include "XOBMMediaPixelImageExport.h"
#include "XOBString.h"

struct XOBDecodedPixels;

/// Whether a loaded image's pixels may be changed by its holders. The fixed
/// underlying type lets a caller pass any int, which the loaders refuse unless
/// it is one of these.
enum XOBReadOnlyState : int {
    XOB_PIXELS_WRITABLE = 0,
    XOB_PIXELS_READ_ONLY = 1,
};

/// Load options of CreateFromFile; 0 is the only one defined: decode as stored.
enum XOBPixelImageLoadFlags {
    XOB_LOAD_DEFAULT = 0,
};

/// An RGBA image, 8 bits a channel, straight alpha, rows top-down. Reference
/// counted: the creator owns the first reference and gives it up with Release.
class XOB_MMEDIA_PIXEL_IMAGE_EXPORT XOBPixelImage : public XOBBaseUnknown {
public:
    /// A blank, fully transparent, writable image. Sides below 1 give an empty
    /// 0 x 0 image.
    XOBPixelImage(int width, int height);

    /// Reads the PNG, BMP, JPEG, GIF, WebP or ICO/CUR file at `path` (the
    /// format is told by its first bytes, never by the extension; an SVG file
    /// is refused as kUnsupported; the README's format table lists every
    /// variant read and refused) and gives a new read-only or writable
    /// image with one reference for the caller, or null; then GetLastLoadError()
    /// tells why. Only a regular file, or a link to one, is read, the one that
    /// was checked, and nothing blocks: a FIFO, socket, device or folder is
    /// refused without a read, as is a file larger than mMaxFileBytes; one whose
    /// first bytes are no format's, or hold a PNG header that breaks the format
    /// or the limits, is refused before the rest is read. A file of size 0 is
    /// refused as empty, which keeps out the system's made-up files (/proc), of
    /// size 0 whatever they hold.
    static XOBPixelImage* CreateFromFile(const XOBString& path, XOBReadOnlyState state, int flags);

    /// Decodes an image held in memory, as CreateFromFile does with a file.
    static XOBPixelImage* CreateFromMemory(const unsigned char* data, std::size_t size,
                                           XOBReadOnlyState state, int flags);

    /// The reason of this thread's last failed load; kNone after a success.
    static XOBImageLoadError GetLastLoadError() noexcept;
    /// The detail of this thread's last failed load, in a user's words ("CRC
    /// mismatch in IHDR", "permission denied"); "" after a success. Never null;
    /// valid until this thread's next load.
    static const char* GetLastLoadErrorDetail() noexcept;
    /// Records `error` and `detail` as this thread's last load, for loaders
    /// built on the factory whose call gives no image without reaching it (a
    /// lookup that finds nothing to load), so that GetLastLoadError and its
    /// detail describe that call. kNone records a success, whose detail is "";
    /// a null or empty detail records the error's description. A long detail
    /// may be cut short. Nothing is written to the debug trace.
    static void SetLastLoadError(XOBImageLoadError error, const char* detail) noexcept;
    /// The error in a user's words ("corrupt or truncated"); never null, a static string.
    static const char* DescribeLoadError(XOBImageLoadError error) noexcept;

    /// The limits used by every later load in the process.
    static void SetLimits(const XOBImageLimits& limits) noexcept;
    static XOBImageLimits GetLimits() noexcept;

    void GetSize(int& width, int& height) const noexcept;
    int GetBytesPerRow() const noexcept { return mWidth * 4; }
    const unsigned char* GetPixels() const noexcept { return mPixels; }
    /// Null for a read-only image.
    unsigned char* GetWritablePixels() noexcept { return mReadOnly ? nullptr : mPixels; }
    bool IsReadOnly() const noexcept { return mReadOnly; }

    /// Physical size from the resolution the file stored, 96 dots per inch when
    /// it stored none or nonsense.
    float GetWidthInMillimeters() const noexcept;
    float GetHeightInMillimeters() const noexcept;
    /// "PNG", "BMP", "JPEG", "GIF", "WebP", "ICO" (cursors too), or "" for an
    /// image made in memory.
    const char* GetFormatName() const noexcept { return mFormatName; }
    /// The file's format and its variant, in a few words, as its headers tell
    /// them: "PNG, 16-bit RGBA, interlaced", "JPEG, progressive, YCbCr 4:2:0,
    /// orientation 6", "GIF89a, animated"; the name alone for a format that
    /// tells no more, "" for an image made in memory. Never null; lives as
    /// long as the image.
    const char* GetFormatDescription() const noexcept;

    /// The longest description, its terminating zero counted; a longer one is cut.
    static constexpr std::size_t kMaxFormatDescriptionBytes = 64;

protected:
    ~XOBPixelImage() override;

private:
    /// The decoders' builder makes its image through XOBAdoptDecodedPixels,
    /// declared for the library alone (XOBDecodedPixels.h).
    XOB_MMEDIA_PIXEL_IMAGE_HIDDEN explicit XOBPixelImage(const XOBDecodedPixels& pixels) noexcept;
    friend XOBPixelImage* XOBAdoptDecodedPixels(const XOBDecodedPixels& pixels);

    int mWidth = 0;
    int mHeight = 0;
    unsigned char* mPixels = nullptr;
    float mPixelsPerMillimeterX = 0;  // 0: not stored
    float mPixelsPerMillimeterY = 0;
    const char* mFormatName = "";
    char mFormatDescription[kMaxFormatDescriptionBytes] = "";
    bool mReadOnly = false;
};

#endif
