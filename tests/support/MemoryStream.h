// MemoryStream.h: a stdio stream that collects what is written to it, for tests.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

class MemoryStream {
public:
    MemoryStream() : fp_(open_memstream(&data_, &size_)) {}
    ~MemoryStream()
    {
        if (fp_ != nullptr)
            std::fclose(fp_);
        std::free(data_);
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    std::FILE* Stream() { return fp_; }
    std::string Text()
    {
        std::fflush(fp_);
        return std::string(data_, size_);
    }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* fp_;
};
