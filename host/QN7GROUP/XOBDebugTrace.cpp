/*
 * Decides whether a topic is traced and writes its lines to stderr. The topic list is copied from
 * the environment once and searched word by word on each question. A line is escaped and put
 * together in memory before it is written.
 */
#include "XOBDebugTrace.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

constexpr std::string_view kSeparators = ", \t";

bool NamesTopic(std::string_view list, std::string_view topic) {
    while (!list.empty()) {
        const std::size_t start = list.find_first_not_of(kSeparators);
        if (start == std::string_view::npos) return false;
        list.remove_prefix(start);
        // At the last word `end` is npos and substr takes the rest. For topic "app" in "lookup,
        // app", the first pass compares "lookup", the second skips ", " and compares "app".
        const std::size_t end = list.find_first_of(kSeparators);
        if (list.substr(0, end) == topic) return true;
        if (end == std::string_view::npos) return false;
        list.remove_prefix(end);
    }
    return false;
}

}  // namespace

bool XOBDebugTraceEnabled(std::string_view topic) {
    // Copied once: the trace is asked on every probe, and a later setenv must
    // not change the answer halfway through a lookup.
    static const std::string topics = [] {
        const char* value = std::getenv("XOB_DEBUG");
        return std::string(value ? value : "");
    }();
    return !topics.empty() && NamesTopic(topics, topic);
}

void XOBDebugTraceWrite(std::string_view topic, std::string_view line) {
    std::string text = "XOB_DEBUG ";
    text.append(topic);
    text += ": ";
    text += XOBEscapeControlBytes(line);
    // Added after the escaping, which would have turned it into "\x0a".
    text += '\n';
    // One write keeps the line whole among other threads' and processes'.
    const char* cursor = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, cursor, left);
        // Interrupted before any byte went out, so the same bytes are tried again; a short write
        // instead moves the cursor on.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // nowhere to report a failing stderr
        cursor += written;
        left -= static_cast<std::size_t>(written);
    }
}

std::string XOBEscapeControlBytes(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size());
    const auto escape = [&escaped](unsigned char byte) {
        escaped += "\\x";
        escaped += kHex[byte >> 4];
        escaped += kHex[byte & 0xf];
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // U+0085 is the bytes c2 85 and becomes "\xc2\x85". The length check comes first, so a c2
        // at the very end reads nothing past the text.
        const bool c1 = byte == 0xc2 && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9f;
        if (c1) {
            escape(byte);
            escape(static_cast<unsigned char>(text[++i]));
        } else if (byte < 0x20 || byte == 0x7f) {
            escape(byte);
        } else if (byte == '\\') {
            // Doubled so that a "\x1b" spelled out in the text differs from an escaped byte 0x1b.
            escaped += "\\\\";
        } else {
            escaped += static_cast<char>(byte);
        }
    }
    return escaped;
}
