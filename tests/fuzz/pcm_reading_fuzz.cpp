// tests/fuzz/pcm_reading_fuzz.cpp: a second oracle on reading PCM links. The input chooses a TMATS file
// of one PCM link (see pcm_reading_file.h: editions 106-04 to 106-11, word/frame ranges, fragments,
// several locations, subframes of any depth, ID counters). The file is opened and its link loaded as
// the format window does, and:
// - every measurement the parser kit places is placed by the editor in the same cells (every measurement
//   of every cell, as the grid draws them with "show all cells" and as the editor's iterator finds
//   them), or the editor's load log names it "Not placed, kept as it stands" and the grid shows none of
//   it; no measurement of the file is missing from both;
// - the load log says nothing else about a file the kit reads without a complaint;
// - the link committed and the document saved without an edit (as the window leaves it) is the input
//   byte for byte, less the marks every save adds; where the load changed the stream (a measurement
//   kept as it stands is noted) the link's commands are those of the input, each measurement's
//   commands as the file had them (its number in the list aside);
// - the same with the stream marked changed before the commit, so that both writers write every
//   group: command for command (the writer orders the measurements as the grid holds them).
// A failure prints the file, what differed and the logs, and aborts. PCM_READING_SHOW=1 prints the
// file of an input that passes, and why an input was skipped.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The open, save and close of a document (kept together: they may move to another folder).
#include "app/document_road.h"

#include "document/app_globals.h"
#include "document/work_folder.h"
#include "fuzz/fuzz_env.h"
#include "fuzz/pcm_reading_file.h"
#include "fuzz/pcm_sequence_oracle.h"
#include "pcm/pcm_stream.h"
#include "pcm/pcm_stream_load.h"

namespace vexa::fuzz {
namespace {

constexpr const char* kLink = "LINK";

/// Presses Enter on every box and keeps what it was shown: messages and the load log.
class ReadingUser : public EnterKeyUser {
public:
    Answer ShowMessage(std::string_view caption, std::string_view text, MessageStyle style) override
    {
        messages_.push_back(std::string(caption) + ": " + std::string(text));
        return EnterKeyUser::ShowMessage(caption, text, style);
    }
    int ShowMessageWithCaptions(std::string_view caption, std::string_view text, MessageStyle style,
                                const std::vector<std::string>& buttonCaptions) override
    {
        messages_.push_back(std::string(caption) + ": " + std::string(text));
        return EnterKeyUser::ShowMessageWithCaptions(caption, text, style, buttonCaptions);
    }
    bool ShowTextFile(std::string_view, std::string_view, const std::string& path) override
    {
        std::ifstream in(path, std::ios::binary);
        logs_ += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    }
    [[nodiscard]] const std::vector<std::string>& Messages() const { return messages_; }
    [[nodiscard]] const std::string& Logs() const { return logs_; }

private:
    std::vector<std::string> messages_;
    std::string logs_;
};

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The lines of |text| (CR LF or LF ends taken off).
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

/// |text| less what every save adds: the header comment lines and G\FN.
std::string WithoutSaveMarks(const std::string& text)
{
    std::string kept;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, end - start);
        if (line.rfind("COMMENT:", 0) != 0 && line.rfind("G\\FN:", 0) != 0)
            kept += line;
        start = end;
    }
    return kept;
}

/// A file's commands sorted for comparison: the P group as a set of commands, the D group's commands
/// of no measurement in order, each measurement's commands in order with its number written "#" (a
/// measurement kept as it stands goes to the end of its list), and the rest of the file in order.
struct Commands {
    std::multiset<std::string> p;
    std::vector<std::string> dHead;
    std::multiset<std::vector<std::string>> measurements;
    std::vector<std::string> rest;

    bool operator==(const Commands&) const = default;
};

Commands SortCommands(const std::string& text)
{
    Commands out;
    std::map<std::string, std::vector<std::string>> byNumber;
    for (const std::string& line : Lines(WithoutSaveMarks(text))) {
        if (line.rfind("P-1\\", 0) == 0) {
            out.p.insert(line);
            continue;
        }
        if (line.rfind("D-1\\", 0) != 0) {
            out.rest.push_back(line);
            continue;
        }
        // D-1\CODE-list-measurement[-...]:value;
        const size_t colon = line.find(':');
        const size_t dash = line.find('-', 4);
        if (colon == std::string::npos || dash == std::string::npos || dash > colon) {
            out.dHead.push_back(line);
            continue;
        }
        const size_t second = line.find('-', dash + 1);
        if (second == std::string::npos || second > colon) {
            out.dHead.push_back(line);
            continue;
        }
        size_t third = line.find('-', second + 1);
        if (third == std::string::npos || third > colon)
            third = colon;
        const std::string number = line.substr(dash + 1, third - dash - 1);
        byNumber[number].push_back(line.substr(0, second + 1) + "#" + line.substr(third));
    }
    for (auto& [number, commands] : byNumber)
        out.measurements.insert(commands);
    return out;
}

