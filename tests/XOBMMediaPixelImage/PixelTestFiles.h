/*
 * Reads a whole file into memory as raw bytes; a file that cannot be opened gives an empty vector,
 * like an empty file.
 */
#ifndef PIXEL_TEST_FILES_H
#define PIXEL_TEST_FILES_H

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Whole-file reads.
namespace pixel_test {

inline std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace pixel_test

#endif
