#ifndef XOB_IMAGE_LOAD_ERROR_H
#define XOB_IMAGE_LOAD_ERROR_H

/// Why a load gave no image: what every decoder returns and what
/// XOBPixelImage::GetLastLoadError reports.
enum class XOBImageLoadError {
    kNone,             // the last load succeeded
    kInvalidArgument,  // an XOBReadOnlyState or flag value that is not defined
    kNotFound,         // no file at the path
    kUnreadable,       // the file exists but cannot be read (a folder, no permission, I/O error)
    kUnknownFormat,    // no format the library reads, by its first bytes
    kCorrupt,          // a recognised format whose data is broken or truncated
    kUnsupported,      // a legal variant of a recognised format that we do not decode
    kOverLimits,       // larger than the decode limits allow
    kOutOfMemory,      // the pixel buffer could not be allocated
};

#endif
