#ifndef KYRUT_JSON_CHECK_H
#define KYRUT_JSON_CHECK_H

#include <optional>
#include <string>

// Parses `text` with python3's json module, which is strict about what JSON
// is, and gives it back re-written with sorted keys, ", " and ": " between
// items and non-ASCII as \u escapes, for a test to compare. "invalid: WHY"
// when it is not one JSON value; nullopt when python3 cannot be run.
std::optional<std::string> CanonicalJson(const std::string& text);

// The bytes of the string `member` of the JSON object `text` as a script
// gets them back, by python3: from its MEMBER_hex when there is one, else its
// UTF-8. `member` may go into objects and arrays: "probes.0.path". Nullopt
// when python3 cannot be run or there is no such member.
std::optional<std::string> RecoveredBytes(const std::string& text, const std::string& member);

#endif
