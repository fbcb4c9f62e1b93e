#ifndef PNG_KNOWN_DIFFERENCES_H
#define PNG_KNOWN_DIFFERENCES_H

#include <cstddef>
#include <cstdint>
#include <vector>

// The files on which the libpng decoder and our decoder disagree by
// design. Each is recognised here without either decoder, with zlib, and
// repaired: the fuzzer then checks that the decoder which refused the
// original accepts the repair, with the other decoder's pixels, so that the
// known difference is the only one.

// The image data (the zlib stream of the first run of IDAT chunks) yields the
// whole filtered image but does not end cleanly right after it: the stream
// holds more, or after the image's last byte it is cut short, damaged or
// fails its Adler-32 check. libpng stops inflating once it has every row and
// takes the image; our decoder inflates the whole stream and refuses it.
// (Bytes after the stream's Adler-32 both ignore.) The repair: the same file
// with that run replaced by one IDAT holding just the filtered image,
// compressed anew. Empty when the file is not such a case.
std::vector<std::uint8_t> WithCleanImageDataEnd(const std::uint8_t* data, std::size_t size);

// Damage after the image data (the first run of IDAT chunks): a chunk cut
// short or broken, a bad CRC, no IEND. libpng reads on to IEND and refuses
// the file; our decoder has every row by then and takes the image. The
// repair: the file up to the end of that run, then IEND. Empty when the file
// has no IDAT.
std::vector<std::uint8_t> WithNothingAfterImageData(const std::uint8_t* data, std::size_t size);

// The zlib header of the image data declares a window smaller than 32 KiB.
// zlib then refuses a match reaching further back than that, once it lies
// beyond the row that libpng is reading; libdeflate always keeps 32 KiB and
// takes it. The repair: the same file with the window declared as 32 KiB.
// Empty when the header declares 32 KiB already or the file has no IDAT.
std::vector<std::uint8_t> WithFullWindow(const std::uint8_t* data, std::size_t size);

#endif
