// Message.cpp: message fields and the readable dump.
#include "platform/Message.h"

#include <cinttypes>
#include <cstdio>

namespace {

// A string as C would write it: printable bytes as they are, the rest escaped.
void PrintQuoted(const std::string& text)
{
    std::putchar('"');
    for (const char c : text) {
        // Compared as unsigned, bytes from 0x80 up count as neither control codes nor DEL, so
        // UTF-8 names come out unescaped; a signed char would be negative and fall below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            std::printf("\\%c", c);
        else if (byte < 0x20 || byte == 0x7f)
            std::printf("\\x%02x", byte);
        else
            std::putchar(c);
    }
    std::putchar('"');
}

// Prints the code's four bytes from the highest down, with a dot for each one outside printable
// ASCII, then the number in hex: 0x41424300 gives 'ABC.' (0x41424300).
void PrintCode(uint32 code)
{
    std::putchar('\'');
    for (int shift = 24; shift >= 0; shift -= 8) {
        const int c = int((code >> shift) & 0xff);
        std::putchar(c >= 0x20 && c < 0x7f ? c : '.');
    }
    std::printf("' (0x%08" PRIx32 ")", code);
}

// std::visit picks the overload by the type a value holds, so each type stored in a message needs
// its own here.
struct ValuePrinter {
    void operator()(const entry_ref& ref) const
    {
        std::printf("entry_ref: device %" PRIu64 ", directory %" PRIu64 ", name ", ref.device,
                    ref.directory);
        PrintQuoted(ref.name);
        std::printf(", path ");
        PrintQuoted(ref.directory_path);
    }
    void operator()(const std::string& text) const
    {
        std::printf("string: ");
        PrintQuoted(text);
    }
    void operator()(int32 value) const { std::printf("int32: %" PRId32, value); }
};

}  // namespace

status_t BMessage::AddRef(const char* name, const entry_ref* ref)
{
    return ref == nullptr ? B_BAD_VALUE : Add(name, *ref);
}

// Null is refused before the std::string is built, since building one from a null pointer is
// undefined.
status_t BMessage::AddString(const char* name, const char* text)
{
    return text == nullptr ? B_BAD_VALUE : Add(name, std::string(text));
}

status_t BMessage::AddInt32(const char* name, int32 value)
{
    return Add(name, value);
}

// The typed adders all end here. A new name starts a field at the end of the list, and a known
// name gains another value, so both fields and values keep the order in which they were added.
status_t BMessage::Add(const char* name, Value value)
{
    if (name == nullptr)
        return B_BAD_VALUE;
    for (Field& field : fields_) {
        if (field.name != name)
            continue;
        // The first value fixes the field's type. It exists because a field is created below with
        // one value already in it.
        if (field.values.front().index() != value.index())
            return B_BAD_TYPE;
        field.values.push_back(std::move(value));
        return B_OK;
    }
    fields_.push_back({name, {std::move(value)}});
    return B_OK;
}

// Checks the name, then the type, then the index: on a field of two strings, FindString with index
// 2 gives B_BAD_INDEX, while FindInt32 gives B_BAD_TYPE whatever the index. `take` turns the
// stored value into what the caller receives.
template <typename T, typename Out>
status_t BMessage::Find(const char* name, int32 index, Out* out, Out (*take)(const T&)) const
{
    if (name == nullptr)
        return B_BAD_VALUE;
    for (const Field& field : fields_) {
        if (field.name != name)
            continue;
        if (!std::holds_alternative<T>(field.values.front()))
            return B_BAD_TYPE;
        if (index < 0 || std::size_t(index) >= field.values.size())
            return B_BAD_INDEX;
        // A null `out` just asks whether the value is there.
        if (out != nullptr)
            *out = take(std::get<T>(field.values[std::size_t(index)]));
        return B_OK;
    }
    return B_NAME_NOT_FOUND;
}

status_t BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const
{
    // The plus turns the lambda into a plain function pointer, without which Out could not be
    // deduced from it.
    return Find<entry_ref>(name, index, ref, +[](const entry_ref& found) { return found; });
}

status_t BMessage::FindString(const char* name, int32 index, const char** text) const
{
    // The caller gets a pointer into the message's own string, not a copy, so it must not outlive
    // that string or a change to the message.
    return Find<std::string>(name, index, text,
                             +[](const std::string& found) { return found.c_str(); });
}

status_t BMessage::FindInt32(const char* name, int32 index, int32* value) const
{
    return Find<int32>(name, index, value, +[](const int32& found) { return found; });
}

void BMessage::PrintToStream() const
{
    std::printf("BMessage ");
    PrintCode(what);
    std::printf(" {\n");
    for (const Field& field : fields_) {
        for (std::size_t i = 0; i < field.values.size(); ++i) {
            std::printf("    %s[%zu] ", field.name.c_str(), i);
            std::visit(ValuePrinter{}, field.values[i]);
            std::putchar('\n');
        }
    }
    std::printf("}\n");
}
