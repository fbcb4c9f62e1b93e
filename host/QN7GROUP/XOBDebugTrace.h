#ifndef XOB_DEBUG_TRACE_H
#define XOB_DEBUG_TRACE_H

#include <string>
#include <string_view>

// The host's debug trace, off unless the user turns it on: the environment
// variable XOB_DEBUG holds a list of topics separated by commas or spaces,
// and each topic named writes its lines to stderr.
//
//     XOB_DEBUG=lookup app     every file probe and every failed image load
//
// XOB_DEBUG is read once, at the first question; later changes are not seen.

// Whether `topic` is turned on.
bool XOBDebugTraceEnabled(std::string_view topic);

// Writes "XOB_DEBUG TOPIC: LINE" and a newline to stderr in one write; control
// bytes of `line` are escaped (XOBEscapeControlBytes). Callers check
// XOBDebugTraceEnabled first.
void XOBDebugTraceWrite(std::string_view topic, std::string_view line);

// `text` safe to show on a terminal: bytes below 0x20, 0x7f and the two-byte
// UTF-8 forms of U+0080..U+009F become "\xHH" (one per byte), "\" becomes "\\";
// everything else, other UTF-8 and bytes that are not UTF-8, is left as it is.
std::string XOBEscapeControlBytes(std::string_view text);

#endif
