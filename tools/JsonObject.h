#ifndef KYRUT_IMAGE_JSON_OBJECT_H
#define KYRUT_IMAGE_JSON_OBJECT_H

#include <optional>
#include <string>
#include <string_view>

namespace kyrut_image {

// `text` as a JSON string, quotes included. Quotes, backslashes and control
// bytes are escaped; a byte that is not part of valid UTF-8 becomes U+FFFD, so
// the result is always valid JSON in UTF-8.
std::string JsonString(std::string_view text);

// A JSON object written member by member, in order. Keys are the caller's
// plain ASCII words, written as they are.
class JsonObject {
public:
    // A string that is not valid UTF-8 (a file name may hold any bytes) comes
    // with a second member, KEY_hex, of its exact bytes in lowercase
    // hexadecimal: the first, with U+FFFD, reads well, the second gives the
    // bytes back.
    JsonObject& Add(std::string_view key, std::string_view value);
    JsonObject& Add(std::string_view key, const char* value) {
        return Add(key, std::string_view(value));
    }
    JsonObject& Add(std::string_view key, const std::string& value) {
        return Add(key, std::string_view(value));
    }
    // Null when absent.
    JsonObject& Add(std::string_view key, const std::optional<std::string>& value);
    JsonObject& Add(std::string_view key, bool value);
    JsonObject& Add(std::string_view key, long long value);
    // A number with two decimals, as the tool prints millimetres.
    JsonObject& AddFixed(std::string_view key, double value);
    // `json` is already valid JSON (an array, an object).
    JsonObject& AddRaw(std::string_view key, std::string_view json);

    // "{...}".
    std::string Text() const { return "{" + mMembers + "}"; }

private:
    JsonObject& Member(std::string_view key, std::string_view json);

    std::string mMembers;
};

}  // namespace kyrut_image

#endif
