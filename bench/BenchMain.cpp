/*
 * Runs the benchmarks from the command line. It takes its own two flags out of argv, fills the
 * corpus folder if an icon theme is given, and leaves the remaining flags to Google Benchmark. The
 * exit code is 2 for bad arguments and 1 when the corpus cannot be prepared.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "Benchmarks.h"
#include "Corpus.h"
#include "CorpusPreparation.h"

namespace {

// Takes "--NAME=value" out of argv, which Google Benchmark would refuse as an
// unknown flag; "" when it is not there.
std::string TakeFlag(int& argc, char** argv, const char* name) {
    const std::string prefix = std::string("--") + name + "=";
    std::string value;
    // Slot 0 keeps the program's name. The other arguments move down over the flags taken out, in
    // their old order: of "prog --corpus=c --x", "prog --x" remains and argc becomes 2.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) {
            // When a flag is given twice, the last value wins.
            value = argv[i] + prefix.size();
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string corpus = TakeFlag(argc, argv, "corpus");
    const std::string iconTheme = TakeFlag(argc, argv, "icon_theme");
    if (corpus.empty()) {
        std::fprintf(stderr,
                     "usage: %s --corpus=FOLDER [--icon_theme=FOLDER] [benchmark flags]\n"
                     "  --corpus      the image corpus, made from --icon_theme when incomplete\n",
                     argv[0]);
        return 2;
    }
    try {
        // Without an icon theme the corpus folder is used as it stands.
        if (!iconTheme.empty()) kyrut_bench::PrepareCorpus(corpus, iconTheme);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cannot prepare the corpus: %s\n", error.what());
        return 1;
    }
    kyrut_bench::SetCorpusFolder(corpus);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    kyrut_bench::RegisterCacheBenchmarks();
    kyrut_bench::RegisterLookupBenchmarks();
    kyrut_bench::RegisterPngBenchmarks();
    kyrut_bench::RegisterInflateBenchmarks();
    kyrut_bench::RegisterBmpBenchmarks();
    kyrut_bench::RegisterFormatBenchmarks();
    kyrut_bench::RegisterMemoryBenchmarks();
    kyrut_bench::RegisterHostileBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
