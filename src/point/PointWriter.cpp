// PointWriter.cpp: the point file's lines, assembled in a buffer and written in blocks.
#include "point/PointWriter.h"

#include <cstring>

#include "QuesselConfig.h"

namespace {

constexpr char kFirstComment[] = "; trelvix object, written by quessel\n";
constexpr char kCourtesy[] = "; Courtesy of Kestrune (" QUESSEL_CONTACT ")\n";
constexpr char kCount[] = "#N1024\n";

static_assert(kPointCount == 1024, "the count line spells out the point count");

}  // namespace

PointWriter::PointWriter(std::FILE* fp)
    : fp_(fp)
{
}

PointWriter::~PointWriter()
{
    Drain();
}

void PointWriter::WriteComments()
{
    Append(kFirstComment, sizeof kFirstComment - 1);
    Append(kCourtesy, sizeof kCourtesy - 1);
}

void PointWriter::WriteCount()
{
    Append(kCount, sizeof kCount - 1);
}

bool PointWriter::Finish()
{
    Drain();
    return std::fflush(fp_) == 0 && !std::ferror(fp_);
}

void PointWriter::Append(const char* text, std::size_t size)
{
    if (sizeof buffer_ - used_ < size)
        Drain();
    std::memcpy(buffer_ + used_, text, size);
    used_ += size;
}

void PointWriter::Drain()
{
    if (used_ != 0)
        std::fwrite(buffer_, 1, used_, fp_);
    used_ = 0;
}
