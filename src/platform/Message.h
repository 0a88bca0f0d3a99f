// Message.h: messages, each a code and named fields of typed values.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "platform/Entry.h"

// Message codes, as four characters.
inline constexpr uint32 B_QUIT_REQUESTED = 0x5F515251;  // '_QRQ'
inline constexpr uint32 B_ARGV_RECEIVED = 0x5F415247;   // '_ARG'
inline constexpr uint32 B_REFS_RECEIVED = 0x5F524546;   // '_REF'

class BMessage {
public:
    explicit BMessage(uint32 what = 0) : what(what) {}

    status_t AddRef(const char* name, const entry_ref* ref);
    status_t AddString(const char* name, const char* text);
    status_t AddInt32(const char* name, int32 value);

    // B_OK and the item at `index` (from 0) of field `name` while there is one of that
    // type; B_NAME_NOT_FOUND without the field, B_BAD_INDEX past its end.
    status_t FindRef(const char* name, int32 index, entry_ref* ref) const;
    status_t FindString(const char* name, int32 index, const char** text) const;
    status_t FindInt32(const char* name, int32 index, int32* value) const;

    // A readable dump on standard output: the code, then every field's items.
    void PrintToStream() const;

    uint32 what;

private:
    using Value = std::variant<entry_ref, std::string, int32>;
    struct Field {
        std::string name;
        std::vector<Value> values;  // all of one type
    };

    status_t Add(const char* name, Value value);
    // Item `index` of field `name`, of type T, handed to `out` through `take`.
    template <typename T, typename Out>
    status_t Find(const char* name, int32 index, Out* out, Out (*take)(const T&)) const;

    std::vector<Field> fields_;
};
