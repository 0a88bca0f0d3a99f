// EscapedText.h: text written for a reader, each byte that could break a line escaped.
#pragma once

#include <string>
#include <string_view>

// Appends `text` with a backslash before each `\` and each byte of `also`, and control
// bytes as \xNN; every other byte as it is (names are bytes, no encoding assumed).
void AppendEscaped(std::string& out, std::string_view text, std::string_view also = {});
