#ifndef PIXEL_TEST_FILES_H
#define PIXEL_TEST_FILES_H

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Where the read-only conformance data lives, and whole-file reads from it.
namespace pixel_test {

inline std::string SharedDir() {
    const char* dir = std::getenv("KYRUT_SHARED_DIR");
    return dir && *dir ? dir : "/work/shared";
}

inline std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace pixel_test

#endif
