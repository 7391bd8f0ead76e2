// src/parserkit/sdk_command_scanner.h: the commands of a TMATS file read a block at a time, for the
// parse's one pass over a whole file.
#pragma once

#include <cstdio>
#include <string>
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

    /// The next command into |command|; End at the end of the file (the file is then at its end).
    [[nodiscard]] Result Next(std::string& command);

private:
    // Reads the next block; false at the end of the file.
    bool Fill();

    FILE* file_;
    std::vector<char> block_;
    size_t position_ = 0;
    size_t end_ = 0;
    long long blockStart_ = 0;  // the offset in the file of block_[0]
};

}  // namespace vexa
