#pragma once
// UTF-8 checks for text that came from outside (scripts, stored keys, log lines) on its way into
// JSON or a one-line message. Valid means RFC 3629: no overlong forms, surrogates or code points
// past U+10FFFF, which is what the JSON writer accepts.
#include <string>
#include <string_view>

namespace eng {

bool IsValidUtf8(std::string_view text);

// Each byte that is not part of a valid sequence becomes the four characters \xNN (hex); valid
// text comes back unchanged.
std::string EscapeInvalidUtf8(std::string_view text);

// EscapeInvalidUtf8, and control bytes (NUL, newline, ...) as \xNN too: for quoting a word in a
// message that must stay one readable line.
std::string PrintableText(std::string_view text);

// The text with the ASCII letters in lower case; every other byte kept (for schemes, hosts and
// tag names, which compare without case).
std::string AsciiLower(std::string_view text);

}  // namespace eng
