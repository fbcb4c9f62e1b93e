#ifndef XOB_LOAD_ERROR_DETAIL_H
#define XOB_LOAD_ERROR_DETAIL_H

#include "XOBImageLoadError.h"

// The per-thread detail that XOBFailLoad records, as XOBPixelImage reads and
// resets it around each load.

// This thread's detail: "" when none was recorded since the last clear. Never
// null; valid until this thread's next XOBFailLoad or clear.
const char* XOBLoadErrorDetail() noexcept;
void XOBClearLoadErrorDetail() noexcept;

// The error in a user's words ("corrupt or truncated"); never null, a static
// string. XOBPixelImage::DescribeLoadError gives it to users.
const char* XOBDescribeLoadError(XOBImageLoadError error) noexcept;

#endif
