// src/parserkit/sdk_command_scanner.h: the commands of a TMATS file read a block at a time, for the
// parse's one pass over a whole file.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vexa {

/// Gives the commands of a file exactly as TmatsReader::NextCommand (without substitutions) gives
/// them, reading the file in blocks instead of a character at a time. A command it does not take
/// on (one that reaches half the reader's longest command, or one the end of the file cuts off) is
/// handed over: the file is put back at that command's start, for the reader to go on from there.
class SdkCommandScanner {
public:
    enum class Result { Command, End, HandOver };

    explicit SdkCommandScanner(FILE* file, size_t blockSize = size_t{1} << 20);
    /// Reads |text|, the whole of a file held in memory, as the file itself: a hand-over leaves no
    /// file to put back, only HandOverOffset().
    explicit SdkCommandScanner(std::string_view text);

    /// The next command into |command|; End at the end of the file (the file is then at its end).
    [[nodiscard]] Result Next(std::string& command);

    /// Next, with a command that lies in the block as the reader gives it (no line break, NUL or
    /// blank before its ';') handed out as a view of the block, which lives until the next call
    /// (of a text: as long as the text); any other command is copied into |copy|, which |command|
    /// then views.
    [[nodiscard]] Result NextView(std::string_view& command, std::string& copy);

    /// The offset in the file of the command handed over last.
    [[nodiscard]] long long HandOverOffset() const { return handOverOffset_; }

private:
    // Reads the next block; false at the end of the file (of a text: always).
    bool Fill();

    FILE* file_ = nullptr;
    std::vector<char> block_;
    const char* data_ = nullptr;  // the block: block_'s bytes or the text
    size_t position_ = 0;
    size_t end_ = 0;
    long long blockStart_ = 0;  // the offset in the file of data_[0]
    long long handOverOffset_ = -1;
};

}  // namespace vexa
