#ifndef KYRUT_CORPUS_H
#define KYRUT_CORPUS_H

#include <filesystem>

// The conformance corpus kept with the tests, tests/data (the PNG suite and
// its reference pixels), whose path the build passes in as
// KYRUT_TEST_DATA_DIR. It is part of the checkout: a test that misses it fails.
inline std::filesystem::path KYRUtCorpusDir() { return KYRUT_TEST_DATA_DIR; }

#endif
