// tests/fuzz/fuzz_env.h: what every fuzz target shares: hermetic folders made once per process, fresh
// program state per input, a user that presses Enter on every box, and the empty-folder check.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/conversion_store.h"
#include "document/app_globals.h"
#include "document/progress_pacing.h"
#include "document/tmats_reader.h"
#include "document/work_folder.h"
#include "pcm/measurement_name_registry.h"
#include "pcm/pcm_stream.h"
#include "platform/ini_file.h"
#include "platform/user_interaction.h"
#include "support/hermetic_env.h"

namespace vexa::fuzz {

/// HOME, TMPDIR and the XDG folders point into one fresh folder for the life of the process; inputs
/// are written to its "input" folder, the user INI file lies beside it.
class FuzzEnvironment {
public:
    static FuzzEnvironment& Get()
    {
        static FuzzEnvironment environment;
        return environment;
    }
    [[nodiscard]] std::string InputFolder() const { return (hermetic_.Root() / "input").string(); }
    [[nodiscard]] std::string InputFile(const std::string& name) const { return (hermetic_.Root() / "input" / name).string(); }
    [[nodiscard]] std::string IniPath() const { return (hermetic_.Root() / "vexa.ini").string(); }

private:
    FuzzEnvironment() { std::filesystem::create_directories(hermetic_.Root() / "input"); }
    test::HermeticEnvironment hermetic_;
};

/// Program state as at start-up, with the working folder made (the same folder for every input) and
/// the user INI file set. Called at the start of each input.
inline void StartInput()
{
    (void)FuzzEnvironment::Get();
    DiscardAllProfiles();
    ResetWorkFolder();
    ResetGlobals();
    ResetReader();
    ResetConversionStore();
    ResetOncePerSecond();
    ResetPcmStream();
    ResetMeasurementNameRegistry();
    if (!MakeWorkFolder(nullptr, "vexa-fuzz-work", false)) {
        std::fprintf(stderr, "fuzz: cannot make the working folder\n");
        std::abort();
    }
    Globals().iniPath = FuzzEnvironment::Get().IniPath();
}

/// Writes the input to |path|; aborts when it cannot (the disk is full: no input is at fault).
inline void WriteInput(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
}

/// The names of the entries in |folder| (none when it is missing).
inline std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(folder, error); !error && it != std::filesystem::directory_iterator();
         it.increment(error))
        names.push_back(it->path().filename().string());
    return names;
}

/// Aborts (the input is kept as a finding) when |folder| is not empty after an input: |what| says
/// which step should have left it empty.
inline void ExpectEmptyFolder(const std::string& folder, const char* what)
{
    const std::vector<std::string> left = FolderEntries(folder);
    if (left.empty())
        return;
    std::fprintf(stderr, "fuzz: %s left %zu file(s) in %s:", what, left.size(), folder.c_str());
    for (const std::string& name : left)
        std::fprintf(stderr, " \"%s\"", name.c_str());
    std::fprintf(stderr, "\n");
    std::abort();
}

/// Aborts with |what| when |condition| is false: a property every input must keep.
inline void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz: %s\n", what);
        std::abort();
    }
}

/// A user who closes every box with its default button (as pressing Enter does), cancels every text
/// prompt and never asks to cancel an operation.
class EnterKeyUser : public UserInteraction {
public:
    Answer ShowMessage(std::string_view, std::string_view, MessageStyle style) override
    {
        static constexpr Answer kButtons[][3] = {
            {Answer::Ok, Answer::Ok, Answer::Ok},           {Answer::Ok, Answer::Cancel, Answer::Cancel},
            {Answer::Abort, Answer::Retry, Answer::Ignore}, {Answer::Yes, Answer::No, Answer::Cancel},
            {Answer::Yes, Answer::No, Answer::No},          {Answer::Retry, Answer::Cancel, Answer::Cancel},
        };
        const unsigned buttons = style & kButtonsMask;
        const unsigned defaultButton = (style & kDefaultButtonMask) >> 8;
        if (buttons > 5 || defaultButton > 2)
            return Answer::Ok;
        return kButtons[buttons][defaultButton];
    }
    int ShowMessageWithCaptions(std::string_view, std::string_view, MessageStyle,
                                const std::vector<std::string>& buttonCaptions) override
    {
        return buttonCaptions.empty() ? 0 : 1;
    }
};

}  // namespace vexa::fuzz
