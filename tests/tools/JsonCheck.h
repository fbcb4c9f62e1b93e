#ifndef KYRUT_JSON_CHECK_H
#define KYRUT_JSON_CHECK_H

#include <optional>
#include <string>

// Parses `text` with python3's json module, which is strict about what JSON
// is, and gives it back re-written with sorted keys, ", " and ": " between
// items and non-ASCII as \u escapes, for a test to compare. "invalid: WHY"
// when it is not one JSON value; nullopt when python3 cannot be run.
std::optional<std::string> CanonicalJson(const std::string& text);

#endif
