/*
 * Decodes a corpus file from memory to four bytes a pixel through libpng, stb_image or libspng,
 * and joins the compressed image data of a PNG. Each decoder gives a Decoded whose pixels are null
 * after a failure, so callers test that one field. The libpng path splits the work in two:
 * ReadRgba makes the calls that can jump out on an error, and DecodeWithLibpng owns the cleanup
 * for both outcomes.
 */
#include "Baselines.h"

#include <png.h>
#include <spng.h>
#include <stb_image.h>

#include <cstring>

#include "XOBByteOrder.h"

namespace kyrut_bench {

namespace {

struct MemoryInput {
    const unsigned char* data;
    std::size_t size;
    std::size_t offset;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* input = static_cast<MemoryInput*>(png_get_io_ptr(png));
    // The offset never passes the size, so the subtraction cannot wrap. png_error does not return:
    // it jumps to the setjmp in ReadRgba, so the copy below runs only when enough bytes are left.
    if (count > input->size - input->offset) png_error(png, "truncated");
    std::memcpy(out, input->data + input->offset, count);
    input->offset += count;
}

// What a longjmp out of libpng must still find to free; plain data, so the
// jump skips no destructor.
struct LibpngRead {
    png_structp png;
    png_infop info;
    unsigned char* pixels;
    png_bytep* rows;
    int width;
    int height;
};

bool ReadRgba(LibpngRead& read, MemoryInput& input) {
    // An error in any libpng call below lands here a second time and gives false. The buffers
    // allocated by then are still reachable, because they are stored in the caller's `read` and
    // not in locals.
    if (setjmp(png_jmpbuf(read.png))) return false;
    png_set_read_fn(read.png, &input, ReadFromMemory);
    png_read_info(read.png, read.info);
    // The transformations have to be set between png_read_info and png_read_update_info. Together
    // they bring palette, grey, 16-bit and transparent images to 8-bit RGBA, with 0xff as alpha
    // where the file has none; the row size of width * 4 below relies on that.
    png_set_expand(read.png);
    png_set_strip_16(read.png);
    png_set_gray_to_rgb(read.png);
    png_set_filler(read.png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(read.png);
    png_read_update_info(read.png, read.info);
    read.width = int(png_get_image_width(read.png, read.info));
    read.height = int(png_get_image_height(read.png, read.info));
    const std::size_t rowBytes = std::size_t(read.width) * 4;
    read.pixels = static_cast<unsigned char*>(std::malloc(rowBytes * std::size_t(read.height)));
    read.rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * std::size_t(read.height)));
    if (!read.pixels || !read.rows) return false;
    for (int y = 0; y < read.height; ++y) read.rows[y] = read.pixels + rowBytes * std::size_t(y);
    png_read_image(read.png, read.rows);
    png_read_end(read.png, nullptr);
    return true;
}

}  // namespace

Decoded DecodeWithLibpng(const CorpusFile& file) {
    LibpngRead read{png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr),
                    nullptr,
                    nullptr,
                    nullptr,
                    0,
                    0};
    Decoded decoded;
    if (!read.png) return decoded;
    read.info = png_create_info_struct(read.png);
    MemoryInput input{file.bytes.data(), file.bytes.size(), 0};
    const bool ok = read.info && ReadRgba(read, input);
    // Runs on success and failure alike, and copes with an info struct that could not be created.
    // The pixels are freed apart from it, since on success they pass to `decoded`.
    png_destroy_read_struct(&read.png, &read.info, nullptr);
    std::free(read.rows);
    if (!ok) {
        std::free(read.pixels);
        return decoded;
    }
    decoded.width = read.width;
    decoded.height = read.height;
    decoded.pixels.reset(read.pixels);
    return decoded;
}

Decoded DecodeWithStb(const CorpusFile& file) {
    Decoded decoded;
    int channels = 0;
    // The deleter is replaced along with the pointer, as memory from stb_image must go back
    // through stbi_image_free. The 4 asks for RGBA whatever the file holds.
    decoded.pixels = {stbi_load_from_memory(file.bytes.data(), int(file.bytes.size()),
                                            &decoded.width, &decoded.height, &channels, 4),
                      stbi_image_free};
    return decoded;
}

Decoded DecodeWithSpng(const CorpusFile& file) {
    Decoded decoded;
    spng_ctx* context = spng_ctx_new(0);
    if (!context) return decoded;
    spng_ihdr header{};
    std::size_t size = 0;
    if (spng_set_png_buffer(context, file.bytes.data(), file.bytes.size()) == 0 &&
        spng_get_ihdr(context, &header) == 0 &&
        spng_decoded_image_size(context, SPNG_FMT_RGBA8, &size) == 0) {
        decoded.pixels.reset(static_cast<unsigned char*>(std::malloc(size)));
        if (decoded.pixels && spng_decode_image(context, decoded.pixels.get(), size, SPNG_FMT_RGBA8,
                                                SPNG_DECODE_TRNS) == 0) {
            decoded.width = int(header.width);
            decoded.height = int(header.height);
        } else {
            // Drops a buffer that may be partly filled, so that a failed decode gives null pixels.
            decoded.pixels.reset();
        }
    }
    spng_ctx_free(context);
    return decoded;
}

std::vector<unsigned char> ZlibStreamOf(const CorpusFile& png) {
    const std::vector<unsigned char>& bytes = png.bytes;
    std::vector<unsigned char> stream;
    // Starts after the 8-byte signature. A chunk takes 12 bytes around its payload: length, type
    // and CRC of 4 each. An IHDR of 13 bytes at 8 therefore puts the next chunk at 8 + 12 + 13 =
    // 33.
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const std::size_t length = XOBReadBigEndian32(bytes.data() + at);
        // The loop condition keeps this subtraction from wrapping. A chunk that claims more than
        // the file holds ends the walk, and the payloads joined so far are returned.
        if (length > bytes.size() - at - 12) break;
        if (std::memcmp(&bytes[at + 4], "IDAT", 4) == 0) {
            stream.insert(stream.end(), &bytes[at + 8], &bytes[at + 8] + length);
        }
        at += 12 + length;
    }
    return stream;
}

}  // namespace kyrut_bench
