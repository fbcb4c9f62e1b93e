#!/usr/bin/env python3
"""Prints each goal of kyrut-bench as a ratio against its baseline.

Reads the JSON that kyrut-bench wrote (--benchmark_out) and takes, for every
benchmark, the median of its repetitions (or its one run when it ran once).
Goals are checked on those medians; rows marked "info" have no goal and give
context only.
"""

import json
import re
import sys

TO_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
PNG_OURS = ["CreateFromFile", "XOBDecodePngOracle", "XOBDecodePng"]
PNG_BASELINES = ["libpng", "stb_image", "libspng"]
GROUPS = ["icons", "large"]
BMP_DEPTHS = ["8", "24", "32"]
CACHE_SIZES = ["1000", "100000"]
PNG_SETS = ["png/icons", "png/large"]
ALL_SETS = PNG_SETS + [f"bmp{d}/{g}" for d in BMP_DEPTHS for g in GROUPS]


def medians(report):
    """Run name -> the benchmark entry that stands for it."""
    runs, aggregated = {}, set()
    for entry in report["benchmarks"]:
        name = re.sub(r"/(iterations|repeats):\d+", "", entry["run_name"])
        if entry.get("run_type") == "aggregate":
            if entry.get("aggregate_name") == "median":
                runs[name] = entry
                aggregated.add(name)
        elif name not in aggregated and "error_occurred" not in entry:
            runs[name] = entry
    return runs


class Table:
    def __init__(self, runs):
        self.runs = runs
        self.rows = []
        self.missed = 0

    def time(self, name):
        entry = self.runs.get(name)
        return entry["real_time"] * TO_NS[entry["time_unit"]] if entry else None

    def counter(self, name, counter):
        entry = self.runs.get(name)
        return entry.get(counter) if entry else None

    def add(self, what, value, baseline, limit, kind="at most"):
        """One row: value / baseline against limit (kind: "at most", "at least", "info")."""
        if value is None or baseline is None:
            self.rows.append((what, "n/a", "", ""))
            return
        ratio = value / baseline
        if kind == "info":
            verdict = "info"
        else:
            met = ratio <= limit if kind == "at most" else ratio >= limit
            verdict = "met" if met else f"MISSED by {abs(ratio / limit - 1) * 100:.0f}%"
            self.missed += not met
        goal = "" if kind == "info" else f"{kind} {limit:g}"
        self.rows.append((what, f"{ratio:.3f}", goal, verdict))

    def add_absolute(self, what, value, limit):
        if value is None:
            self.rows.append((what, "n/a", "", ""))
            return
        met = value <= limit
        self.missed += not met
        verdict = "met" if met else f"MISSED by {value - limit:g}"
        self.rows.append((what, f"{value:g}", f"at most {limit:g}", verdict))

    def section(self, title):
        self.rows.append((title,))

    def print(self):
        width = max(len(row[0]) for row in self.rows if len(row) > 1)
        for row in self.rows:
            if len(row) == 1:
                print(f"\n{row[0]}")
            else:
                print(f"  {row[0]:<{width}}  {row[1]:>9}  {row[2]:<14}  {row[3]}")


def png_rows(table):
    table.section("PNG decoding, time against the fastest of libpng, stb_image, libspng")
    for group in GROUPS:
        times = [table.time(f"PNG/{b}/{group}") for b in PNG_BASELINES]
        fastest = min((t for t in times if t is not None), default=None)
        for ours in PNG_OURS:
            # The libpng decoder is only the oracle the others are tested against.
            kind = "info" if ours == "XOBDecodePngOracle" else "at most"
            table.add(f"{ours} {group}", table.time(f"PNG/{ours}/{group}"), fastest, 0.5, kind)
        for ours in PNG_OURS:
            # Decoding from memory is held to the floor; reading the file besides,
            # and the oracle, give context.
            kind = "at most" if ours == "XOBDecodePng" else "info"
            table.add(f"{ours} {group} / inflate floor", table.time(f"PNG/{ours}/{group}"),
                      table.time(f"PNG/inflate-floor/{group}"), 1.3, kind)