std::vector<std::string> CommandDifferences(const Commands& input, const Commands& saved)
{
    std::vector<std::string> out;
    const auto add = [&out](const std::string& what, const std::vector<std::string>& d) {
        if (d.empty())
            return;
        out.push_back(what + " (input -, saved +):");
        out.insert(out.end(), d.begin(), d.end());
    };
    add("P group", LineDifferences({input.p.begin(), input.p.end()}, {saved.p.begin(), saved.p.end()}));
    if (input.dHead != saved.dHead)
        add("D group commands of no measurement", LineDifferences(input.dHead, saved.dHead));
    std::vector<std::string> a;
    std::vector<std::string> b;
    for (const auto& m : input.measurements)
        for (const std::string& c : m)
            a.push_back(c);
    for (const auto& m : saved.measurements)
        for (const std::string& c : m)
            b.push_back(c);
    if (input.measurements != saved.measurements) {
        std::vector<std::string> d = LineDifferences(a, b);
        if (d.empty())
            d.push_back("(the same commands, parted into measurements otherwise)");
        add("measurements", d);
    }
    if (input.rest != saved.rest)
        add("the file outside the link", LineDifferences(input.rest, saved.rest));
    return out;
}

/// The names the load log says are kept as they stand.
std::set<std::string> KeptAsTheyStand(const std::string& log)
{
    static const std::string kNote = "Not placed, kept as it stands: measurement '";
    std::set<std::string> names;
    for (size_t at = log.find(kNote); at != std::string::npos; at = log.find(kNote, at + 1)) {
        const size_t start = at + kNote.size();
        const size_t end = log.find("' (", start);
        if (end != std::string::npos)
            names.insert(log.substr(start, end - start));
    }
    return names;
}

/// The lines of the load log that are neither its heading nor a note on a measurement of |kept|.
std::vector<std::string> OtherLogLines(const std::string& log, const std::set<std::string>& kept)
{
    std::vector<std::string> out;
    for (const std::string& line : Lines(log)) {
        if (line.empty() || line.rfind("Stream: ", 0) == 0)
            continue;
        bool aboutKept = false;
        for (const std::string& name : kept)
            aboutKept = aboutKept || line.find("'" + name + "'") != std::string::npos;
        if (!aboutKept)
            out.push_back(line);
    }
    return out;
}

class ReadingRun {
public:
    ReadingRun(const ReadingFile& file, const std::string& folder) : file_(file), folder_(folder) {}

    [[noreturn]] void Fail(const std::string& what, const std::vector<std::string>& details,
                           const std::string& saved = {}) const
    {
        std::string report = "\npcm_reading: ORACLE FAILURE: " + what + "\nfile: " + file_.summary + "\n";
        for (size_t i = 0; i < details.size() && i < 40; ++i)
            report += "    " + details[i] + "\n";
        if (details.size() > 40)
            report += "    ... (" + std::to_string(details.size()) + " lines)\n";
        report += "---- input\n" + file_.text;
        if (!saved.empty())
            report += "---- saved\n" + saved;
        std::fputs(report.c_str(), stderr);
        std::abort();
    }

    void Run(const std::string& input)
    {
        std::string kitLog;
        const SequencePlaces kit = KitPlaces(input, Path("kit.log"), kLink, kitLog);
        const std::string complaints = KitComplaintsOf(kitLog, kit.empty());
        if (!complaints.empty()) {
            if (std::getenv("PCM_READING_SHOW") != nullptr)
                std::fprintf(stderr, "pcm_reading: skipped, the kit complains: %s\n%s\n", complaints.c_str(),
                             file_.text.c_str());
            return;
        }
        ReadAndSave(input, kit, false);
        ReadAndSave(input, kit, true);
        if (std::getenv("PCM_READING_SHOW") != nullptr)
            std::fprintf(stderr, "pcm_reading: passed: %s\n%s\n", file_.summary.c_str(), file_.text.c_str());
    }

private:
    [[nodiscard]] std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    static std::string KitComplaintsOf(std::string log, bool noMeasurements)
    {
        const std::string empty = "Warning: No measurements found in D section for Data Link '" + std::string(kLink) + "'.";
        if (const size_t at = log.find(empty); noMeasurements && at != std::string::npos)
            log.erase(at, empty.size());
        const size_t first = log.find_first_not_of(" \t\r\n");
        return first == std::string::npos ? std::string() : log.substr(first);
    }

