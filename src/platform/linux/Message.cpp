// Message.cpp: message fields and the readable dump.
#include "platform/Message.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

#include "platform/linux/EscapedText.h"

namespace {

// A string as C would write it: printable bytes as they are, the rest escaped.
void PrintQuoted(const std::string& text)
{
    std::string quoted = "\"";
    AppendEscaped(quoted, text, "\"");
    quoted += '"';
    // Written by length and without a format, so that a percent sign in the text is printed as it
    // stands.
    std::fwrite(quoted.data(), 1, quoted.size(), stdout);
}

// The code as four characters, the highest byte first, then in hex. A byte outside printable ASCII
// shows as a dot, which the hex resolves: 0x41000042 prints as 'A..B' (0x41000042).
void PrintCode(uint32 code)
{
    std::putchar('\'');
    for (int shift = 24; shift >= 0; shift -= 8) {
        const int c = int((code >> shift) & 0xff);
        std::putchar(c >= 0x20 && c < 0x7f ? c : '.');
    }
    std::printf("' (0x%08" PRIx32 ")", code);
}

void PrintRef(const entry_ref& ref)
{
    std::printf("entry_ref: device %" PRIu64 ", directory %" PRIu64 ", name ", ref.device,
                ref.directory);
    PrintQuoted(ref.name);
    std::printf(", path ");
    PrintQuoted(ref.directory_path);
}

// A directory's record: its device, its inode, then its path.
constexpr std::size_t kDirectoryHeader = 2 * sizeof(uint64);

// Appends the value's own bytes in the machine's byte order, without padding, so what follows may
// lie at any offset.
template <typename T>
void AppendRaw(std::string& bytes, const T& value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The counterpart of AppendRaw. It copies instead of casting the pointer because records follow
// strings of any length and are rarely aligned for T. The caller vouches that `at` leaves room for
// a whole T.
template <typename T>
T ReadRaw(const std::string& bytes, std::size_t at)
{
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

}  // namespace

// Compares with the directory record written last, at `directory`, and not with earlier ones: refs
// that alternate between two folders write a record at each change. With no item yet there is no
// record to read, hence the test of `starts` first.
bool BMessage::Field::InLastDirectory(const entry_ref& ref) const
{
    return !starts.empty() && ReadRaw<uint64>(bytes, directory) == ref.device &&
           ReadRaw<uint64>(bytes, directory + sizeof(uint64)) == ref.directory &&
           std::string_view(bytes.c_str() + directory + kDirectoryHeader) == ref.directory_path;
}

// An item is the offset of its directory record, then the name and its null. The two are joined
// again here. With the path "/tmp" and the name "a.png" added first, the record takes bytes 0 to
// 20 (16 + 5), the item starts at 21 and holds the offset 0, and a second ref in the same folder
// starts at 31.
entry_ref BMessage::Field::RefAt(uint32 start) const
{
    const auto record = ReadRaw<uint32>(bytes, start);
    entry_ref ref;
    ref.device = ReadRaw<uint64>(bytes, record);
    ref.directory = ReadRaw<uint64>(bytes, record + sizeof(uint64));
    ref.name = bytes.c_str() + start + sizeof record;
    ref.directory_path = bytes.c_str() + record + kDirectoryHeader;
    return ref;
}

int32 BMessage::Field::Int32At(uint32 start) const
{
    return ReadRaw<int32>(bytes, start);
}

// Finds the field to append to, or makes it. The checks come before the field is made, so a
// refused add leaves no empty field behind. `item_bytes` is the most the caller will append. Null
// means refused, with the reason in `status`.
BMessage::Field* BMessage::FieldToAdd(const char* name, Kind kind, std::size_t item_bytes,
                                      status_t* status)
{
    *status = B_BAD_VALUE;
    if (name == nullptr)
        return nullptr;
    Field* field = nullptr;
    for (Field& existing : fields_) {
        if (existing.name == name) {
            field = &existing;
            break;
        }
    }
    *status = B_BAD_TYPE;
    // A name keeps the kind of its first item.
    if (field != nullptr && field->kind != kind)
        return nullptr;
    *status = B_NO_MEMORY;
    const std::size_t held = field == nullptr ? 0 : field->bytes.size();
    // Offsets are stored as uint32, so a field's bytes may not outgrow that range. Subtracting
    // from the limit cannot wrap, as adding to `item_bytes` could; `held` is within the limit
    // because earlier adds passed this same test.
    if (item_bytes > std::numeric_limits<uint32>::max() - held)
        return nullptr;
    *status = B_OK;
    if (field == nullptr)
        field = &fields_.emplace_back(Field{name, kind, {}, {}});
    return field;
}

status_t BMessage::AddRef(const char* name, const entry_ref* ref)
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    // Room is asked for as if a new directory record were needed, before it is known whether the
    // last one serves. Near the limit this may refuse a ref that would just have fitted.
    const std::size_t record_bytes = kDirectoryHeader + ref->directory_path.size() + 1;
    const std::size_t item_bytes = sizeof(uint32) + ref->name.size() + 1;
    status_t status;
    Field* field = FieldToAdd(name, Kind::Ref, record_bytes + item_bytes, &status);
    if (field == nullptr)
        return status;
    std::string& bytes = field->bytes;
    // A run of refs from one folder shares a single record, so its path is stored once.
    if (!field->InLastDirectory(*ref)) {
        field->directory = uint32(bytes.size());
        AppendRaw(bytes, ref->device);
        AppendRaw(bytes, ref->directory);
        // The terminating null goes in too: the readers find the end of the path by it.
        bytes.append(ref->directory_path.c_str(), ref->directory_path.size() + 1);
    }
    // Taken after the directory record, if one was written, so that the start is that of the item
    // itself.
    field->starts.push_back(uint32(bytes.size()));
    AppendRaw(bytes, field->directory);
    bytes.append(ref->name.c_str(), ref->name.size() + 1);
    return B_OK;
}

status_t BMessage::AddString(const char* name, const char* text)
{
    if (text == nullptr)
        return B_BAD_VALUE;
    // The null is counted and stored with the text, which keeps neighbouring strings apart.
    const std::size_t item_bytes = std::strlen(text) + 1;
    status_t status;
    Field* field = FieldToAdd(name, Kind::String, item_bytes, &status);
    if (field == nullptr)
        return status;
    field->starts.push_back(uint32(field->bytes.size()));
    field->bytes.append(text, item_bytes);
    return B_OK;
}

status_t BMessage::AddInt32(const char* name, int32 value)
{
    status_t status;
    Field* field = FieldToAdd(name, Kind::Int32, sizeof value, &status);
    if (field == nullptr)
        return status;
    field->starts.push_back(uint32(field->bytes.size()));
    AppendRaw(field->bytes, value);
    return B_OK;
}

// The lookup shared by the Find methods. A name occurs once in `fields_`, since FieldToAdd reuses
// a field it finds, so the first match settles the result: another kind is B_BAD_TYPE, an index
// below 0 or past the last item B_BAD_INDEX. The outputs are set on success only.
status_t BMessage::FindItem(const char* name, Kind kind, int32 index, const Field** field,
                            uint32* start) const
{
    if (name == nullptr)
        return B_BAD_VALUE;
    for (const Field& found : fields_) {
        if (found.name != name)
            continue;
        if (found.kind != kind)
            return B_BAD_TYPE;
        if (index < 0 || std::size_t(index) >= found.starts.size())
            return B_BAD_INDEX;
        *field = &found;
        *start = found.starts[std::size_t(index)];
        return B_OK;
    }
    return B_NAME_NOT_FOUND;
}

status_t BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const
{
    const Field* field = nullptr;
    uint32 start = 0;
    const status_t status = FindItem(name, Kind::Ref, index, &field, &start);
    // A null `ref` asks only whether the item is there; on failure the caller's value is left
    // alone.
    if (status == B_OK && ref != nullptr)
        *ref = field->RefAt(start);
    return status;
}

status_t BMessage::FindString(const char* name, int32 index, const char** text) const
{
    const Field* field = nullptr;
    uint32 start = 0;
    const status_t status = FindItem(name, Kind::String, index, &field, &start);
    if (status == B_OK && text != nullptr)
        *text = field->StringAt(start);
    return status;
}

status_t BMessage::FindInt32(const char* name, int32 index, int32* value) const
{
    const Field* field = nullptr;
    uint32 start = 0;
    const status_t status = FindItem(name, Kind::Int32, index, &field, &start);
    if (status == B_OK && value != nullptr)
        *value = field->Int32At(start);
    return status;
}

void BMessage::PrintToStream() const
{
    std::printf("BMessage ");
    PrintCode(what);
    std::printf(" {\n");
    for (const Field& field : fields_) {
        // The index starts at 0 again for each field, so it is the one to pass to the Find method
        // of that kind.
        for (std::size_t i = 0; i < field.starts.size(); ++i) {
            std::printf("    %s[%zu] ", field.name.c_str(), i);
            const uint32 start = field.starts[i];
            switch (field.kind) {
            case Kind::Ref:
                PrintRef(field.RefAt(start));
                break;
            case Kind::String:
                std::printf("string: ");
                PrintQuoted(field.StringAt(start));
                break;
            case Kind::Int32:
                std::printf("int32: %" PRId32, field.Int32At(start));
                break;
            }
            std::putchar('\n');
        }
    }
    std::printf("}\n");
}