INFLATE_SETS = ["icons", "icons16", "large", "split4096"]
INFLATERS = ["zlib-pieces", "isal-pieces", "XOBPngImageStream"]


def inflate_rows(table):
    table.section("Inflating the image data alone, time against libdeflate on the whole stream "
                  "(the others a piece at a time)")
    for name in INFLATE_SETS:
        whole = table.time(f"Inflate/libdeflate-whole/{name}")
        for inflater in INFLATERS:
            table.add(f"{inflater} / libdeflate whole, {name}",
                      table.time(f"Inflate/{inflater}/{name}"), whole, None, "info")


def bmp_rows(table):
    table.section("BMP decoding: time against the row-copy floor; stb_image's time against ours")
    for depth in BMP_DEPTHS:
        for group in GROUPS:
            floor = table.time(f"BMP/copy-floor/{depth}/{group}")
            stb = table.time(f"BMP/stb_image/{depth}/{group}")
            for ours in ["CreateFromFile", "XOBDecodeBmp"]:
                time = table.time(f"BMP/{ours}/{depth}/{group}")
                label = f"{ours} {depth}-bit {group}"
                if ours == "XOBDecodeBmp":
                    table.add(f"{label} / copy floor", time, floor, 3)
                    table.add(f"stb_image / {label}", stb, time, 4, "at least")
                elif group == "large":
                    # Large files are read from the file straight into the pixels:
                    # no slower than a caller reading the file and decoding it. The
                    # in-cache copy is context only: against it the row measures the
                    # page cache's read more than our code.
                    table.add(f"{label} / copy floor", time, floor, None, "info")
                    table.add(f"stb_image / {label}", stb, time, 4, "at least")
                    table.add(f"{label} / read + CreateFromMemory", time,
                              table.time(f"BMP/read-then-CreateFromMemory/{depth}/{group}"), 1.1)
                else:
                    # An icon's open, stat and read take microseconds, its copy tens
                    # of nanoseconds: the decoder's rows above hold icons to the floor.
                    table.add(f"{label} / copy floor", time, floor, None, "info")
                    table.add(f"stb_image / {label}", stb, time, None, "info")


# Each format: its family, our decoder, its library's fastest decode, the sets.
FORMATS = [
    ("Jpeg", "XOBDecodeJpeg", "TurboJPEG",
     ["jpeg420/large", "jpegprogressive/large", "jpeg444/large"]),
    ("Gif", "XOBDecodeGif", "giflib", ["gif/icons", "gif/large"]),
    ("Ico", "XOBDecodeIco", "XOBDecodePng-entry", ["ico/icons"]),
    ("WebP", "XOBDecodeWebP", "WebPDecodeRGBA", ["webplossless/icons", "webplossy/large"]),
]


def format_rows(table):
    table.section("JPEG, GIF, ICO, WebP decoding, time against each format's own library "
                  "(an icon: its PNG entry)")
    for family, ours, baseline, sets in FORMATS:
        for name in sets:
            base = table.time(f"{family}/{baseline}/{name}")
            table.add(f"{ours} / {baseline} {name}", table.time(f"{family}/{ours}/{name}"),
                      base, 1.1)
            # Reading the file and describing it besides: context only.
            table.add(f"CreateFromFile / {baseline} {name}",
                      table.time(f"{family}/CreateFromFile/{name}"), base, None, "info")


