#ifndef PNG_SUITE_FILES_H
#define PNG_SUITE_FILES_H

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "KYRUtCorpus.h"
#include "KYRUtReadFile.h"

// The PNG suite of the conformance corpus and other PNG files on the machine.
namespace png_test {

inline std::filesystem::path SuiteDir() { return KYRUtCorpusDir() / "pngsuite"; }

// Every *.png under `root`, sorted; none when `root` does not exist.
inline std::vector<std::filesystem::path> PngFilesUnder(const std::filesystem::path& root) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file(error) && it->path().extension() == ".png") {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The numbers of a JSON array, in order.
inline std::vector<long> ReadJsonNumbers(const std::filesystem::path& path) {
    const std::string text = kyrut_test::ReadFile<std::string>(path);
    std::vector<long> numbers;
    for (std::size_t i = 0; i < text.size();) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        std::size_t used = 0;
        numbers.push_back(std::stol(text.substr(i, 12), &used));
        i += used;
    }
    return numbers;
}

}  // namespace png_test

#endif
