#include <cstdio>
#include <string>

#include "BmpTestFiles.h"
#include "KYRUtWriteFile.h"

// Writes the BMP decoder's test cases as files, the seeds of the decoder
// fuzzer: pixel_write_bmp_seeds fuzz/decoders/seeds
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    for (const bmp_test::ValidCase& item : bmp_test::ValidCases()) {
        const std::vector<unsigned char> bytes = bmp_test::WriteBmp(item.file);
        const std::string path = std::string(argv[1]) + "/" + item.name + ".bmp";
        if (!kyrut_test::WriteFile(path, bytes)) return 1;
    }
    return 0;
}