def cache_rows(table):
    table.section("Image cache, time against std::map find + AddRef + Release")
    for size, limit in zip(CACHE_SIZES, [1.2, 1.1]):
        ours = table.time(f"Cache/GetImage/{size}")
        table.add(f"GetImage {size} names", ours, table.time(f"Cache/StdMapFind/{size}"), limit)
        table.add(f"GetImage {size} names / debug map", ours,
                  table.time(f"Cache/DebugMapFind/{size}"), None, "info")
    for size in CACHE_SIZES:
        table.add(f"ReplaceImage churn {size} / std::map", table.time(f"Cache/ReplaceImage/{size}"),
                  table.time(f"Cache/StdMapReplace/{size}"), None, "info")
        table.add(f"StoreImage + ClearImageCache {size} / std::map",
                  table.time(f"Cache/StoreImageAndClear/{size}"),
                  table.time(f"Cache/StdMapInsertAndClear/{size}"), None, "info")


def lookup_rows(table):
    table.section("Lookups along the graphic path, time against bare stat() on the same paths")
    for lookup, limit in [("GetImageSearch", 1.15), ("FindImage", 1.1)]:
        probes = table.counter(f"Lookup/{lookup}", "probes")
        table.add(f"{lookup} ({probes:g} probes)" if probes else lookup,
                  table.time(f"Lookup/{lookup}"), table.time(f"Lookup/{lookup}/stat-floor"), limit)


def memory_rows(table):
    table.section("Memory")
    for size in CACHE_SIZES:
        table.add(f"cache entry / std::map node, {size} names",
                  table.counter(f"Memory/CacheEntry/KYRUt/{size}", "bytes_per_entry"),
                  table.counter(f"Memory/CacheEntry/StdMap/{size}", "bytes_per_entry"), 1.2)
    for name in ALL_SETS:
        table.add_absolute(f"image bytes beyond w*h*4, {name}",
                           table.counter(f"Memory/CreateFromFile/{name}", "image_overhead_bytes"),
                           128)
    for name in ALL_SETS:
        run = f"Memory/CreateFromFile/{name}"
        table.add(f"decoding peak / (1.25 (w*h*4 + file) + 256 KiB), {name} "
                  f"({worst_of(table, run, BOUND)})", table.counter(run, "peak_bound"), 1.0, 1.0)
    for name in ALL_SETS:
        run = f"Memory/CreateFromFile/{name}"
        table.add(f"decoding peak / (w*h*4 + file), {name} ({worst_of(table, run, RATIO)})",
                  table.counter(run, "peak_ratio"), 1.0, None, "info")
    for name in PNG_SETS:
        for decoder in PNG_OURS[1:] + PNG_BASELINES:
            run = f"Memory/{decoder}/{name}"
            table.add(f"decoding peak, {decoder} {name} ({worst_of(table, run, RATIO)})",
                      table.counter(run, "peak_ratio"), 1.0, None, "info")


def hostile_rows(table):
    table.section("Hostile and large files: load time against touching their bytes once "
                  "(XOBImageLimits.h)")
    cases = sorted({name.split("/")[1] for name in table.runs if name.startswith("Hostile/")})
    for case in cases:
        for load, floor, way in [("CreateFromMemory", "touch-floor", "from memory"),
                                 ("CreateFromFile", "file-touch-floor", "from file")]:
            run = f"Hostile/{case}/{load}"
            if run in table.runs or way == "from memory":
                table.add(f"{case} {way}", table.time(run),
                          table.time(f"Hostile/{case}/{floor}"), 20)


# The worst files that a memory run's label names, "BOUND ; RATIO" (MemoryBench.cpp).
BOUND, RATIO = 0, 1


def worst_of(table, run, which):
    entry = table.runs.get(run)
    if not entry:
        return "not run"
    names = entry.get("label", "").split(" ; ")
    return f"worst {names[which]}" if len(names) == 2 else "worst ?"


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: ratios.py RESULTS.json")
    with open(sys.argv[1]) as file:
        report = json.load(file)
    table = Table(medians(report))
    for rows in [
        png_rows,
        inflate_rows,
        bmp_rows,
        format_rows,
        cache_rows,
        lookup_rows,
        memory_rows,
        hostile_rows,
    ]:
        rows(table)
    print("Ratios of medians:")
    table.print()
    print(f"\n{table.missed} goal(s) missed.")


if __name__ == "__main__":
    main()
