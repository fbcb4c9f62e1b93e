#ifndef KYRUT_BENCH_FORMAT_BASELINES_H
#define KYRUT_BENCH_FORMAT_BASELINES_H

#include "Decoded.h"

namespace kyrut_bench {

// Each format's own library at its fastest decode to RGBA8 in memory, which
// our decoder of the format is measured against.

// TurboJPEG: tjDecompress2 to TJPF_RGBA, on a handle kept for the thread.
Decoded DecodeWithTurboJpeg(const CorpusFile& file);
// giflib: DGifSlurp, then the first frame composited over a transparent
// canvas of the logical screen, its transparent index left clear.
Decoded DecodeWithGiflib(const CorpusFile& file);
// Our PNG decoder on the icon's PNG entry, in place: what an icon costs.
Decoded DecodeIcoPngEntry(const CorpusFile& file);
// libwebp: WebPDecodeRGBA.
Decoded DecodeWithLibwebp(const CorpusFile& file);

}  // namespace kyrut_bench

#endif
