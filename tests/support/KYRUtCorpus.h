#ifndef KYRUT_CORPUS_H
#define KYRUT_CORPUS_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

// The shared, read-only conformance corpus (the PNG suite and its reference
// pixels): the folder KYRUT_CORPUS_DIR names, else ../shared/corpus beside the
// project, whose path the build passes in as KYRUT_DEFAULT_CORPUS_DIR.
inline std::filesystem::path KYRUtCorpusDir() {
    const char* dir = std::getenv("KYRUT_CORPUS_DIR");
    return dir && *dir ? std::filesystem::path(dir)
                       : std::filesystem::path(KYRUT_DEFAULT_CORPUS_DIR);
}

// Skips the current test, saying why, when `folder` of the corpus is missing.
#define KYRUT_SKIP_WITHOUT_CORPUS(folder)                                                \
    do {                                                                                 \
        std::error_code kyrutCorpusError;                                                \
        if (!std::filesystem::is_directory(folder, kyrutCorpusError)) {                  \
            GTEST_SKIP() << "conformance corpus not found at " << (folder)               \
                         << "; set KYRUT_CORPUS_DIR to the folder that holds pngsuite/"; \
        }                                                                                \
    } while (false)

#endif
