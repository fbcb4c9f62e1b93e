/*
 * Adapts libjpeg's error and progress callbacks to one decode. The installers point the
 * decompressor at the caller's handlers struct, and the callbacks find their way back to it
 * through the err pointer. Fatal errors and broken scan limits both end the same way: kind and
 * message are stored in the struct, then a longjmp returns to the caller's setjmp. Error handlers
 * must therefore be installed before the scan limit can work.
 */
#include "XOBJpegLibrary.h"

#include <cstdio>

namespace {

// The cast holds only while mErrors is the first member of XOBJpegHandlers and err points at it.
XOBJpegHandlers& HandlersOf(j_common_ptr info) {
    return *reinterpret_cast<XOBJpegHandlers*>(info->err);
}

// The load error that a libjpeg error stands for: memory, a process or
// precision this build of libjpeg leaves out, or else a broken file.
XOBImageLoadError KindOf(int messageCode) {
    switch (messageCode) {
        case JERR_OUT_OF_MEMORY:
            return XOBImageLoadError::kOutOfMemory;
        case JERR_NO_BACKING_STORE:
            return XOBImageLoadError::kOverLimits;
        case JERR_BAD_PRECISION:
        case JERR_SOF_UNSUPPORTED:
        case JERR_NOT_COMPILED:
        case JERR_ARITH_NOTIMPL:
        case JERR_IMAGE_TOO_BIG:
            return XOBImageLoadError::kUnsupported;
        default:
            return XOBImageLoadError::kCorrupt;
    }
}

// libjpeg requires that error_exit does not return. Kind and message are stored before the jump,
// since that is where the setjmp side finds them.
[[noreturn]] void ExitWithError(j_common_ptr info) {
    XOBJpegHandlers& handlers = HandlersOf(info);
    handlers.mError = KindOf(info->err->msg_code);
    if (info->err->msg_code == JERR_NO_BACKING_STORE) {
        // libjpeg found its whole-image buffers larger than the cap it was given.
        std::snprintf(handlers.mMessage, sizeof handlers.mMessage,
                      "libjpeg's buffers need more than the %ld bytes of working memory the "
                      "limits leave",
                      info->mem->max_memory_to_use);
    } else {
        (*info->err->format_message)(info, handlers.mMessage);
    }
    std::longjmp(handlers.mJump, 1);
}

// Level -1 is a warning, others are trace messages; neither is printed.
void CountWarning(j_common_ptr info, int level) {
    if (level != -1) return;
    XOBJpegHandlers& handlers = HandlersOf(info);
    // This function replaces the library's emit_message, which would have kept this count.
    ++info->err->num_warnings;
    if (info->err->msg_code == JWRN_JPEG_EOF) ++handlers.mEndOfDataWarnings;
    if (info->err->msg_code == JWRN_HIT_MARKER) ++handlers.mShortSegmentWarnings;
}

void OutputNothing(j_common_ptr) {}

[[noreturn]] void RefuseScans(XOBJpegHandlers& handlers) {
    handlers.mError = XOBImageLoadError::kOverLimits;
    // CheckScans tests both limits in one condition, so the cause is told apart again here; when
    // both are exceeded, the message names the blocks.
    if (handlers.mScanBlocks > handlers.mScanBlockLimit) {
        std::snprintf(handlers.mMessage, sizeof handlers.mMessage,
                      "scans that cover the image more than %d times over, the most a JPEG "
                      "file may take",
                      handlers.mMaxScanPasses);
    } else {
        std::snprintf(handlers.mMessage, sizeof handlers.mMessage,
                      "more than %d scans, the most a JPEG file may take", handlers.mMaxScans);
    }
    std::longjmp(handlers.mJump, 1);
}

// libjpeg calls this before each row of blocks it reads and before each
// marker, so every scan is seen before its blocks are decoded.
void CheckScans(j_common_ptr common) {
    if (common->is_decompressor == 0) return;
    const auto* info = reinterpret_cast<j_decompress_ptr>(common);
    XOBJpegHandlers& handlers = HandlersOf(common);
    // The monitor runs many times within a scan; this lets the scan's blocks be added just once.
    if (info->input_scan_number == handlers.mLastScan) return;
    handlers.mLastScan = info->input_scan_number;
    for (int i = 0; i < info->comps_in_scan; ++i) {
        const jpeg_component_info* component = info->cur_comp_info[i];
        // Widened before multiplying, as the product of two 32-bit sizes may not fit in 32 bits. A
        // scan of one component adds that component's blocks alone, so a progressive file is
        // charged for what its scans cover.
        handlers.mScanBlocks +=
            std::uint64_t{component->width_in_blocks} * component->height_in_blocks;
    }
    if (info->input_scan_number > handlers.mMaxScans ||
        handlers.mScanBlocks > handlers.mScanBlockLimit) {
        RefuseScans(handlers);
    }
}

}  // namespace

void XOBInstallJpegErrorHandlers(jpeg_decompress_struct& info, XOBJpegHandlers& handlers) noexcept {
    // jpeg_std_error fills in the whole default set, so the replacements must come after it. Its
    // format_message stays in place, and ExitWithError relies on it.
    info.err = jpeg_std_error(&handlers.mErrors);
    handlers.mErrors.error_exit = ExitWithError;
    handlers.mErrors.emit_message = CountWarning;
    handlers.mErrors.output_message = OutputNothing;
    // The struct has no initialisers, so these fields hold nothing meaningful until set here.
    handlers.mEndOfDataWarnings = 0;
    handlers.mShortSegmentWarnings = 0;
    handlers.mError = XOBImageLoadError::kNone;
    handlers.mMessage[0] = '\0';
}

void XOBInstallJpegScanLimit(jpeg_decompress_struct& info, XOBJpegHandlers& handlers, int maxScans,
                             int maxScanPasses, std::uint64_t blocksAlwaysAllowed) noexcept {
    // Blocks of all components together: with 80x60 for the first and 40x30 for two others, 4800 +
    // 1200 + 1200 = 7200.
    std::uint64_t imageBlocks = 0;
    for (int c = 0; c < info.num_components; ++c) {
        imageBlocks +=
            std::uint64_t{info.comp_info[c].width_in_blocks} * info.comp_info[c].height_in_blocks;
    }
    const std::uint64_t passes = imageBlocks * static_cast<unsigned>(maxScanPasses);
    handlers.mProgress.progress_monitor = CheckScans;
    handlers.mMaxScans = maxScans;
    handlers.mMaxScanPasses = maxScanPasses;
    // The larger bound wins: 7200 blocks and 10 passes allow 72000, unless blocksAlwaysAllowed is
    // higher, which spares small images a tight limit.
    handlers.mScanBlockLimit = passes > blocksAlwaysAllowed ? passes : blocksAlwaysAllowed;
    handlers.mScanBlocks = 0;
    // libjpeg numbers scans from 1, so 0 stands for none counted yet.
    handlers.mLastScan = 0;
    info.progress = &handlers.mProgress;
}
