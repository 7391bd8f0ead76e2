// tests/fuzz/tmats_reader_fuzz.cpp: the command reader over any bytes: every command, then value and
// code searches for the codes the input holds, and the two rewrites of a work file holding it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "document/error_log.h"
#include "document/tmats_reader.h"
#include "document/work_folder.h"
#include "fuzz/fuzz_env.h"
#include "platform/file_stream.h"

namespace {

using namespace vexa;

constexpr size_t kMaxCodesSearched = 8;

struct Code {
    std::string prefix;  // with its '\'; empty for a code without one
    std::string code;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartInput();
    const std::string path = WorkFilePath("%s", "FUZZ.TMA");
    const std::string log = WorkFilePath("%s", kErrorLogName);
    fuzz::WriteInput(path, data, size);

    std::vector<Code> codes;
    {
        TmatsReader reader;
        bool tooLong = false;
        reader.SetLog(log, &tooLong);
        reader.AddSubstitution("\\N:", "\\N:");
        FileStream file = FileStream::Open(path, "r");
        fuzz::Check(static_cast<bool>(file), "the input file cannot be opened");
        std::string command;
        long lines = 0;
        size_t length = 0;
        size_t count = 0;
        while (reader.NextCommand(file, command, &lines, &length, nullptr)) {
            fuzz::Check(++count <= size, "more commands than bytes");
            fuzz::Check(!command.empty() && command.back() == ';', "a command without its ';'");
            if (codes.size() < kMaxCodesSearched) {
                std::string prefix, code;
                TmatsReader::SplitCommand(command, &prefix, &code, nullptr);
                if (!code.empty())
                    codes.push_back({prefix.empty() ? "" : prefix + "\\", code});
                char letter = 0;
                int group = 0, i1 = 0, i2 = 0, i3 = 0, i4 = 0;
                (void)TmatsReader::ParseCode(command, &letter, &group, &i1, &i2, &i3, &i4);
            }
        }
        for (const Code& c : codes) {
            const char* prefix = c.prefix.empty() ? nullptr : c.prefix.c_str();
            (void)reader.FindValue(nullptr, file, prefix, "%s", 0, c.code.c_str());
            (void)reader.FindValue(nullptr, file, prefix, "%s", 4, c.code.c_str());
            (void)reader.FindValue(nullptr, file, prefix, "%s", -4, c.code.c_str());
            int value = 0;
            (void)reader.FindInt(nullptr, file, prefix, "%s", &value, c.code.c_str());
            std::rewind(file.Get());
            std::string text;
            (void)reader.FindCommandText(file, "%s", &text, c.code.c_str());
        }
        int groups = 0;
        (void)reader.FindInt(nullptr, file, "G\\", "DSI\\N", &groups);
        (void)reader.FindValue(nullptr, file, "P-1\\", "DLN", 0);
        file.Close();
    }
    {
        TmatsReader reader;
        if (!codes.empty()) {
            const std::string& code = codes.front().prefix + codes.front().code;
            (void)reader.ReplaceValue(path, "%s", nullptr, "replaced", code.c_str());
            (void)reader.ReplaceValue(path, "%s", "replaced", nullptr, code.c_str());
        }
        (void)reader.ReplaceValue(path, "%s", nullptr, "7", "N");
        (void)reader.RenumberGroup(path, 7);
        FileStream file = FileStream::Open(path, "r");
        fuzz::Check(static_cast<bool>(file), "a rewrite lost the input file");
        std::string command;
        size_t count = 0;
        while (reader.NextCommand(file, command, nullptr, nullptr, nullptr))
            fuzz::Check(++count <= size + 16, "the rewrites made more commands than the input had bytes");
    }
    std::remove(path.c_str());
    std::remove(log.c_str());
    fuzz::ExpectEmptyFolder(WorkFolderPath(), "the command reader's rewrites");
    return 0;
}
