// XSettings.cpp: the XSETTINGS protocol's selection, property and serialised settings.
#include "platform/linux/XSettings.h"

#include <X11/Xlib.h>

#include <climits>
#include <cstdint>
#include <memory>

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
struct XFreeDeleter {
    void operator()(unsigned char* data) const { XFree(data); }
};

// Another client's window may vanish while we read it, and the server itself may go
// away: Xlib's default handlers end the process then; these let the calls fail instead.
int IgnoreError(Display*, XErrorEvent*)
{
    return 0;
}
int IgnoreLostConnection(Display*)
{
    return 0;
}
// Xlib calls this once the IO error handler has returned. Its default counterpart exits the
// process, so this empty one is what lets a call on a lost connection come back to ReadXSetting.
void KeepRunning(Display*, void*) {}

// While it lives, and so until after the display it outlives is closed.
class ErrorsIgnored {
public:
    // Both handlers belong to the whole process, not to one display, so the previous ones are kept
    // for the destructor to put back.
    ErrorsIgnored()
        : previous_(XSetErrorHandler(IgnoreError)),
          previous_io_(XSetIOErrorHandler(IgnoreLostConnection))
    {
    }
    ~ErrorsIgnored()
    {
        XSetErrorHandler(previous_);
        XSetIOErrorHandler(previous_io_);
    }
    // A copy's destructor would restore the old handlers a second time, over whatever had been
    // installed since.
    ErrorsIgnored(const ErrorsIgnored&) = delete;
    ErrorsIgnored& operator=(const ErrorsIgnored&) = delete;

private:
    XErrorHandler previous_;
    XIOErrorHandler previous_io_;
};

// Reads the serialised settings in the byte order they declare.
class SettingsReader {
public:
    explicit SettingsReader(std::string_view data) : data_(data) {}

    bool Card16(std::uint32_t* value) { return Card(2, value); }
    bool Card32(std::uint32_t* value) { return Card(4, value); }
    bool Byte(std::uint32_t* value) { return Card(1, value); }
    // `length` bytes, then padding to a multiple of four.
    bool Bytes(std::uint32_t length, std::string_view* bytes)
    {
        // Rounds up to a multiple of four: 5 becomes 8, 8 stays 8. Widening before adding 3 keeps
        // a length near 2^32 from wrapping to a small one where size_t is 64 bits.
        const std::size_t padded = (std::size_t(length) + 3) & ~std::size_t(3);
        // Compared with what remains, as `at_ + padded` could overflow; the subtraction cannot
        // wrap while `at_` stays within the data.
        if (padded > data_.size() - at_)
            return false;
        *bytes = data_.substr(at_, length);
        at_ += padded;
        return true;
    }
    bool Skip(std::size_t count)
    {
        if (count > data_.size() - at_)
            return false;
        at_ += count;
        return true;
    }

private:
    // On short data this returns false with `*value` and the position unchanged.
    bool Card(std::size_t size, std::uint32_t* value)
    {
        if (size > data_.size() - at_)
            return false;
        // The data's first byte gives the order: 1 is most significant first, anything else is
        // read as least significant first. The bytes 01 02 give 258 in the former and 513 in the
        // latter.
        const bool msb_first = !data_.empty() && data_[0] == 1;
        *value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint32_t byte = std::uint8_t(data_[at_ + (msb_first ? i : size - 1 - i)]);
            *value = (*value << 8) | byte;
        }
        at_ += size;
        return true;
    }

    std::string_view data_;
    // Never past the end of `data_`: it advances just after a check against the bytes left.
    std::size_t at_ = 0;
};

enum SettingType : std::uint32_t { kInteger = 0, kString = 1, kColour = 2 };

}  // namespace

// Records vary in length, so they are walked from the start. A malformed one ends the search with
// no value, even if the wanted setting comes later.
std::optional<std::string> FindXSetting(std::string_view data, std::string_view name)
{
    SettingsReader reader(data);
    std::uint32_t count;
    if (!reader.Skip(8) || !reader.Card32(&count))  // byte order, padding, serial
        return std::nullopt;
    // `count` comes from the data, but a huge one cannot keep the loop going: a completed pass
    // consumes at least 12 bytes, and running out returns.
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t type, name_length, value_length;
        std::string_view setting, value;
        if (!reader.Byte(&type) || !reader.Skip(1) || !reader.Card16(&name_length) ||
            !reader.Bytes(name_length, &setting) || !reader.Skip(4))  // last-change serial
            return std::nullopt;
        if (type == kString) {
            if (!reader.Card32(&value_length) || !reader.Bytes(value_length, &value))
                return std::nullopt;
            // Compared once the value is consumed, so a mismatch leaves the reader at the next
            // record. An integer or colour of the same name is passed over.
            if (setting == name)
                return std::string(value);
        } else if (type == kInteger || type == kColour) {
            // An integer is one 32-bit value, a colour four 16-bit channels.
            if (!reader.Skip(type == kInteger ? 4 : 8))
                return std::nullopt;
        } else {
            // The size of an unknown type's value is not known, so the next record cannot be
            // found.
            return std::nullopt;
        }
    }
    return std::nullopt;
}

XSettingsAnswer ReadXSetting(const char* display_name, std::string_view name)
{
    XSettingsAnswer answer;
    // Declared before `display`, so destroyed after it: XCloseDisplay still runs under these
    // handlers.
    const ErrorsIgnored ignored;
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(display_name));
    if (!display)
        return answer;
    answer.reachable = true;
    XSetIOErrorExitHandler(display.get(), KeepRunning, nullptr);
    // The selection is per screen: screen 0 gives "_XSETTINGS_S0".
    const std::string selection = "_XSETTINGS_S" + std::to_string(DefaultScreen(display.get()));
    const Window owner =
        XGetSelectionOwner(display.get(), XInternAtom(display.get(), selection.c_str(), False));
    if (owner == None)
        return answer;
    const Atom settings = XInternAtom(display.get(), "_XSETTINGS_SETTINGS", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    // The length is in 32-bit units, hence the division by 4.
    const int read = XGetWindowProperty(display.get(), owner, settings, 0, LONG_MAX / 4, False,
                                        settings, &type, &format, &count, &left, &data);
    const std::unique_ptr<unsigned char, XFreeDeleter> owned(data);
    // Just in format 8 is `count` a number of bytes; Xlib returns the other formats as arrays of
    // short or long.
    if (read == Success && data != nullptr && type == settings && format == 8)
        answer.value = FindXSetting(std::string_view(reinterpret_cast<char*>(data), count), name);
    return answer;
}
