#ifndef KYRUT_BENCH_CORPUS_PREPARATION_H
#define KYRUT_BENCH_CORPUS_PREPARATION_H

#include <string>

namespace kyrut_bench {

// Builds the image corpus in `folder` from the PNG icons of an installed icon
// theme, unless a complete one made from that theme is there already:
//   png/icons    about 300 icons of 16 to 256 pixels, copied as they are;
//   png/large    three images of 2 to 4 megapixels made from the icons;
//   bmpN/icons, bmpN/large   the same images as BMP files of N = 8, 24, 32 bits;
//   jpeg420/large, jpegprogressive/large, jpeg444/large   the large images as
//                JPEG files (TurboJPEG): baseline 4:2:0, progressive 4:2:0, 4:4:4;
//   gif/icons, gif/large   every image as a GIF file (giflib, quantised);
//   ico/icons    an icon file for each 256-pixel icon, with smaller bitmaps;
//   webplossless/icons, webplossy/large   the images as WebP files (libwebp).
// Throws std::runtime_error when the theme has no icons or a file cannot be made.
void PrepareCorpus(const std::string& folder, const std::string& iconTheme);

}  // namespace kyrut_bench

#endif
