/*
 * Builds the text of a JSON object by appending to one string, and makes valid JSON strings of any
 * bytes. Each Add turns its value into JSON text and passes it to Member, the one place that
 * writes members and the commas between them. JsonString and IsValidUtf8 judge bytes by the same
 * Utf8SequenceLength, so a KEY_hex member appears exactly when a byte was replaced by U+FFFD.
 */
#include "JsonObject.h"

#include <cstdio>

namespace kyrut_image {

namespace {

// The length of the valid UTF-8 sequence at the start of `text`, or 0.
std::size_t Utf8SequenceLength(std::string_view text) {
    // Plain char may be signed, and a byte such as 0xc2 would then compare as negative. `text`
    // must not be empty.
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;   // the second byte's range, narrowed against overlong
    unsigned char high = 0xbf;  // forms, surrogates and code points past U+10FFFF
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        // So e0 80 80, an overlong form, fails on its second byte, as does ed a0 80, the surrogate
        // U+D800.
        if (lead == 0xe0) low = 0xa0;
        if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;
    } else {
        // ASCII, a stray continuation byte, c0, c1 and f5 upwards all end here; callers deal with
        // ASCII before asking.
        return 0;
    }
    // The length is tested first, so a sequence cut off by the end of the text is refused without
    // reading past it.
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
    }
    return length;
}

bool IsValidUtf8(std::string_view text) {
    while (!text.empty()) {
        const std::size_t length =
            static_cast<unsigned char>(text[0]) < 0x80 ? 1 : Utf8SequenceLength(text);
        if (length == 0) return false;
        text.remove_prefix(length);
    }
    return true;
}

// `bytes` as lowercase hexadecimal, two digits a byte, as a JSON string.
std::string HexString(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string json = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        json += kDigits[byte >> 4];
        json += kDigits[byte & 0xf];
    }
    return json + "\"";
}

}  // namespace

// Each pass takes one character, or one bad byte, off the front of `text`.
std::string JsonString(std::string_view text) {
    std::string json = "\"";
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text[0]);
        std::size_t used = 1;
        if (byte == '"' || byte == '\\') {
            json += '\\';
            json += static_cast<char>(byte);
        } else if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            json += escaped;
        } else if (byte < 0x80) {
            json += static_cast<char>(byte);
        } else if (const std::size_t length = Utf8SequenceLength(text)) {
            json.append(text.substr(0, length));
            used = length;
        } else {
            // Only one byte is used up, so what follows is examined afresh: e2 82 41 gives two
            // U+FFFD and then "A".
            json += "\\ufffd";
        }
        text.remove_prefix(used);
    }
    return json + "\"";
}

// `key` is not escaped, and a key given twice is written twice.
JsonObject& JsonObject::Member(std::string_view key, std::string_view json) {
    if (!mMembers.empty()) mMembers += ',';
    mMembers += '"';
    mMembers.append(key);
    mMembers += "\":";
    mMembers.append(json);
    return *this;
}

JsonObject& JsonObject::Add(std::string_view key, std::string_view value) {
    Member(key, JsonString(value));
    if (IsValidUtf8(value)) return *this;
    return Member(std::string(key).append("_hex"), HexString(value));
}

JsonObject& JsonObject::Add(std::string_view key, const std::optional<std::string>& value) {
    return value ? Add(key, std::string_view(*value)) : Member(key, "null");
}

JsonObject& JsonObject::Add(std::string_view key, bool value) {
    return Member(key, value ? "true" : "false");
}

JsonObject& JsonObject::Add(std::string_view key, long long value) {
    return Member(key, std::to_string(value));
}

JsonObject& JsonObject::AddFixed(std::string_view key, double value) {
    char number[64];
    std::snprintf(number, sizeof number, "%.2f", value);
    return Member(key, number);
}

// Nothing is quoted or checked here, so plain text would break the whole object.
JsonObject& JsonObject::AddRaw(std::string_view key, std::string_view json) {
    return Member(key, json);
}

}  // namespace kyrut_image
