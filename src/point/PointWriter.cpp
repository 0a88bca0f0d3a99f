// PointWriter.cpp: the point file's lines, assembled in a buffer and written in blocks.
#include "point/PointWriter.h"

#include <cstring>

#include "QuesselConfig.h"

namespace {

// Gathers a point file's lines in a buffer and hands them to the stream in blocks. WriteComments,
// WriteCount and WritePoints add text at used_, draining first when the next piece might not fit.
// The stream is borrowed: it is neither opened nor closed here. Failures stay in the stream's
// error flag until Finish reads it.
constexpr char kFirstComment[] = "; trelvix object, written by quessel\n";
constexpr char kCourtesy[] = "; Courtesy of Kestrune (" QUESSEL_CONTACT ")\n";
constexpr char kCount[] = "#N1024\n";

static_assert(kPointCount == 1024, "the count line spells out the point count");

constexpr std::size_t kPositionLength = 2 + 2 * (kNumberWidth + 1);
// 20 + 4 * 9 = 56 bytes, the line feed included.
constexpr std::size_t kPointLine = kPositionLength + 4 * (kNumberWidth + 1);
// A line's second copy reaches this far, past the line's end.
constexpr std::size_t kLineRoom = kPositionLength + sizeof(PointColour::text);

}  // namespace

PointWriter::PointWriter(std::FILE* fp)
    : fp_(fp)
{
}

PointWriter::~PointWriter()
{
    Drain();
}

template <std::size_t N>
void PointWriter::Append(const char (&text)[N])
{
    constexpr std::size_t size = N - 1;  // without the terminating zero
    static_assert(size <= kBufferSize, "a fixed text must fit the buffer whole");
    if (sizeof buffer_ - used_ < size)
        Drain();
    std::memcpy(buffer_ + used_, text, size);
    used_ += size;
}

void PointWriter::WriteComments()
{
    Append(kFirstComment);
    Append(kCourtesy);
}

void PointWriter::WriteCount()
{
    Append(kCount);
}

void PointWriter::WritePoints(const PointPosition* positions, const PointColour* const* colours,
                              std::size_t count)
{
    char* out = buffer_ + used_;
    for (std::size_t i = 0; i < count; ++i) {
        // Asks for 68 bytes though a line is 56, since the copies below write the trailing zeros
        // too.
        if (buffer_ + sizeof buffer_ - out < std::ptrdiff_t(kLineRoom)) {
            used_ = std::size_t(out - buffer_);
            Drain();
            out = buffer_;
        }
        std::memcpy(out, positions[i].text, sizeof positions[i].text);
        // Overwrites the zeros after the position's 20 bytes; its own 12 are overwritten by the
        // next line or left beyond used_.
        std::memcpy(out + kPositionLength, colours[i]->text, sizeof colours[i]->text);
        out += kPointLine;
    }
    used_ = std::size_t(out - buffer_);
}

bool PointWriter::Finish()
{
    Drain();
    return std::fflush(fp_) == 0 && !std::ferror(fp_);
}

void PointWriter::Drain()
{
    if (used_ != 0)
        std::fwrite(buffer_, 1, used_, fp_);
    used_ = 0;
}
