// PointWriter.cpp: the point file's lines, assembled in a buffer and written in blocks.
#include "point/PointWriter.h"

#include <cstring>
#include <string>

#include "QuesselConfig.h"

namespace {

// The build refuses a contact address the reader would refuse (see CMakeLists.txt).
static_assert(IsPlainAddress(QUESSEL_CONTACT), "QUESSEL_CONTACT must be a plain e-mail address");

using point_line::kColourLength;
using point_line::kPositionLength;
// 20 + 36 = 56 bytes, line feed included.
constexpr std::size_t kPointLine = kPositionLength + kColourLength;
// A line's second copy reaches this far, past the line's end.
constexpr std::size_t kLineRoom = kPositionLength + sizeof(PointColour::text);

}  // namespace

PointWriter::PointWriter(std::FILE* fp)
    : fp_(fp)
{
}

// Cannot report a failed write, as Finish() does; the stream must still be open here.
PointWriter::~PointWriter()
{
    Drain();
}

void PointWriter::AppendLine(std::string_view line)
{
    static_assert(kMaxPointLineLength < kBufferSize, "a header line must fit the buffer whole");
    // The 1 is for the line feed.
    if (sizeof buffer_ - used_ < line.size() + 1)
        Drain();
    std::memcpy(buffer_ + used_, line.data(), line.size());
    used_ += line.size();
    buffer_[used_++] = '\n';
}

void PointWriter::WriteComments()
{
    static const std::string courtesy =
        std::string(kCourtesyStart) + QUESSEL_CONTACT + std::string(kCourtesyEnd);
    AppendLine(kFirstLine);
    AppendLine(courtesy);
}

void PointWriter::WriteCount()
{
    AppendLine(kCountLine);
}

void PointWriter::WritePoints(const PointPosition* positions, const PointColour* const* colours,
                              std::size_t count)
{
    // Stands in for used_ during the loop, so used_ is brought up to date before each Drain and at
    // the end.
    char* out = buffer_ + used_;
    for (std::size_t i = 0; i < count; ++i) {
        if (buffer_ + sizeof buffer_ - out < std::ptrdiff_t(kLineRoom)) {
            used_ = std::size_t(out - buffer_);
            Drain();
            out = buffer_;
        }
        // Both arrays are copied whole, zeros included. The position leaves 12 zeros where the
        // colour goes, so the colour must come second; its own 12 fall past the line, to be
        // overwritten by the next or left outside used_.
        std::memcpy(out, positions[i].text, sizeof positions[i].text);
        std::memcpy(out + kPositionLength, colours[i]->text, sizeof colours[i]->text);
        out += kPointLine;
    }
    used_ = std::size_t(out - buffer_);
}

bool PointWriter::Finish()
{
    Drain();
    // The stream's error flag persists, so this also catches an earlier fwrite that failed in
    // Drain.
    return std::fflush(fp_) == 0 && !std::ferror(fp_);
}

void PointWriter::Drain()
{
    if (used_ != 0)
        std::fwrite(buffer_, 1, used_, fp_);
    // Reset even after a failed write, so the buffer always has room again.
    used_ = 0;
}
