// src/parserkit/tmats_file_split.cpp: the parse: one pass that splits a TMATS file into the kit's
// temporary files, then the stream list, edition, comment and the measurement files.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <filesystem>
#include <map>
#include <memory>
#include <unordered_map>

#include <sys/types.h>

#include "document/work_folder.h"
#include "parserkit/sdk_command_scanner.h"
#include "parserkit/translator_sdk.h"
#include "platform/memory_hints.h"
#include "platform/text_format.h"
#include "toolkit/progress_pacing.h"

namespace vexa {

namespace {

int ClampToInt(long value)
{
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

bool StartsWithNoCase(std::string_view text, std::string_view start)
{
    return text.size() >= start.size() && UpperAscii(text.substr(0, start.size())) == UpperAscii(start);
}

}  // namespace

using Run = SdkCommandFile::Run;

// The stretches of a text that make one temporary file, in file order.
struct Runs {
    std::vector<Run> runs;
    size_t commands = 0;
    // Of a measurement file: for each run, the D-group command number of its first command and the
    // run's commands, so that the keys read in the pass (numbered so) go with the file.
    struct Numbered {
        size_t first;
        size_t count;
    };
    std::vector<Numbered> numbered;
    // Adds the command at [start, end) (its line end included).
    void Add(size_t start, size_t end)
    {
        if (!runs.empty() && runs.back().end == start)
            runs.back().end = end;
        else
            runs.push_back({start, end});
        ++commands;
    }
    // Add of D-group command |number|: a run holds commands numbered one after another.
    void AddNumbered(size_t start, size_t end, size_t number)
    {
        if (!runs.empty() && runs.back().end == start && numbered.back().first + numbered.back().count == number) {
            runs.back().end = end;
            ++numbered.back().count;
        } else {
            runs.push_back({start, end});
            numbered.push_back({number, 1});
        }
        ++commands;
    }
};

// One temporary file the pass fills: its name and its stretches of the pass's text.
struct PendingFile {
    std::string name;
    Runs runs;
    uint64_t groupKey = UINT64_MAX;  // of a group file: its letter and number
};

// What the copying pass keeps between commands. Every command copied lies once in one text, a
// line end after it: without substitutions the file's own bytes are the text, and a command that
// does not lie there as the reader gives it, followed by a line end, is copied after them; with
// substitutions every command is copied. Each temporary file is a list of stretches of that text,
// written with one write per stretch after the pass (the group files and C group bucket files in
// the order the pass met them), so that neither a file's stream nor its reopening costs per command.
struct TranslatorSdk::SplitState {
    FileStream dGroup;
    FileStream bGroup;
    std::shared_ptr<std::string> text = std::make_shared<std::string>();
    size_t fileSize = 0;  // the file's bytes at the start of the text
    std::string copies;   // the commands copied, to follow the file's bytes
    Runs dRuns;
    Runs bRuns;
    std::vector<PendingFile> files;  // the group files and C group bucket files
    std::unordered_map<uint64_t, size_t> groupFiles;  // letter and group number -> files
    std::unordered_map<long, size_t> bucketFiles;     // C group bucket -> files
    uint64_t groupKey = UINT64_MAX;
    size_t groupFile = 0;
    long bucket = -1;
    size_t bucketFile = 0;
    bool writeFailed = false;
    // The measurement files, gathered during the pass when reading a command back gives the
    // command again (no substitutions).
    bool gatherMeasurements = false;
    long measurement = 0;  // the measurement number of the last D-group command
    // The key of each D-group command (MeasurementKey), in file order; the measurement files read theirs there.
    std::shared_ptr<std::vector<int32_t, LargeBlockAllocator<int32_t>>> dKeys =
        std::make_shared<std::vector<int32_t, LargeBlockAllocator<int32_t>>>();
    std::map<long, Runs> measurementRuns;
    Runs* measurementFile = nullptr;  // the runs of the last D-group command's file
    long measurementFileNumber = 0;
    std::string scratch;  // where the stretches of a file are joined for its write

