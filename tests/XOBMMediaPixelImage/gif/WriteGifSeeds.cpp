#include <cctype>
#include <cstdio>
#include <string>

#include "GifTestCases.h"
#include "KYRUtWriteFile.h"

// Writes the GIF decoder's valid test cases as files, seeds of the decoder
// fuzzer, named gif-NAME.gif after each case: pixel_write_gif_seeds fuzz/decoders/seeds
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    for (const gif_test::ModelCase& item : gif_test::ModelCases()) {
        std::string name = "gif-";
        for (char c : item.mName) {
            const bool letter = std::isalnum(static_cast<unsigned char>(c)) != 0;
            if (letter) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (!letter && name.back() != '-') name += '-';
        }
        if (name.back() == '-') name.pop_back();
        const std::string path = std::string(argv[1]) + "/" + name + ".gif";
        if (!kyrut_test::WriteFile(path, item.mFile)) return 1;
    }
    return 0;
}
