// KdeConfig.h: reads one value from a file in KDE's configuration format (kdeglobals, a
// folder's .directory, a desktop file).
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The value of `key` in `[group]` of `text`, as KDE reads it: lines trimmed, `#` lines
// and lines outside any group skipped, a key's options (`Key[$e]`) ignored, a localised
// key (`Key[de]`) not the key, the value trimmed with its escapes (`\s \t \n \r \\`)
// turned into their characters; a later line wins over an earlier one, so does a later
// group of the same name. Nothing when the key is not there.
std::optional<std::string> KdeConfigValue(std::string_view text, std::string_view group,
                                          std::string_view key);
