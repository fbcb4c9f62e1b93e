#ifndef KYRUT_WRITE_FILE_H
#define KYRUT_WRITE_FILE_H

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace kyrut_test {

// Writes `bytes` to the file at `path`, replacing it; false, after saying so
// on stderr, when it cannot.
inline bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) std::fprintf(stderr, "%s: cannot write\n", path.c_str());
    return static_cast<bool>(out);
}

}  // namespace kyrut_test

#endif
