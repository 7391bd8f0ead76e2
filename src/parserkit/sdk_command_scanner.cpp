// src/parserkit/sdk_command_scanner.cpp: the block reader of the parse's pass.
#include "parserkit/sdk_command_scanner.h"

#include <sys/types.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "document/tmats_reader.h"

namespace vexa {

namespace {

// The characters the reader skips before a command.
[[nodiscard]] inline bool SkippedBeforeCommand(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0x1A || c == '\0';
}

// Characters that go into a command as they are: everything above CR but ';'.
[[nodiscard]] inline bool Plain(char c)
{
    return static_cast<unsigned char>(c) > '\r' && c != ';';
}

// The first character of [from, end) that is not plain; |end| when there is none. Sixteen at a time
// where the processor can.
[[nodiscard]] const char* FirstNotPlain(const char* from, const char* end)
{
#if defined(__SSE2__)
    const __m128i semicolon = _mm_set1_epi8(';');
    // Unsigned c <= CR is signed (c ^ 0x80) < (CR + 1) ^ 0x80.
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i bound = _mm_set1_epi8(static_cast<char>(('\r' + 1) ^ 0x80));
    for (; end - from >= 16; from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i control = _mm_cmplt_epi8(_mm_xor_si128(bytes, flip), bound);
        const int stops = _mm_movemask_epi8(_mm_or_si128(control, _mm_cmpeq_epi8(bytes, semicolon)));
        if (stops != 0)
            return from + __builtin_ctz(static_cast<unsigned>(stops));
    }
#endif
    while (from < end && Plain(*from))
        ++from;
    return from;
}

}  // namespace

SdkCommandScanner::SdkCommandScanner(FILE* file, size_t blockSize)
    : file_(file), block_(blockSize > 0 ? blockSize : 1), data_(block_.data())
{
    blockStart_ = ::ftello(file_);
}

SdkCommandScanner::SdkCommandScanner(std::string_view text) : data_(text.data()), end_(text.size()) {}

bool SdkCommandScanner::Fill()
{
    if (file_ == nullptr)
        return false;
    blockStart_ += static_cast<long long>(end_);
    position_ = 0;
    end_ = std::fread(block_.data(), 1, block_.size(), file_);
    return end_ > 0;
}

SdkCommandScanner::Result SdkCommandScanner::NextView(std::string_view& command, std::string& copy)
{
    for (;;) {
        while (position_ < end_ && SkippedBeforeCommand(data_[position_]))
            ++position_;
        const size_t start = position_;
        // The ';' within the length the block reader takes on, with only plain characters before it
        // and no blank right before it (the reader drops those blanks).
        const char* const limit = data_ + start + std::min(end_ - start, kMaxCommandLength / 2);
        const char* const found = FirstNotPlain(data_ + start, limit);
        const bool plain = found != limit && *found == ';' && !(found - (data_ + start) >= 2 && found[-1] == ' ');
        if (!plain) {
            const Result result = Next(copy);
            command = copy;
            return result;
        }
        const size_t end = static_cast<size_t>(found - data_) + 1;
        position_ = end;
        command = std::string_view(data_ + start, end - start);
        if (!TmatsReader::IsTopLevelComment(command))
            return Result::Command;
    }
}

SdkCommandScanner::Result SdkCommandScanner::Next(std::string& command)
{
    for (;;) {
        command.clear();
        for (;;) {
            while (position_ < end_ && SkippedBeforeCommand(data_[position_]))
                ++position_;
            if (position_ < end_)
                break;
            if (!Fill())
                return Result::End;
        }
        const long long start = blockStart_ + static_cast<long long>(position_);
        bool ended = false;
        while (!ended) {
            if (position_ == end_ && !Fill())
                break;
            const char* const data = data_;
            size_t run = position_;
            while (run < end_ && Plain(data[run]))
                ++run;
            command.append(data + position_, run - position_);
            position_ = run;
            if (command.size() >= kMaxCommandLength / 2)
                break;
            if (position_ == end_)
                continue;
            const char c = data[position_++];
            // As the reader stores them: a bare LF as CR LF, a CR after a CR not twice, a NUL not at all.
            const bool afterCr = !command.empty() && command.back() == '\r';
            if (c == ';') {
                command += ';';
                ended = true;
            } else if (c == '\n') {
                command += afterCr ? "\n" : "\r\n";
            } else if (c == '\r') {
                if (!afterCr)
                    command += '\r';
            } else if (c != '\0') {
                command += c;
            }
        }
        if (!ended) {
            // Too long or cut off by the end of the file: the reader says what becomes of it.
            handOverOffset_ = start;
            if (file_ != nullptr)
                ::fseeko(file_, static_cast<off_t>(start), SEEK_SET);
            command.clear();
            return Result::HandOver;
        }
        if (command.size() > 2) {
            const size_t semicolon = command.size() - 1;
            size_t keep = semicolon;
            while (keep > 0 && command[keep - 1] == ' ')
                --keep;
            command.erase(keep, semicolon - keep);
        }
        if (!TmatsReader::IsTopLevelComment(command))
            return Result::Command;
    }
}

}  // namespace vexa
