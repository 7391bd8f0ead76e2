// tests/pcm/pcm_frame_cells.h: what each minor frame of a PCM format holds, as the grid shows it and as
// the parser kit reads a saved file, and the small TMATS texts the round-trip tests build.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "parserkit/translator_sdk.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_stream.h"
#include "pcm/word_frame_lists.h"
#include "platform/file_stream.h"
#include "support/test_env.h"
#include "support/tmats_command_list.h"

namespace vexa::test {

/// Measurement name -> every (FWP, minor frame) holding it.
using FrameCells = std::map<std::string, std::set<std::pair<int, int>>>;

/// Every cell of every minor frame by the measurements it holds, as the grid shows them.
inline FrameCells EditorFrameCells()
{
    FrameCells cells;
    const PcmStream& s = ThePcmStream();
    for (int frame = 1; frame <= s.minorFrameCount; ++frame)
        for (int fwp = 1; fwp < s.wordsPerMinorFrame; ++fwp)
            for (const MeasurementLocation* r = GetCell(fwp, frame); r; r = r->next.get())
                if (r->asyncFormat == 0 && !r->name.empty())
                    cells[r->name].insert({fwp, frame});
    return cells;
}

/// The parser kit |kit| reading the file |path| up to the format of data link |link|, logging to |log|
/// (which must outlive the kit's use): the link's stream number, 0 when the kit cannot read it.
inline int ReadKitStream(TranslatorSdk& kit, FileStream& log, const std::string& path, const std::string& link)
{
    PcmFormatInfo info;
    const int stream = kit.ParseTmatsFile(nullptr, &log, path) ? kit.GetDataLinkNumber(link) : 0;
    return stream >= 1 && kit.ParseTmatsPcmFormatInfo(stream, &info) ? stream : 0;
}

/// The same for the parser kit's reading of data link |link| of the file |path| (its log to |logPath|).
inline FrameCells KitFrameCells(const std::string& path, const std::string& logPath, const std::string& link = "LINK")
{
    FrameCells cells;
    TranslatorSdk kit;
    FileStream log = FileStream::Open(logPath, "w");
    if (ReadKitStream(kit, log, path, link) == 0)
        return cells;
    (void)kit.InitMeasurements(link, nullptr, nullptr, nullptr);
    for (int frame = 1; frame <= kit.GetMinorFramesPerMajorFrame(); ++frame)
        for (int word = 1; word <= kit.GetWordsPerMinorFrame(); ++word)
            for (int k = 0; k < kit.GetCellMeasurementCount(word, frame); ++k)
                cells[kit.GetMeasurementNameByNumber(kit.GetCellMeasurement(word, frame, k))].insert({word, frame});
    cells.erase("");
    return cells;
}

/// Measurement name -> the bits its mask takes in each (FWP, minor frame) holding it.
using FrameMasks = std::map<std::string, std::map<std::pair<int, int>, uint64_t>>;

/// The bits of mask text |mask| in a word of |length| bits: "FW" every bit of the word, else the '1'
/// digits, the last digit the least significant (a text longer than the word keeps its extra bits).
inline uint64_t MaskBits(const std::string& mask, int length)
{
    if (mask == "FW")
        return length >= 64 ? ~uint64_t{0} : (uint64_t{1} << length) - 1;
    uint64_t bits = 0;
    for (const char c : mask)
        bits = (bits << 1) | (c == '1' ? 1u : 0u);
    return bits;
}

/// The masks the grid holds in every cell of every minor frame: a record's own, or for a word/frame
/// measurement its first fragment that starts at the cell's word.
inline FrameMasks EditorFrameMasks()
{
    FrameMasks masks;
    const PcmStream& s = ThePcmStream();
    for (int frame = 1; frame <= s.minorFrameCount; ++frame)
        for (int fwp = 1; fwp < s.wordsPerMinorFrame; ++fwp)
            for (const MeasurementLocation* r = GetCell(fwp, frame); r; r = r->next.get()) {
                if (r->asyncFormat != 0 || r->name.empty())
                    continue;
                std::string mask = r->bitMask;
                if (const WordFrameDefinition* d = GetWordFrameDefinition(r->wordFrameIndex))
                    for (const WordFrameLocation& l : d->locations)
                        for (const WordFrameFragment& f : l.fragments)
                            if (f.startWord == fwp && mask.empty())
                                mask = f.bitMask;
                masks[r->name][{fwp, frame}] = MaskBits(mask, s.GetFwpWordLength(fwp));
            }
    return masks;
}

/// The same for the parser kit's reading of data link |link| of the file |path| (its log to |logPath|).
inline FrameMasks KitFrameMasks(const std::string& path, const std::string& logPath, const std::string& link = "LINK")
{
    FrameMasks masks;
    TranslatorSdk kit;
    FileStream log = FileStream::Open(logPath, "w");
    if (ReadKitStream(kit, log, path, link) == 0)
        return masks;
    (void)kit.InitMeasurements(link, nullptr, nullptr, nullptr);
    for (int frame = 1; frame <= kit.GetMinorFramesPerMajorFrame(); ++frame)
        for (int word = 1; word <= kit.GetWordsPerMinorFrame(); ++word)
            for (int k = 0; k < kit.GetCellMeasurementCount(word, frame); ++k) {
                const int m = kit.GetCellMeasurement(word, frame, k);
                uint64_t mask = 0;
                if (kit.GetCellBitMask(m, word, frame, mask))
                    masks[kit.GetMeasurementNameByNumber(m)][{word, frame}] = mask;
            }
    return masks;
}

/// "NAME{ fwp/frame:mask ... } ..." for a failure message.
inline std::string ShowMasks(const FrameMasks& masks)
{
    std::string text;
    for (const auto& [name, places] : masks) {
        text += name + "{";
        for (const auto& [place, mask] : places)
            text += " " + std::to_string(place.first) + "/" + std::to_string(place.second) + ":" + std::to_string(mask);
        text += " } ";
    }
    return text;
}

/// "NAME{ fwp/frame ... } ..." for a failure message.
inline std::string ShowCells(const FrameCells& cells)
{
    std::string text;
    for (const auto& [name, places] : cells) {
        text += name + "{";
        for (const auto& [fwp, frame] : places)
            text += " " + std::to_string(fwp) + "/" + std::to_string(frame);
        text += " } ";
    }
    return text;
}

/// The G, T and M groups of a one-link TMATS file of |edition| ("07", "11", ...), link "LINK".
inline std::string PcmFileHead(const char* edition)
{
    return std::string("G\\106:") + edition +
           ";\r\nG\\DSI\\N:1;\r\nG\\DSI-1:AIRBORNE;\r\nG\\DST-1:RF;\r\nT-1\\ID:AIRBORNE;\r\nM-1\\ID:AIRBORNE;\r\n"
           "M-1\\BB\\DLN:LINK;\r\n";
}

/// A P group of link "LINK": |words| words of 16 bits, |frames| minor frames, and with |counterEnd|
/// above 0 an ID counter "SFID" at word 1 counting frames 1 to |counterEnd|.
inline std::string PcmFormatText(int words, int frames, int counterEnd)
{
    std::string text = "P-1\\DLN:LINK;\r\nP-1\\TF:TWO;\r\nP-1\\F1:16;\r\nP-1\\MF\\N:" + std::to_string(frames) +
                       ";\r\nP-1\\MF1:" + std::to_string(words) + ";\r\nP-1\\MF2:" + std::to_string(words * 16) +
                       ";\r\nP-1\\MF4:16;\r\nP-1\\MF5:1110101110010000;\r\n";
    if (counterEnd <= 0)
        return text + "P-1\\ISF\\N:0;\r\n";
    return text + "P-1\\ISF\\N:1;\r\nP-1\\ISF1-1:SFID;\r\nP-1\\ISF2-1:ID;\r\nP-1\\IDC1-1:1;\r\nP-1\\IDC2-1:16;\r\n"
                  "P-1\\IDC3-1:1;\r\nP-1\\IDC4-1:16;\r\nP-1\\IDC6-1:1;\r\nP-1\\IDC7-1:1;\r\nP-1\\IDC8-1:" +
           std::to_string(counterEnd) + ";\r\nP-1\\IDC9-1:" + std::to_string(counterEnd) + ";\r\nP-1\\IDC10-1:INC;\r\n";
}

/// The head of a D group of one list of |count| measurements.
inline std::string PcmMeasurementsHead(int count)
{
    return "D-1\\DLN:LINK;\r\nD-1\\ML\\N:1;\r\nD-1\\MLN-1:LIST;\r\nD-1\\MN\\N-1:" + std::to_string(count) + ";\r\n";
}

/// Word/frame measurement |m| of the list, |name|, at |word| in frames |fp| by |fi| to |efp| (no end
/// frame written when |efp| is below 0).
inline std::string WordFrameMeasurement(int m, const char* name, int word, int fp, int fi, int efp)
{
    const std::string k = "-1-" + std::to_string(m);
    const std::string f = k + "-1-1:";
    std::string text = "D-1\\MN" + k + ":" + name + ";\r\nD-1\\LT" + k + ":WDFR;\r\nD-1\\MML\\N" + k +
                       ":1;\r\nD-1\\MNF\\N" + k + "-1:1;\r\nD-1\\WP" + f + std::to_string(word) + ";\r\nD-1\\WI" + f +
                       "0;\r\nD-1\\FP" + f + std::to_string(fp) + ";\r\nD-1\\FI" + f + std::to_string(fi) + ";\r\n";
    if (efp >= 0)
        text += "D-1\\EWP" + f + std::to_string(word) + ";\r\nD-1\\EFP" + f + std::to_string(efp) + ";\r\n";
    return text + "D-1\\WFM" + f + "FW;\r\n";
}

/// One fragment of a word/frame location: words |wp| by |wi| to |ewp|, frames |fp| by |fi| to |efp|.
struct WordFrameRange {
    int wp, wi, ewp, fp, fi, efp;
};

/// Word/frame measurement |m| of the list, |name|, with a location for each list of |locations| (a
/// location of several fragments is fragmented, 16 bits of each); end words and frames are written
/// when |ends| (from 106-09).
inline std::string WordFrameLocations(int m, const char* name, const std::vector<std::vector<WordFrameRange>>& locations,
                                      bool ends)
{
    const std::string k = "-1-" + std::to_string(m);
    std::string text = "D-1\\MN" + k + ":" + name + ";\r\nD-1\\LT" + k + ":WDFR;\r\nD-1\\MML\\N" + k + ":" +
                       std::to_string(locations.size()) + ";\r\n";
    for (size_t i = 0; i < locations.size(); ++i) {
        const std::vector<WordFrameRange>& fragments = locations[i];
        const std::string li = k + "-" + std::to_string(i + 1);
        text += "D-1\\MNF\\N" + li + ":" + std::to_string(fragments.size()) + ";\r\n";
        if (fragments.size() > 1)
            text += "D-1\\MWL" + li + ":" + std::to_string(16 * fragments.size()) + ";\r\n";
        for (size_t f = 0; f < fragments.size(); ++f) {
            const WordFrameRange& g = fragments[f];
            const std::string at = li + "-" + std::to_string(f + 1) + ":";
            text += "D-1\\WP" + at + std::to_string(g.wp) + ";\r\nD-1\\WI" + at + std::to_string(g.wi) + ";\r\n";
            if (ends)
                text += "D-1\\EWP" + at + std::to_string(g.ewp) + ";\r\n";
            text += "D-1\\FP" + at + std::to_string(g.fp) + ";\r\nD-1\\FI" + at + std::to_string(g.fi) + ";\r\n";
            if (ends)
                text += "D-1\\EFP" + at + std::to_string(g.efp) + ";\r\n";
            text += "D-1\\WFM" + at + "FW;\r\n";
            if (fragments.size() > 1)
                text += "D-1\\WFT" + at + (f == 0 ? "M" : "L") + ";\r\nD-1\\WFP" + at + std::to_string(f + 1) + ";\r\n";
        }
    }
    return text;
}

/// A 106-07 file of link "LINK" (the all-types P group of tests/fixtures/pcm/d_writer: subframe SUB2
/// supercommutated at words 12 and 14) whose D group holds PLAIN (word 5, every minor frame) beside three
/// measurements kept as they stand, in no cell: KSUP (a row of SUB2's column 12), KTYPE (a location type the
/// edition does not know) and BEYOND (numbered beyond its list's count). C groups give KSUP and PLAIN units.
inline std::string KeptMeasurementsFile()
{
    return PcmFileHead("07") + AsTmatsText(ReadFileBytes(FixturePath("pcm/d_writer/all_types_2007.p"))) +
           PcmMeasurementsHead(3) + WordFrameMeasurement(1, "PLAIN", 5, 1, 1, -1) +
           WordFrameLocations(2, "KSUP", {{{12, 0, 12, 1, 4, 5}}}, false) +
           "D-1\\MN-1-3:KTYPE;\r\nD-1\\LT-1-3:XY;\r\nD-1\\MN-1-4:BEYOND;\r\nD-1\\LT-1-4:MF;\r\nD-1\\MF-1-4:7;\r\n"
           "C-1\\DCN:KSUP;\r\nC-1\\MN3:VOLTS;\r\nC-1\\MA\\N:N;\r\nC-1\\MC\\N:N;\r\nC-1\\DCT:NON;\r\n"
           "C-2\\DCN:PLAIN;\r\nC-2\\MN3:DEG C;\r\nC-2\\MA\\N:N;\r\nC-2\\MC\\N:N;\r\nC-2\\DCT:NON;\r\n";
}

/// The measurement names (MN) of the D groups of the file |path|, sorted.
inline std::vector<std::string> MeasurementNamesOf(const std::string& path)
{
    std::vector<std::string> names;
    for (const Command& c : ReadCommands(path))
        if (GroupLetter(c) == 'D' && AfterGroupNumber(c).rfind("\\MN-", 0) == 0)
            names.push_back(c.second);
    std::sort(names.begin(), names.end());
    return names;
}

/// The C group commands of the file |path|, each group named by its measurement, sorted.
inline std::vector<Command> ConversionsOf(const std::string& path)
{
    std::vector<Command> commands = ReadCommands(path);
    NameConversionGroups(commands);
    std::erase_if(commands, [](const Command& c) { return GroupLetter(c) != 'C'; });
    std::sort(commands.begin(), commands.end());
    return commands;
}

}  // namespace vexa::test