    /// Opens |input|, loads the link and checks its cells against |kit|; commits (with the stream marked
    /// changed when |rewrite|), saves, closes and compares the saved file with the input.
    void ReadAndSave(const std::string& input, const SequencePlaces& kit, bool rewrite)
    {
        const char* pass = rewrite ? "with the stream marked changed" : "as the window leaves it";
        ReadingUser user;
        if (!ProcessTmatsFile(&user, input, false, false))
            Fail("the file does not open", user.Messages());
        if (LoadStream(&user, kLink) != kLoadPcm)
            Fail("the link does not load", user.Messages());
        const std::string log = user.Logs();
        const std::set<std::string> kept = KeptAsTheyStand(log);
        const SequencePlaces shown = ShownPlaces();
        const SequencePlaces places = EditorPlaces();

        std::vector<std::string> problems;
        for (const std::string& name : kept) {
            if (shown.count(name) != 0 || places.count(name) != 0)
                problems.push_back(name + ": kept as it stands, yet placed in" + CellList(places.count(name) ? places.at(name) : shown.at(name)));
        }
        SequencePlaces kitPlaced = kit;
        for (const std::string& name : kept)
            kitPlaced.erase(name);
        for (const std::string& d : PlaceDifferences(shown, "grid", kitPlaced, "kit"))
            problems.push_back(d);
        for (const std::string& d : PlaceDifferences(places, "editor", kitPlaced, "kit"))
            problems.push_back(d);
        for (const std::string& name : file_.measurements)
            if (places.count(name) == 0 && kept.count(name) == 0 && kit.count(name) != 0)
                problems.push_back(name + ": neither placed nor named as kept");
        if (std::getenv("PCM_READING_SHOW") != nullptr && !rewrite)
            for (const std::string& line : OtherLogLines(log, kept))
                std::fprintf(stderr, "pcm_reading: load log: %s\n", line.c_str());
        if (!problems.empty()) {
            problems.push_back("---- load log");
            for (const std::string& line : Lines(log))
                problems.push_back(line);
            Fail("the editor reads the link otherwise than the parser kit", problems);
        }

        PcmStream& stream = ThePcmStream();
        const bool changedByLoad = stream.changed;
        if (rewrite)
            stream.changed = true;
        const std::string saved = Path(rewrite ? "rewritten.tma" : "saved.tma");
        ReadingUser saver;
        if (!CommitChanges(&saver))
            Fail(std::string("the commit failed ") + pass, saver.Messages());
        if (!SaveTmatsFileAs(&saver, saved))
            Fail(std::string("the save failed ") + pass, saver.Messages());
        if (CloseTmatsFile(&saver, false) != CloseResult::Closed)
            Fail(std::string("the document was not closed ") + pass, saver.Messages());

        const std::string before = ReadBytes(input);
        const std::string after = WithoutSaveMarks(ReadBytes(saved));
        // Byte for byte where the commit wrote nothing; else command for command (the writer puts the
        // measurements in the order of the grid and the commands it does not know after its own).
        const bool wholeBytes = !(rewrite || changedByLoad);
        if (wholeBytes && before != after) {
            std::vector<std::string> d = LineDifferences(Lines(before), Lines(after));
            if (d.empty())
                d.push_back("(the same lines in another order)");
            Fail(std::string("the file saved without an edit ") + pass + " is not the input byte for byte", d, after);
        }
        if (!wholeBytes) {
            const std::vector<std::string> d = CommandDifferences(SortCommands(before), SortCommands(after));
            if (!d.empty())
                Fail(std::string("the file saved without an edit ") + pass + " has other commands than the input", d, after);
        }
    }

    const ReadingFile& file_;
    std::string folder_;
};

}  // namespace
}  // namespace vexa::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vexa;
    using namespace vexa::fuzz;
    StartInput();
    FuzzEnvironment& environment = FuzzEnvironment::Get();
    std::error_code ignored;
    std::filesystem::remove(environment.IniPath(), ignored);

    InputBytes in(data, size);
    const ReadingFile file = BuildReadingFile(in);
    const std::string source = environment.InputFile("input.tma");
    {
        std::ofstream out(source, std::ios::binary);
        out << file.text;
    }
    ReadingRun(file, environment.InputFolder()).Run(source);
    if (Globals().fileOpen) {
        ReadingUser closer;
        (void)CloseTmatsFile(&closer, false);
    }
    Check(!Globals().fileOpen, "pcm_reading: a document is still open");
    ExpectEmptyFolder(WorkFolderPath(), "reading and saving a PCM link");
    for (const std::string& name : FolderEntries(environment.InputFolder()))
        std::filesystem::remove(environment.InputFile(name), ignored);
    DiscardAllProfiles();
    std::filesystem::remove(environment.IniPath(), ignored);
    return 0;
}
