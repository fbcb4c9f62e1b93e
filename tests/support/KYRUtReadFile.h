#ifndef KYRUT_READ_FILE_H
#define KYRUT_READ_FILE_H

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace kyrut_test {

// The whole file at `path` as bytes (std::vector<unsigned char>, or e.g.
// ReadFile<std::string> for text); empty when it cannot be opened.
template <class Bytes = std::vector<unsigned char>>
Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace kyrut_test

#endif