    // Where |command| and its line end lie in the text: at |at| in the file's bytes, with a line end
    // of |lineEnd| characters (LF or CR LF), or (|at| npos) in a copy after them, with an LF.
    Run Place(std::string_view command, size_t at, size_t lineEnd)
    {
        if (at != std::string_view::npos)
            return {at, at + command.size() + lineEnd};
        const size_t start = fileSize + copies.size();
        copies += command;
        copies += '\n';
        return {start, start + command.size() + 1};
    }
};

namespace {

// Writes the stretches |runs| of |text| in one write: several are first joined in |scratch|, a
// buffer reused from file to file.
bool WriteRuns(FileStream& file, std::string_view text, const Runs& runs, std::string& scratch)
{
    if (runs.runs.size() == 1)
        return file.Write(text.substr(runs.runs[0].start, runs.runs[0].end - runs.runs[0].start));
    scratch.clear();
    for (const Run& run : runs.runs)
        scratch.append(text.substr(run.start, run.end - run.start));
    return file.Write(scratch);
}

}  // namespace

bool TranslatorSdk::ParseTmatsFile(UserInteraction* owner, FileStream* log, const std::string& path,
                                   SdkProgressCallback progress)
{
    if (active_) {
        Log("ERROR: SDK already active.\n\n");
        Progress("Unable to parse TMATS file");
        return false;
    }
    active_ = true;
    owner_ = owner;
    log_ = log;
    parsedFileName_ = std::filesystem::path(path).filename().string();
    suspendedLog_ = nullptr;
    logCounts_.clear();
    if (progress) {
        progress_ = std::move(progress);
        Progress("Parsing TMATS file");
    }
    DeleteWorkFiles(owner_, "%s", AllFilesPattern().c_str());
    highestConversionGroup_ = 0;
    dataLinkNames_.clear();
    pcmStreamGroups_.clear();
    measurementGroups_.clear();
    measurementGroupsRead_ = false;
    chosenIdCounters_.clear();
    stream1553_ = false;
    conversionIndexCursor_ = 0;
    irigYear_ = kSdkDefaultIrigYear;
    measurementFileNumbers_.clear();
    for (std::set<int>& numbers : groupNumbers_)
        numbers.clear();
    groupKeyIndex_.clear();
    dCommandCount_ = 0;
    measurementFiles_.clear();
    measurementIndexMemory_ = std::make_shared<SdkIndexMemory>();
    groupText_.reset();
    keptTexts_.clear();
    keptFileBytes_ = 0;
    CloseConversionBucket();
    ClearConversionIndex();

    bool result = true;
    FileStream tmats = FileStream::Open(path, "rb");
    if (!tmats) {
        ShowMessage(owner_, "Unable To Open TMATS File",
                    FormatText("Unable to open '%s'. Please check TMATS pathname.", path.c_str()),
                    kButtonsOk | kIconStop);
        result = false;
    }
    SplitState state;
    state.gatherMeasurements = !reader_.HasSubstitutions();
    if (!state.gatherMeasurements) {
        state.dGroup = OpenWorkFile("%s", "w", DGroupFileName().c_str());
        state.bGroup = OpenWorkFile("%s", "w", BGroupFileName().c_str());
    }
    if (result && (state.gatherMeasurements || (state.dGroup && state.bGroup))) {
        std::fseek(tmats.Get(), 0, SEEK_END);
        const long size = std::ftell(tmats.Get());
        if (size > 0) {
            // The text of a large file runs to tens of megabytes: a fault per small page costs more
            // than copying it.
            std::string& text = state.gatherMeasurements ? *state.text : state.copies;
            text.reserve(static_cast<size_t>(size) + 1);
            AdviseLargePages(text.data(), text.capacity());
            if (state.gatherMeasurements)
                state.dKeys->reserve(static_cast<size_t>(size) / 32);  // a guess: the list grows past it
        }
        result = CopyCommands(tmats, state);
        // The copies follow the file's bytes.
        if (state.text->empty())
            state.text->swap(state.copies);
        else
            state.text->append(state.copies);
        state.copies = std::string();
        if (!WritePendingFiles(state))
            result = false;
    }
    IndexConversionNames();
    tmats.Close();
    for (FileStream* file : {&state.dGroup, &state.bGroup}) {
        if (*file && !file->Close())
            state.writeFailed = true;
    }
    if (state.writeFailed) {
        Log("ERROR: Unable to write the temporary files of the TMATS file.\n\n");
        result = false;
    }
    if (result) {
        ReadStreamList();
        ReadEditionAndComment();
        ReadRecorderDataLinks();
        if (!(state.gatherMeasurements ? KeepMeasurementFiles(state) : SplitMeasurementFiles()))
            result = false;
        else
            ValidateEuAssignments();
        if (result && !InitAsyncFormats())
            result = false;
    }
    Progress(result ? "TMATS file parsed" : "Unable to parse TMATS file");
    return result;
}

bool TranslatorSdk::CopyCommands(FileStream& tmats, SplitState& state)
{
    std::rewind(tmats.Get());
    std::string copy;
    if (state.gatherMeasurements) {
        // Without substitutions the file is read whole and its commands are taken where they lie, with
        // the reader's results; the reader takes over at a command the scanner hands over.
        std::string& text = *state.text;
        size_t got = 0;
        for (;;) {
            // The room reserved holds the whole file and one more byte, so its end is met without growing.
            if (got == text.size())
                text.resize(std::max(text.capacity(), got + (size_t{1} << 16)));
            const size_t read = std::fread(text.data() + got, 1, text.size() - got, tmats.Get());
            if (read == 0)
                break;
            got += read;
        }
        text.resize(got);
        state.fileSize = got;
        SdkCommandScanner scanner{std::string_view(text)};
        for (;;) {
            if (CancelRequested(owner_))
                return false;
            std::string_view command;
            const SdkCommandScanner::Result read = scanner.NextView(command, copy);
            if (read == SdkCommandScanner::Result::End)
                return true;
            if (read == SdkCommandScanner::Result::HandOver) {
                ::fseeko(tmats.Get(), static_cast<off_t>(scanner.HandOverOffset()), SEEK_SET);
                break;
            }
            // The command is taken where it lies when a line end (LF or CR LF) follows it there.
            size_t at = std::string_view::npos;
            size_t lineEnd = 0;
            if (command.data() != copy.data()) {
                const auto start = static_cast<size_t>(command.data() - text.data());
                const size_t after = start + command.size();
                if (after < got && text[after] == '\n')
                    lineEnd = 1;
                else if (after + 1 < got && text[after] == '\r' && text[after + 1] == '\n')
                    lineEnd = 2;
                if (lineEnd > 0)
                    at = start;
            }
            if (!command.empty() && !CopyCommand(command, at, lineEnd, state))
                return false;
        }
    }
    for (;;) {
        if (CancelRequested(owner_))
            return false;
        if (!reader_.NextCommand(tmats, copy, nullptr, nullptr, owner_))
            return true;
        if (!copy.empty() && !CopyCommand(copy, std::string_view::npos, 0, state))
            return false;
    }
}

// Copies one command to its files (in memory; WritePendingFiles writes them).
bool TranslatorSdk::CopyCommand(std::string_view command, size_t at, size_t lineEnd, SplitState& state)
{
    const bool generalOrH = command.size() >= 2 && (command[0] == 'G' || command[0] == 'H') && command[1] == '\\';
    const bool lettered = command.size() >= 2 && command[0] >= 'A' && command[0] <= 'Z' && command[1] == '-';
    if (!generalOrH && !lettered)
        return true;
    const char letter = command[0];
    if (letter == 'C' && lettered) {
        const long group = LeadingDecimal(std::string_view(command).substr(2));
        const unsigned number = group < 0 ? 0u : static_cast<unsigned>(group > UINT_MAX ? UINT_MAX : group);
        if (number > highestConversionGroup_)
            highestConversionGroup_ = number;
        const long bucket = static_cast<long>(number / kSdkBucketSize);
        if (bucket != state.bucket) {
            state.bucket = bucket;
            const auto [held, added] = state.bucketFiles.try_emplace(bucket, state.files.size());
            if (added)
                state.files.push_back({ConversionBucketFileName(bucket), {}});
            state.bucketFile = held->second;
        }
        if (command.find("\\DCN:") != std::string::npos) {
            if (!AddConversionIndexEntry(command))
                Log("WARNING: Data conversion '%s' has no measurement name; it cannot be found by name.\n\n",
                    std::string(command).c_str());
        } else if (dropConversionComments_) {
            std::string code;
            TmatsReader::SplitCommand(command, nullptr, &code, nullptr);
            if (UpperAscii(code) == "COM")
                return true;
        }
        const Run placed = state.Place(command, at, lineEnd);
        state.files[state.bucketFile].runs.Add(placed.start, placed.end);
    } else if (letter == 'D' && lettered) {
        const Run placed = state.Place(command, at, lineEnd);
        state.dRuns.Add(placed.start, placed.end);
        if (state.gatherMeasurements) {
            // A command in the file's text has the rest of the text after it to be read at once.
            const size_t readable = at != std::string_view::npos ? state.text->size() - at : command.size();
            const CodeNumbers numbers = NumbersOfCodeAt(command.data(), command.size(), readable);
            if (numbers.measurement >= 0)
                state.measurement = numbers.measurement;
            state.dKeys->push_back(MeasurementKey(numbers.group, numbers.measurement));
            // Most commands go to the file of the command before.
            const long fileNumber = state.measurement / kSdkBucketSize;
            if (state.measurementFile == nullptr || fileNumber != state.measurementFileNumber) {
                state.measurementFile = &state.measurementRuns[fileNumber];
                state.measurementFileNumber = fileNumber;
            }
            state.measurementFile->AddNumbered(placed.start, placed.end, state.dKeys->size() - 1);
        }
    } else {
        const Run placed = state.Place(command, at, lineEnd);
        if (letter == 'B' && lettered)
            state.bRuns.Add(placed.start, placed.end);
        const int group = generalOrH ? 1 : ClampToInt(std::max(0L, LeadingDecimal(std::string_view(command).substr(2))));
        const uint64_t key = (static_cast<uint64_t>(static_cast<unsigned char>(letter)) << 32) |
                             static_cast<uint64_t>(static_cast<unsigned>(group));
        if (key != state.groupKey) {
            state.groupKey = key;
            const auto [held, added] = state.groupFiles.try_emplace(key, state.files.size());
            if (added) {
                state.files.push_back({GroupFileName(letter, group), {}, key});
                groupNumbers_[static_cast<size_t>(letter - 'A')].insert(group);
            }
            state.groupFile = held->second;
        }
        state.files[state.groupFile].runs.Add(placed.start, placed.end);
    }
    return true;
}

// Writes what the pass gathered: the D-group and B-group files, then each group file and C group
// bucket file. False when a file cannot be made. Without substitutions nothing is written: every file
// is kept as its stretches of the pass's texts, which is what reading it back would give.
bool TranslatorSdk::WritePendingFiles(SplitState& state)
{
    const std::string_view text = *state.text;
    if (state.gatherMeasurements) {
        groupText_ = state.text;
        keptFileBytes_ = state.fileSize;
        KeepText(DGroupFileName(), state.text, std::move(state.dRuns.runs), state.dRuns.commands);
        KeepText(BGroupFileName(), state.text, std::move(state.bRuns.runs), state.bRuns.commands);
        for (PendingFile& file : state.files)
            KeepText(file.name, state.text, std::move(file.runs.runs), file.runs.commands);
        state.bRuns = {};
        state.files.clear();
        return true;
    }
    if ((!state.dRuns.runs.empty() && !WriteRuns(state.dGroup, text, state.dRuns, state.scratch)) ||
        (!state.bRuns.runs.empty() && !WriteRuns(state.bGroup, text, state.bRuns, state.scratch)))
        state.writeFailed = true;
    state.dRuns = {};
    state.bRuns = {};
    for (PendingFile& file : state.files) {
        FileStream stream = OpenWorkFile("%s", "a", file.name.c_str());
        if (!stream) {
            const Run& first = file.runs.runs.front();
            const std::string_view rest = text.substr(first.start, first.end - first.start);
            Log("ERROR: Unable to open a temporary file for '%s'.\n\n",
                std::string(rest.substr(0, rest.find(';') + 1)).c_str());
            return false;
        }
        if (!WriteRuns(stream, text, file.runs, state.scratch) || !stream.Close())
            state.writeFailed = true;
        file.runs = {};
    }
    return true;
}

// The streams are the data links of the P groups, in group order: every P group the split wrote
// that has a DLN (a file's P groups need not start at P-1 nor follow each other).
void TranslatorSdk::ReadStreamList()
{
    for (const int group : GroupNumbers('P')) {
        Progress("...Gathering PCM Stream Info (Stream %d)", static_cast<int>(dataLinkNames_.size()) + 1);
        const std::unique_ptr<SdkCommandFile> file = OpenGroupFile('P', group);
        const std::string* name = file ? file->Find(FormatText("P-%d\\DLN", group)) : nullptr;
        if (name == nullptr)
            continue;
        dataLinkNames_.push_back(*name);
        pcmStreamGroups_.push_back(group);
    }
}

void TranslatorSdk::ReadEditionAndComment()
{
    const std::unique_ptr<SdkCommandFile> file = OpenGroupFile('G', 1);
    if (!file)
        return;
    if (const std::string* edition = file->Find("G\\106")) {
        const long value = LeadingDecimal(*edition);
        if (value >= 0 && value < 10000)
            irigYear_ = (value == 93 || value == 96 || value == 99) ? 1900 + static_cast<int>(value)
                                                                     : 2000 + static_cast<int>(value);
    }
    const std::string* comment = file->Find("G\\COM");
    generalComment_ = comment != nullptr ? *comment : std::string();
}

// The bus channels of the recorders (1553IN, 429IN) follow the PCM streams, in R group and channel order.
void TranslatorSdk::ReadRecorderDataLinks()
{
    for (const int r : GroupNumbers('R')) {
        const std::unique_ptr<SdkCommandFile> file = OpenGroupFile('R', r);
        if (!file)
            continue;
        const std::string prefix = FormatText("R-%d\\", r);
        const std::string* countText = file->Find(prefix + "N");
        // Each channel needs its own CDT command, so the file's command count bounds the channels.
        long channels = countText != nullptr ? LeadingDecimal(*countText) : 0;
        channels = std::min<long>(channels, static_cast<long>(file->CommandCount()));
        for (long k = 1; k <= channels; ++k) {
            const std::string* type = file->Find(prefix + FormatText("CDT-%ld", k));
            if (type == nullptr || (UpperAscii(*type) != "1553IN" && UpperAscii(*type) != "429IN"))
                continue;
            const std::string* name = nullptr;
            if (irigYear_ == 2004 || irigYear_ == 2005)
                name = file->Find(prefix + FormatText("BDLN-%ld", k));
            else if (irigYear_ >= 2007)
                name = file->Find(prefix + FormatText("CDLN-%ld", k));
            if (name != nullptr)
                dataLinkNames_.push_back(*name);
        }
    }
}

// Keeps the measurement files the pass gathered as read: their commands lie in the D-group file's
// text, which every measurement file shares.
bool TranslatorSdk::KeepMeasurementFiles(SplitState& state)
{
    const long dCommands = static_cast<long>(state.dRuns.commands);
    dCommandCount_ = dCommands;
    // Each command takes a record, its marks and its place in a list: about 32 bytes.
    measurementIndexMemory_->Expect(state.dRuns.commands * 32);
    const std::shared_ptr<const std::string> text = state.text;
    double done = 0;
    std::vector<SdkCommandFile::RunKeys> keys;
    for (auto& [fileNumber, runs] : state.measurementRuns) {
        if (CancelRequested(owner_))
            return false;
        done += static_cast<double>(runs.commands);
        if (OncePerSecond() && dCommands > 0)
            Progress("...Gathering Measurement Information (%.0f%%)", done / static_cast<double>(dCommands) * 100.0);
        const std::string name = MeasurementFileName(fileNumber);
        measurementFileNumbers_.insert(fileNumber);
        keys.clear();
        for (const Runs::Numbered& run : runs.numbered)
            keys.push_back({state.dKeys->data() + run.first, run.count});
        measurementFiles_[fileNumber] =
            SdkCommandFile::FromSharedText(WorkFilePath("%s", name.c_str()), text, runs.runs, runs.commands,
                                           measurementIndexMemory_, &keys, state.dKeys);
        measurementFiles_[fileNumber]->ListByMeasurement();
        KeepText(name, text, std::move(runs.runs), runs.commands);
    }
    state.measurementRuns.clear();
    state.dKeys.reset();
    return true;
}

// Spreads the D-group commands over the measurement files, 20 measurement numbers to a file.
bool TranslatorSdk::SplitMeasurementFiles()
{
    FileStream dGroup = OpenWorkFile("%s", "rb", DGroupFileName().c_str());
    if (!dGroup)
        return false;
    std::fseek(dGroup.Get(), 0, SEEK_END);
    const long length = std::ftell(dGroup.Get());
    std::rewind(dGroup.Get());
    FileStream target;
    long targetNumber = -1;
    long measurement = 0;
    bool result = true;
    std::string command;
    while (reader_.NextCommand(dGroup, command, nullptr, nullptr, owner_)) {
        if (CancelRequested(owner_)) {
            result = false;
            break;
        }
        if (OncePerSecond() && length > 0)
            Progress("...Gathering Measurement Information (%.0f%%)",
                     static_cast<double>(std::ftell(dGroup.Get())) / static_cast<double>(length) * 100.0);
        if (!StartsWithNoCase(command, "D-")) {
            Progress("Error parsing Measurement files.\nIncomplete TMATS command found:\n'%s'", command.c_str());
            result = false;
            break;
        }
        const long number = MeasurementNumberOfCode(command);
        if (number >= 0)
            measurement = number;
        const long fileNumber = measurement / kSdkBucketSize;
        if (fileNumber != targetNumber) {
            if (target && !target.Close())
                result = false;
            targetNumber = fileNumber;
            target = OpenWorkFile("%s", "a", MeasurementFileName(fileNumber).c_str());
            if (!target) {
                result = false;
                break;
            }
            measurementFileNumbers_.insert(fileNumber);
        }
        if (!target.WriteLine(command))
            result = false;
        ++dCommandCount_;
    }
    if (target && !target.Close())
        result = false;
    return result;
}

}  // namespace vexa
