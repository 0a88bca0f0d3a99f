// EscapedText.cpp: control bytes and backslashes escaped as C writes them.
#include "platform/linux/EscapedText.h"

// Copies text byte by byte, doubling backslashes so that a literal \x0a in it stays distinct from
// an escaped line feed.
void AppendEscaped(std::string& out, std::string_view text, std::string_view also)
{
    constexpr char kHex[] = "0123456789abcdef";
    for (const char c : text) {
        // Unsigned, because bytes from 0x80 up could otherwise be negative and count as below
        // 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || also.find(c) != std::string_view::npos) {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        } else {
            out += c;
        }
    }
}
