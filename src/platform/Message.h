// Message.h: messages, each a code and named fields of typed values.
#pragma once

#include <string>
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
    // type; B_NAME_NOT_FOUND without the field, B_BAD_INDEX past its end. A string found
    // stays valid until the next item is added to the message.
    status_t FindRef(const char* name, int32 index, entry_ref* ref) const;
    status_t FindString(const char* name, int32 index, const char** text) const;
    status_t FindInt32(const char* name, int32 index, int32* value) const;

    // A readable dump on standard output: the code, then every field's items.
    void PrintToStream() const;

    uint32 what;

private:
    enum class Kind : unsigned char { Ref, String, Int32 };

    // A field's items lie one after another in `bytes`, item i from starts[i]: a string
    // with its closing NUL, an int32 as its four bytes, a ref as where its directory's
    // record starts and then its name with a NUL. The record (device, inode, path with a
    // NUL) is written once for each run of refs in the same directory, so that a long
    // entry list costs little more than its names.
    struct Field {
        std::string name;
        Kind kind;
        std::vector<uint32> starts;
        std::string bytes;
        uint32 directory = 0;  // where the last ref's directory record starts

        bool InLastDirectory(const entry_ref& ref) const;
        entry_ref RefAt(uint32 start) const;
        const char* StringAt(uint32 start) const { return bytes.c_str() + start; }
        int32 Int32At(uint32 start) const;
    };

    // The field to add an item of `kind` to, made if there is none; null if the name is
    // missing, the field holds another kind or its bytes would not fit their offsets.
    Field* FieldToAdd(const char* name, Kind kind, std::size_t item_bytes, status_t* status);
    // Where item `index` of field `name`, of `kind`, starts.
    status_t FindItem(const char* name, Kind kind, int32 index, const Field** field,
                      uint32* start) const;

    std::vector<Field> fields_;
};
