/*
 * Turns the header facts of a JPEG into one line of text, such as "JPEG, baseline, YCbCr 4:2:0",
 * without decoding the image. The public function sniffs the bytes, parses the header into a
 * struct on its own stack and hands that to helpers, which choose words for the coding process,
 * the colour space and the sampling. The helpers share no state, and the sampling text rests on
 * the same colour decision as the colour name, so the two agree.
 */
#include <cstdio>

#include "XOBJpegDecoder.h"
#include "XOBJpegHeader.h"

namespace {

const char* ProcessName(unsigned frameMarker) {
    // Hierarchical is asked first because such a frame can be progressive or lossless as well:
    // 0xC6 & 7 is 6, so hierarchical, and 0xC6 & 3 is 2, so progressive too.
    if (XOBJpegFrameIsHierarchical(frameMarker)) {
        if (XOBJpegFrameIsProgressive(frameMarker)) return "hierarchical progressive";
        return XOBJpegFrameIsLossless(frameMarker) ? "hierarchical lossless" : "hierarchical";
    }
    if (XOBJpegFrameIsProgressive(frameMarker)) return "progressive";
    if (XOBJpegFrameIsLossless(frameMarker)) return "lossless";
    // Of the frame markers, 0xC0, 0xC1 and 0xC9 get this far.
    return frameMarker == 0xC0 ? "baseline" : "extended";
}

enum class Colour { kGray, kYCbCr, kRgb, kCmyk, kYcck, kUnknown };

// The colour space libjpeg takes the components for, by the same rules.
Colour ColourOf(const XOBJpegHeader& header) {
    const unsigned char* id = header.mComponentIds;
    switch (header.mComponents) {
        case 1:
            return Colour::kGray;
        case 3:
            // JFIF outranks Adobe here, and the component ids count only when neither segment is
            // there.
            if (header.mHasJfif) return Colour::kYCbCr;
            if (header.mHasAdobe) {
                return header.mAdobeTransform == 0 ? Colour::kRgb : Colour::kYCbCr;
            }
            return id[0] == 'R' && id[1] == 'G' && id[2] == 'B' ? Colour::kRgb : Colour::kYCbCr;
        case 4:
            return header.mHasAdobe && header.mAdobeTransform != 0 ? Colour::kYcck : Colour::kCmyk;
        default:
            return Colour::kUnknown;
    }
}

const char* ColourName(const XOBJpegHeader& header) {
    switch (ColourOf(header)) {
        case Colour::kGray:
            return "grayscale";
        case Colour::kYCbCr:
            return "YCbCr";
        case Colour::kRgb:
            return "RGB";
        case Colour::kCmyk:
            // CMYK comes here both with an Adobe segment of transform 0 and with no such segment.
            return header.mHasAdobe ? "Adobe inverted CMYK" : "CMYK";
        case Colour::kYcck:
            return "Adobe inverted YCCK";
        default:
            return "unknown colour";
    }
}

// "4:2:0" and the other usual names when every chroma component shares one
// sampling; the factors themselves ("2x2 1x1 2x1") otherwise; "" for one
// component or when all are sampled alike in RGB or CMYK.
void DescribeSampling(const XOBJpegHeader& header, char* out, std::size_t outSize) {
    out[0] = '\0';
    // mSampling has four entries, so a header claiming more components must not drive the loops
    // past them.
    const int components = header.mComponents < 4 ? header.mComponents : 4;
    if (components < 3) return;
    bool alike = true;
    // A fourth component is compared too, so 2x2 1x1 1x1 2x2 is not alike and gets its factors
    // written out.
    for (int i = 2; i < components; ++i) {
        alike = alike && header.mSampling[i] == header.mSampling[1];
    }
    const int h0 = header.mSampling[0] >> 4;
    const int v0 = header.mSampling[0] & 15;
    const int h = header.mSampling[1] >> 4;
    const int v = header.mSampling[1] & 15;
    static const struct {
        int mH, mV;
        const char* mName;
    } kNames[] = {{1, 1, " 4:4:4"}, {2, 1, " 4:2:2"}, {2, 2, " 4:2:0"},
                  {1, 2, " 4:4:0"}, {4, 1, " 4:1:1"}, {4, 2, " 4:1:0"}};
    // The name goes by the ratio of the first component to the others: 0x22 over 0x11 gives 2 and
    // 2, hence 4:2:0, and so does 0x42 over 0x21. The zero tests must precede the remainders,
    // which would otherwise divide by 0.
    if (alike && h != 0 && v != 0 && h0 % h == 0 && v0 % v == 0) {
        const Colour colour = ColourOf(header);
        const bool chroma = colour == Colour::kYCbCr || colour == Colour::kYcck;
        for (const auto& name : kNames) {
            if (name.mH != h0 / h || name.mV != v0 / v) continue;
            // In RGB or CMYK a 1:1 ratio leaves the text empty, and the return below keeps it from
            // reaching the factors.
            if (chroma || name.mH != 1 || name.mV != 1) {
                std::snprintf(out, outSize, "%s", name.mName);
            }
            return;
        }
    }
    int written = 0;
    // snprintf returns the length it wanted, not what it wrote, so the test stops the loop before
    // outSize - written could wrap.
    for (int i = 0; i < components && written >= 0 && std::size_t(written) < outSize; ++i) {
        written += std::snprintf(out + written, outSize - std::size_t(written), " %dx%d",
                                 header.mSampling[i] >> 4, header.mSampling[i] & 15);
    }
}

}  // namespace

bool XOBDescribeJpeg(const unsigned char* data, std::size_t size, char* out,
                     std::size_t outSize) noexcept {
    if (outSize == 0) return false;
    out[0] = '\0';
    XOBJpegHeader header;
    if (!XOBSniffJpeg(data, size) || !XOBReadJpegHeader(data, size, header) ||
        header.mFrameMarker == 0) {
        return false;
    }
    char precision[16] = "";
    if (header.mPrecision != 8) {
        std::snprintf(precision, sizeof precision, ", %d-bit", header.mPrecision);
    }
    char sampling[48];
    DescribeSampling(header, sampling, sizeof sampling);
    char orientation[24] = "";
    if (header.mHasExif && header.mExif.mOrientation != 1) {
        std::snprintf(orientation, sizeof orientation, ", orientation %d",
                      header.mExif.mOrientation);
    }
    // Optional parts bring their own leading comma or space, so an empty one leaves no gap. Text
    // longer than outSize is cut, and the result is still true.
    std::snprintf(out, outSize, "JPEG, %s%s%s, %s%s%s", ProcessName(header.mFrameMarker),
                  XOBJpegFrameIsArithmetic(header.mFrameMarker) ? ", arithmetic" : "", precision,
                  ColourName(header), sampling, orientation);
    return true;
}
