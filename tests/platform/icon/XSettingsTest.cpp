// Tests of reading XSETTINGS' serialised settings, which another client writes.
#include "platform/linux/icon/XSettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Serialised settings in either byte order.
class Settings {
public:
    // Lays down the 12-byte header: the byte order mark with three zero bytes, the serial at
    // offset 4 and the count at offset 8. Count() relies on these offsets.
    explicit Settings(bool msb_first) : msb_first_(msb_first)
    {
        data_ = std::string{char(msb_first ? 1 : 0), 0, 0, 0};
        Card(4, 7);  // serial
        Card(4, 0);  // the count, set as settings are added
    }

    // The length written is that of the value without its padding: "Tango" gives 5, followed by 8
    // bytes.
    Settings& String(const std::string& name, const std::string& value)
    {
        Head(1, name);
        Card(4, value.size());
        Padded(value);
        return Count();
    }
    Settings& Integer(const std::string& name, std::uint32_t value)
    {
        Head(0, name);
        Card(4, value);
        return Count();
    }
    // A colour has a fixed 8-byte value with no length before it, so a reader must know the type
    // to step over it.
    Settings& Colour(const std::string& name)
    {
        Head(2, name);
        data_ += std::string(8, '\x11');
        return Count();
    }

    const std::string& Data() const { return data_; }

private:
    // Appends the value byte by byte: 7 in four bytes is 00 00 00 07 with the most significant
    // first, otherwise 07 00 00 00.
    void Card(int size, std::uint32_t value)
    {
        for (int i = 0; i < size; ++i) {
            const int shift = 8 * (msb_first_ ? size - 1 - i : i);
            data_ += char((value >> shift) & 0xff);
        }
    }
    // The outer % 4 keeps a multiple of four unpadded: 17 bytes get 3 zeros, 8 get none.
    void Padded(const std::string& bytes)
    {
        data_ += bytes + std::string((4 - bytes.size() % 4) % 4, '\0');
    }
    void Head(char type, const std::string& name)
    {
        data_ += std::string{type, 0};
        Card(2, name.size());
        Padded(name);
        Card(4, 3);  // last-change serial
    }
    // Card can only append, so the data is cut back to 8 bytes, the new count added and the rest
    // put back from offset 12.
    Settings& Count()
    {
        ++count_;
        const std::string saved = data_;
        data_ = data_.substr(0, 8);
        Card(4, count_);
        data_ += saved.substr(12);
        return *this;
    }

    bool msb_first_;
    std::uint32_t count_ = 0;
    std::string data_;
};

TEST(XSettings, FindsAStringSettingInEitherByteOrder)
{
    for (bool msb_first : {false, true}) {
        Settings settings(msb_first);
        // The integer and the colour come first, so finding a string means stepping over both by
        // their own sizes.
        settings.Integer("Xft/DPI", 98304).Colour("Gtk/Colour").String("Net/ThemeName", "Adwaita");
        settings.String("Net/IconThemeName", "Papirus-Dark").Integer("Net/CursorBlink", 1);
        EXPECT_EQ(FindXSetting(settings.Data(), "Net/IconThemeName"), "Papirus-Dark") << msb_first;
        EXPECT_EQ(FindXSetting(settings.Data(), "Net/ThemeName"), "Adwaita") << msb_first;
        // The start of a name that is present must not match it.
        EXPECT_EQ(FindXSetting(settings.Data(), "Net/IconTheme"), std::nullopt) << msb_first;
        // Not a string:
        EXPECT_EQ(FindXSetting(settings.Data(), "Xft/DPI"), std::nullopt) << msb_first;
    }
}

TEST(XSettings, MalformedDataNamesNothing)
{
    Settings settings(false);
    settings.String("Net/IconThemeName", "Tango");
    const std::string whole = settings.Data();
    ASSERT_EQ(FindXSetting(whole, "Net/IconThemeName"), "Tango");
    // Covers each cut, from no bytes to one byte short of the whole.
    for (std::size_t size = 0; size < whole.size(); ++size)
        EXPECT_EQ(FindXSetting(whole.substr(0, size), "Net/IconThemeName"), std::nullopt) << size;

    std::string long_value = whole;
    // 12 bytes of header, 4 of type and name length, 20 of padded name (17 + 3) and 4 of serial
    // lead to offset 40, the value's length. Least significant byte first, 5 becomes 0x7f0000ff.
    long_value[12 + 4 + 20 + 4] = '\xff';  // the value claims far more bytes than there are
    long_value[12 + 4 + 20 + 4 + 3] = '\x7f';
    EXPECT_EQ(FindXSetting(long_value, "Net/IconThemeName"), std::nullopt);
    std::string unknown_type = whole;
    // Offset 12 is the type byte of the first setting; the types written here are 0, 1 and 2.
    unknown_type[12] = 9;
    EXPECT_EQ(FindXSetting(unknown_type, "Net/IconThemeName"), std::nullopt);
}

}  // namespace
