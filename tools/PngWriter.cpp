/*
 * Encodes a canvas as a PNG wholly in memory with libspng, then hands the finished bytes to
 * WriteOutputFile. An encoding failure is therefore returned before the output is touched.
 */
#include "PngWriter.h"

#include <spng.h>

#include <cstdlib>
#include <memory>

#include "OutputFile.h"

namespace kyrut_image {

namespace {

struct FreeContext {
    void operator()(spng_ctx* context) const noexcept { spng_ctx_free(context); }
};
// The buffer that libspng returns belongs to the caller and was allocated with malloc, so it needs
// free, not delete.
struct FreeBuffer {
    void operator()(void* buffer) const noexcept { std::free(buffer); }
};

// The encoded file, or the encoder's complaint.
std::unique_ptr<void, FreeBuffer> Encode(const Canvas& canvas, std::size_t& size,
                                         std::string& error) {
    const std::unique_ptr<spng_ctx, FreeContext> context(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!context) {
        error = "out of memory";
        return nullptr;
    }
    spng_ihdr header{};
    header.width = static_cast<std::uint32_t>(canvas.Width());
    header.height = static_cast<std::uint32_t>(canvas.Height());
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    // Must be set before encoding, or there is no buffer to fetch. The first status that is not 0
    // skips the later steps and supplies the error text.
    int status = spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1);
    if (status == 0) status = spng_set_ihdr(context.get(), &header);
    if (status == 0) {
        // The pixels are taken in the header's own format, four bytes each, so a 2 x 3 canvas must
        // supply 24 bytes. Finalizing writes the closing chunk.
        status = spng_encode_image(context.get(), canvas.Pixels().data(), canvas.Pixels().size(),
                                   SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    }
    std::unique_ptr<void, FreeBuffer> encoded;
    if (status == 0) encoded.reset(spng_get_png_buffer(context.get(), &size, &status));
    if (!encoded) error = std::string("cannot encode PNG: ") + spng_strerror(status);
    return encoded;
}

}  // namespace

std::optional<std::string> WritePng(const std::string& path, const Canvas& canvas) {
    std::size_t size = 0;
    std::string error;
    const std::unique_ptr<void, FreeBuffer> encoded = Encode(canvas, size, error);
    if (!encoded) return error;
    return WriteOutputFile(path, encoded.get(), size);
}

}  // namespace kyrut_image
