/*
 * Registers decoding benchmarks for JPEG, GIF, ICO and WebP with Google Benchmark; nothing is
 * decoded here. Every format goes through one helper, which adds three entries for each corpus
 * set: a file load, our decoder and the baseline. The eight sets listed make 24 benchmarks, and
 * they have to be registered before the library runs them.
 */
#include <benchmark/benchmark.h>

#include <initializer_list>
#include <string>

#include "Benchmarks.h"
#include "DecodeTiming.h"
#include "DirectDecoders.h"
#include "FormatBaselines.h"

namespace kyrut_bench {

namespace {

// One comparison: our decoder and the format's own library, side by side on
// each set, with the file loaded as the library loads it for context. Names
// are "<Family>/<who>/<set's folder>", e.g. "Jpeg/TurboJPEG/jpeg420".
void RegisterFormat(const char* family, const char* ours, DecodeFunction decode,
                    const char* baseline, DecodeFunction baselineDecode,
                    std::initializer_list<const char*> sets) {
    for (const char* set : sets) {
        // Keeps the part of the set before its slash, so "jpeg420/large" gives "/jpeg420/" and
        // then what GroupOf returns. A set with no slash would be kept whole, since find() then
        // returns npos.
        const std::string tail =
            "/" + std::string(set).substr(0, std::string(set).find('/')) + "/" + GroupOf(set);
        const std::string prefix = family;
        benchmark::RegisterBenchmark((prefix + "/CreateFromFile" + tail).c_str(),
                                     TimeCreateFromFile, std::string(set), baselineDecode);
        benchmark::RegisterBenchmark((prefix + "/" + ours + tail).c_str(), TimeDecode,
                                     std::string(set), decode, baselineDecode);
        // The baseline fills both decoder arguments, where the entry above passes ours first.
        benchmark::RegisterBenchmark((prefix + "/" + baseline + tail).c_str(), TimeDecode,
                                     std::string(set), baselineDecode, baselineDecode);
    }
}

}  // namespace

void RegisterFormatBenchmarks() {
    RegisterFormat("Jpeg", "XOBDecodeJpeg", DecodeWithXobJpeg, "TurboJPEG", DecodeWithTurboJpeg,
                   {"jpeg420/large", "jpegprogressive/large", "jpeg444/large"});
    RegisterFormat("Gif", "XOBDecodeGif", DecodeWithXobGif, "giflib", DecodeWithGiflib,
                   {"gif/icons", "gif/large"});
    RegisterFormat("Ico", "XOBDecodeIco", DecodeWithXobIco, "XOBDecodePng-entry", DecodeIcoPngEntry,
                   {"ico/icons"});
    RegisterFormat("WebP", "XOBDecodeWebP", DecodeWithXobWebP, "WebPDecodeRGBA", DecodeWithLibwebp,
                   {"webplossless/icons", "webplossy/large"});
}

}  // namespace kyrut_bench
