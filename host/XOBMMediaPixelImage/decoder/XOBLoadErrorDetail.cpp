#include "XOBLoadErrorDetail.h"

#include <cstdarg>
#include <cstdio>

#include "XOBImageDecoder.h"

namespace {

// Fixed, so that recording a detail never allocates; longer details are cut.
constexpr int kDetailBytes = 256;
thread_local char tDetail[kDetailBytes] = "";

}  // namespace

XOBImageLoadError XOBFailLoad(XOBImageLoadError error, const char* detailFormat, ...) noexcept {
    va_list arguments;
    va_start(arguments, detailFormat);
    // The analyzer does not see va_start initialise the list.
    // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized)
    if (std::vsnprintf(tDetail, sizeof tDetail, detailFormat, arguments) < 0) tDetail[0] = '\0';
    va_end(arguments);
    return error;
}

const char* XOBLoadErrorDetail() noexcept { return tDetail; }

void XOBClearLoadErrorDetail() noexcept { tDetail[0] = '\0'; }
