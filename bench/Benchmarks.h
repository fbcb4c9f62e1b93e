#ifndef KYRUT_BENCH_BENCHMARKS_H
#define KYRUT_BENCH_BENCHMARKS_H

// Each registers one family of benchmarks, every measurement beside its
// baselines so that the ratios come from one run.
namespace kyrut_bench {

void RegisterCacheBenchmarks();
void RegisterLookupBenchmarks();
void RegisterPngBenchmarks();
// The inflaters on the image data alone: whole, and a piece at a time.
void RegisterInflateBenchmarks();
void RegisterBmpBenchmarks();
// JPEG, GIF, ICO and WebP, each against its format's own library.
void RegisterFormatBenchmarks();
void RegisterMemoryBenchmarks();
// The CPU bound of the limits, on files made to cost the most.
void RegisterHostileBenchmarks();

}  // namespace kyrut_bench

#endif
