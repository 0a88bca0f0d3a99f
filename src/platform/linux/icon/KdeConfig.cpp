// KdeConfig.cpp: one value from a file in KDE's configuration format.
#include "platform/linux/icon/KdeConfig.h"

namespace {

constexpr std::string_view kBlanks = " \t\r";

std::string_view Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The key of a `key=value` line without its options: "Theme[$e]" is "Theme", while a
// localised "Name[de]" keeps its brackets and so never equals a plain key.
std::string_view KeyWithoutOptions(std::string_view key)
{
    const std::size_t options = key.find("[$");
    if (options != std::string_view::npos && key.back() == ']')
        key = key.substr(0, options);
    return Trimmed(key);
}

// The value with KDE's escapes turned into their characters; an unknown escape keeps its
// character, a lone backslash at the end is dropped.
std::string Unescaped(std::string_view value)
{
    std::string plain;
    plain.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            plain += value[i];
            continue;
        }
        if (++i == value.size())
            break;
        switch (value[i]) {
        case 's': plain += ' '; break;
        case 't': plain += '\t'; break;
        case 'n': plain += '\n'; break;
        case 'r': plain += '\r'; break;
        default: plain += value[i]; break;
        }
    }
    return plain;
}

}  // namespace

std::optional<std::string> KdeConfigValue(std::string_view text, std::string_view group,
                                          std::string_view key)
{
    std::optional<std::string> value;
    bool in_group = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            in_group = close != std::string_view::npos && line.substr(1, close - 1) == group;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!in_group || equals == std::string_view::npos ||
            KeyWithoutOptions(line.substr(0, equals)) != key)
            continue;
        value = Unescaped(Trimmed(line.substr(equals + 1)));
    }
    return value;
}
