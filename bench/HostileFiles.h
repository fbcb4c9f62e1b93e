#ifndef KYRUT_BENCH_HOSTILE_FILES_H
#define KYRUT_BENCH_HOSTILE_FILES_H

#include <cstddef>
#include <string>
#include <vector>

namespace kyrut_bench {

// One file of the hostile set, made in code: what a load of it must touch at
// the least, and what it should give.
struct HostileFile {
    std::vector<unsigned char> bytes;
    // The image data at the depth the file stores it (for PNG the filtered
    // rows the data inflates to, for BMP the rows or codes as stored); 0 for
    // a file refused before its image data.
    std::size_t storedBytes = 0;
    // w * h * 4 of the image it gives; 0 when it is refused before its data.
    std::size_t outputBytes = 0;
    int width = 0;  // the image it gives, or would give when it is refused
    int height = 0;
    bool refused = false;  // the load must fail
};

// A case of the hostile set: its name and how to make its file.
struct HostileCase {
    const char* name;
    HostileFile (*make)();
    bool fromFile;  // also timed through CreateFromFile, where the file's path matters
};

// Every case: the bombs of the decoder tests at full size, the worst of each
// kind of data each decoder reads.
const std::vector<HostileCase>& HostileCases();

// The case's file, made on first use and kept for the life of the process.
const HostileFile& HostileFileOf(const HostileCase& hostile);

// The image data bytes of a PNG (its filtered rows) or BMP (its stored rows)
// from its header: what the corpus files store.
std::size_t StoredBytesOf(const std::vector<unsigned char>& file);

}  // namespace kyrut_bench

#endif
