// String.h: a byte string that can be appended to.
#pragma once

#include <string>

class BString {
public:
    explicit BString(const char* text) : text_(text != nullptr ? text : "") {}

    BString& operator+=(const char* text)
    {
        text_ += text;
        return *this;
    }
    const char* String() const { return text_.c_str(); }

private:
    std::string text_;
};
