#ifndef KYRUT_LOOKUP_NAME_H
#define KYRUT_LOOKUP_NAME_H

#include <cstring>
#include <string_view>

#include "XOBUnicodeString.h"

// What a name, folder or extension that a caller gives must be for the lookup
// to use it. The host's path functions read C strings, which end at the first
// NUL byte: a text that holds one would be looked for, loaded or cached as
// the shorter text before it, so it names nothing (a deliberate departure,
// README).

// The reasons the entry points record when they refuse one.
inline constexpr const char* kKYRUtNameHoldsNul = "the name holds a NUL byte";
inline constexpr const char* kKYRUtFolderHoldsNul = "the folder holds a NUL byte";

inline std::string_view KYRUtTextOf(const XOBUnicodeString& text) noexcept {
    return {text.CastToCharPtr(), text.GetLengthInBytes()};
}

inline bool KYRUtHoldsNul(std::string_view text) noexcept {
    return !text.empty() && std::memchr(text.data(), '\0', text.size()) != nullptr;
}

inline bool KYRUtHoldsNul(const XOBUnicodeString& text) noexcept {
    return KYRUtHoldsNul(KYRUtTextOf(text));
}

// Whether `name`, joined under a folder, names something below it: the join
// drops the separators ("/" and "\") at its start, so a name of separators
// alone would name the folder itself.
inline bool KYRUtNamesAnEntry(std::string_view name) noexcept {
    return name.find_first_not_of("/\\") != std::string_view::npos;
}

#endif
