#ifndef XOB_WEBP_FIRST_FRAME_H
#define XOB_WEBP_FIRST_FRAME_H

#include <webp/decode.h>

#include <cstddef>

#include "XOBImageDecoder.h"

// Decodes an animated WebP file (VP8X with ANIM and ANMF chunks) as a browser
// shows it before it animates: frame 1 over a fully transparent canvas of the
// canvas size, at the frame's offset. The whole file is indexed by libwebp's
// demuxer, which checks every chunk and frame against the container, so a
// broken or truncated later frame is refused too. Frame 1 is decoded straight
// into the canvas's pixel buffer at its offset (a frame that covers the
// canvas fills it all), and the pixels around it are set to transparent
// black: over a transparent canvas its blending is a copy and its disposal
// comes after it is shown, so neither matters. The ANIM background colour is
// a hint that browsers ignore, and so is it here; later frames are not read.
// `features` are the file's, as WebPGetFeatures gave them, the canvas size
// already checked against the limits.
XOBImageLoadError XOBDecodeWebPFirstFrame(const unsigned char* data, std::size_t size,
                                          const WebPBitstreamFeatures& features,
                                          XOBDecodeTarget& target);

#endif
