#ifndef XOB_JPEG_LIBRARY_H
#define XOB_JPEG_LIBRARY_H

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include "XOBImageDecoder.h"

// libjpeg's handlers for one decode, so that it prints nothing and never
// exits: an error longjmps to mJump with its kind and libjpeg's own message
// kept here, a warning is counted (the ones that tell of missing data) and
// otherwise dropped, and the progress monitor refuses a file of more scans
// than `maxScans`, or scans that together cover more blocks than the image
// holds `maxScanPasses` times over. Plain data without destructors, since a longjmp crosses
// the frames that hold it; the caller's setjmp frame owns it, and after the
// longjmp calls jpeg_destroy_decompress, which frees all libjpeg allocated.
struct XOBJpegHandlers {
    jpeg_error_mgr mErrors;  // first: libjpeg's err pointer is the whole struct's
    jpeg_progress_mgr mProgress;
    std::jmp_buf mJump;
    int mMaxScans;
    int mMaxScanPasses;
    std::uint64_t mScanBlockLimit;  // blocks the scans may cover, all together
    std::uint64_t mScanBlocks;      // blocks the scans so far cover
    int mLastScan;                  // the scan mScanBlocks counts up to
    int mEndOfDataWarnings;         // JWRN_JPEG_EOF: the data ended, libjpeg made up an EOI
    int mShortSegmentWarnings;      // JWRN_HIT_MARKER: a scan's data ended before its last block
    XOBImageLoadError mError;       // of the error that longjmped
    char mMessage[JMSG_LENGTH_MAX];
};

// Points `info`'s error manager at `handlers`, which must outlive every
// libjpeg call on `info`. Call before jpeg_create_decompress, and
// setjmp(handlers.mJump) before that.
void XOBInstallJpegErrorHandlers(jpeg_decompress_struct& info, XOBJpegHandlers& handlers) noexcept;

// Points `info`'s progress monitor at `handlers`, refusing more than
// `maxScans` scans, or scans covering more blocks than the image holds
// `maxScanPasses` times over (and more than `blocksAlwaysAllowed`); after
// jpeg_read_header, since the image's blocks are counted here, and after
// jpeg_create_decompress, which clears the monitor.
void XOBInstallJpegScanLimit(jpeg_decompress_struct& info, XOBJpegHandlers& handlers, int maxScans,
                             int maxScanPasses, std::uint64_t blocksAlwaysAllowed) noexcept;

#endif
