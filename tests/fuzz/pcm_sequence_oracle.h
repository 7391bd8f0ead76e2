// tests/fuzz/pcm_sequence_oracle.h: what the sequence fuzz target compares after each saved step: the grid
// as the display shows it, the cells the editor and the parser kit place each measurement in, and the
// commands of a saved file outside the edited data link.
#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "document/tmats_reader.h"
#include "parserkit/translator_sdk.h"
#include "pcm/data_word_edit.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_grid.h"
#include "pcm/pcm_stream.h"
#include "platform/file_stream.h"

namespace vexa::fuzz {

/// Measurement name -> every (word, minor frame) it is placed in.
using SequencePlaces = std::map<std::string, std::set<std::pair<int, int>>>;

/// The grid as the display draws it with "show all cells": the format's size, the label row with
/// each column's word length, the text of every cell of every minor frame, and every row the cell's
/// list of contents shows (each measurement and asynchronous format with its type, mask, parity and
/// transfer orders), not only the one the cell's text names.
inline std::vector<std::string> ShownGridLines()
{
    const PcmStream& s = ThePcmStream();
    std::vector<std::string> lines{"words " + std::to_string(s.wordsPerMinorFrame) + ", frames " +
                                   std::to_string(s.minorFrameCount)};
    GridViewOptions all;
    all.showAll = true;
    for (int fwp = 0; fwp < s.wordsPerMinorFrame; ++fwp) {
        lines.push_back("label " + std::to_string(fwp) + " '" + GetLabelCell(fwp).text + "' length " +
                        std::to_string(s.GetFwpWordLength(fwp)));
        for (int frame = 1; frame <= s.minorFrameCount; ++frame) {
            GridCellLook look;
            if (GetGridCell(fwp, frame, all, look) && !look.text.empty())
                lines.push_back("cell " + std::to_string(fwp) + "/" + std::to_string(frame) + " '" + look.text + "'");
            if (fwp == 0)
                continue;
            for (const CellContentRow& row : ListCellContents(fwp, frame))
                lines.push_back("holds " + std::to_string(fwp) + "/" + std::to_string(frame) + " '" + row.name + "' " +
                                row.locationType + " mask " + row.bitMask + " parity " + row.parity + " " +
                                row.parityTransferOrder + " order " + row.measurementTransferOrder +
                                (row.async ? " async" : ""));
        }
    }
    return lines;
}

/// Every measurement the grid's cells hold, each with the frames it is drawn in (show all cells).
inline SequencePlaces ShownPlaces()
{
    SequencePlaces shown;
    const PcmStream& s = ThePcmStream();
    for (int fwp = 1; fwp < s.wordsPerMinorFrame; ++fwp)
        for (int frame = 1; frame <= s.minorFrameCount; ++frame) {
            const MeasurementLocation* head =
                s.GetFwpType(fwp) == kFwpIdCounterWord ? GetCellByIndex(fwp, 1) : GetCell(fwp, frame);
            for (const MeasurementLocation* r = head; r != nullptr; r = r->next.get())
                if (r->asyncFormat == 0 && !r->name.empty())
                    shown[r->name].insert({fwp, frame});
        }
    return shown;
}

/// Every measurement held in a cell, each with the places the editor's iterator gives it.
inline SequencePlaces EditorPlaces()
{
    std::set<std::string> names;
    const PcmStream& s = ThePcmStream();
    for (int fwp = 1; fwp < s.wordsPerMinorFrame; ++fwp)
        for (int row = 1; row <= GetFwpDepth(fwp); ++row)
            for (const MeasurementLocation* r = GetCellByIndex(fwp, row); r != nullptr; r = r->next.get())
                if (r->asyncFormat == 0 && !r->name.empty())
                    names.insert(r->name);
    SequencePlaces places;
    for (const std::string& name : names) {
        int fwp = 0;
        int frame = 0;
        auto& into = places[name];
        for (const MeasurementLocation* r = FindNextLocation(name.c_str(), nullptr, &fwp, &frame, 0); r != nullptr;
             r = FindNextLocation(nullptr, nullptr, &fwp, &frame, 0))
            into.insert({fwp, frame});
    }
    return places;
}

/// The parser kit's reading of data link |link| of the file |path|; |log| gets what the kit logged.
/// The kit's files are gone when this returns.
inline SequencePlaces KitPlaces(const std::string& path, const std::string& logPath, const std::string& link,
                                std::string& log)
{
    SequencePlaces places;
    {
        TranslatorSdk kit(7);
        FileStream logFile = FileStream::Open(logPath, "w");
        PcmFormatInfo info;
        const int stream = kit.ParseTmatsFile(nullptr, &logFile, path) ? kit.GetDataLinkNumber(link) : 0;
        if (stream < 1 || !kit.ParseTmatsPcmFormatInfo(stream, &info)) {
            log = "the kit read no stream " + link;
            return places;
        }
        int count = 0;
        if (kit.InitMeasurements(link, nullptr, nullptr, &count) != 1)
            log = "the kit left measurements out; ";
        for (int frame = 1; frame <= kit.GetMinorFramesPerMajorFrame(); ++frame)
            for (int word = 1; word <= kit.GetWordsPerMinorFrame(); ++word)
                for (int k = 0; k < kit.GetCellMeasurementCount(word, frame); ++k) {
                    const std::string name = kit.GetMeasurementNameByNumber(kit.GetCellMeasurement(word, frame, k));
                    if (!name.empty())
                        places[name].insert({word, frame});
                }
    }
    std::ifstream in(logPath, std::ios::binary);
    log += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::error_code ignored;
    std::filesystem::remove(logPath, ignored);
    return places;
}

/// The names of |places|.
inline std::set<std::string> PlaceNames(const SequencePlaces& places)
{
    std::set<std::string> names;
    for (const auto& [name, cells] : places)
        names.insert(name);
    return names;
}

inline std::string CellList(const std::set<std::pair<int, int>>& cells)
{
    std::string text;
    int n = 0;
    for (const auto& [word, frame] : cells) {
        if (++n > 16) {
            text += " ... (" + std::to_string(cells.size()) + " cells)";
            break;
        }
        text += " " + std::to_string(word) + "/" + std::to_string(frame);
    }
    return text.empty() ? " none" : text;
}

/// One line per measurement whose cells differ: "NAME: <first> word/frame ... | <second> ...".
inline std::vector<std::string> PlaceDifferences(const SequencePlaces& first, const char* firstTitle,
                                                 const SequencePlaces& second, const char* secondTitle)
{
    std::vector<std::string> out;
    std::set<std::string> names = PlaceNames(first);
    names.merge(PlaceNames(second));
    const std::set<std::pair<int, int>> none;
    for (const std::string& name : names) {
        const auto a = first.find(name);
        const auto b = second.find(name);
        const auto& x = a == first.end() ? none : a->second;
        const auto& y = b == second.end() ? none : b->second;
        if (x != y)
            out.push_back(name + ": " + firstTitle + CellList(x) + " | " + secondTitle + CellList(y));
    }
    return out;
}

/// Lines of |before| missing from |after| ("- ") and lines new in |after| ("+ "), as multisets.
inline std::vector<std::string> LineDifferences(const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    const std::multiset<std::string> x(before.begin(), before.end());
    const std::multiset<std::string> y(after.begin(), after.end());
    std::vector<std::string> gone;
    std::vector<std::string> added;
    std::set_difference(x.begin(), x.end(), y.begin(), y.end(), std::back_inserter(gone));
    std::set_difference(y.begin(), y.end(), x.begin(), x.end(), std::back_inserter(added));
    std::vector<std::string> out;
    for (const std::string& line : gone)
        out.push_back("- " + line);
    for (const std::string& line : added)
        out.push_back("+ " + line);
    return out;
}

namespace oracle_detail {

inline std::string GroupOf(const std::string& command)
{
    const size_t slash = command.find('\\');
    return slash == std::string::npos ? std::string() : command.substr(0, slash);
}

inline std::string ValueOf(const std::string& command)
{
    const size_t colon = command.find(':');
    std::string value = colon == std::string::npos ? std::string() : command.substr(colon + 1);
    if (!value.empty() && value.back() == ';')
        value.pop_back();
    return value;
}

inline std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace oracle_detail

/// The commands of data link |link| in a TMATS file: its P group's, and its D group's, those of each
/// measurement under the measurement's name (its list and number written "#", as they change when
/// others come and go) and the others (the lists, their counts).
struct LinkCommands {
    std::multiset<std::string> p;
    std::map<std::string, std::multiset<std::string>> measurements;
    std::multiset<std::string> d;
};

namespace oracle_detail {

/// The commands of the file |path|, each without its line end.
inline std::vector<std::string> FileCommands(const std::string& path)
{
    std::vector<std::string> commands;
    FileStream file = FileStream::Open(path, "rb");
    if (!file)
        return commands;
    TmatsReader reader;
    std::string command;
    while (reader.NextCommand(file, command)) {
        while (!command.empty() && (command.back() == '\r' || command.back() == '\n'))
            command.pop_back();
        commands.push_back(command);
    }
    return commands;
}

}  // namespace oracle_detail

inline LinkCommands ReadLinkCommands(const std::string& path, const std::string& link)
{
    using namespace oracle_detail;
    const std::vector<std::string> commands = FileCommands(path);
    std::set<std::string> pGroups;
    std::set<std::string> dGroups;
    for (const std::string& c : commands) {
        const std::string group = GroupOf(c);
        if (group.size() > 1 && Upper(c.substr(group.size())) == "\\DLN:" + Upper(link) + ";")
            (group[0] == 'P' ? pGroups : dGroups).insert(group);
    }
    LinkCommands out;
    // A measurement command: CODE-list-number[-...]; MN-list-number names the measurement.
    const auto split = [](const std::string& c, size_t from, std::string& code, std::string& key, std::string& rest) {
        const size_t colon = c.find(':', from);
        const std::string head = c.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
        const size_t dash = head.find('-');
        if (dash == std::string::npos)
            return false;
        const size_t second = head.find('-', dash + 1);
        if (second == std::string::npos)
            return false;
        const size_t third = head.find('-', second + 1);
        code = head.substr(0, dash);
        key = head.substr(dash, third == std::string::npos ? std::string::npos : third - dash);
        rest = (third == std::string::npos ? std::string() : head.substr(third)) +
               (colon == std::string::npos ? std::string() : c.substr(colon));
        return true;
    };
    std::map<std::string, std::string> names;  // group + key -> name
    for (const std::string& c : commands) {
        const std::string group = GroupOf(c);
        std::string code, key, rest;
        if (dGroups.count(group) != 0 && split(c, group.size() + 1, code, key, rest) && Upper(code) == "MN")
            names[group + key] = ValueOf(c);
    }
    for (const std::string& c : commands) {
        const std::string group = GroupOf(c);
        if (pGroups.count(group) != 0) {
            out.p.insert(c.substr(group.size()));
            continue;
        }
        if (dGroups.count(group) == 0)
            continue;
        std::string code, key, rest;
        const auto named = split(c, group.size() + 1, code, key, rest) ? names.find(group + key) : names.end();
        if (named != names.end())
            out.measurements[named->second].insert(code + "-#" + rest);
        else
            out.d.insert(c.substr(group.size()));
    }
    return out;
}

/// The commands of the TMATS file |path| outside the P and D groups of data link |link| and outside the
/// C groups of the measurements |names| (a C group is keyed by its measurement, as its number may
/// change); the file name command is left out too. A multiset: order is not compared.
inline std::multiset<std::string> CommandsOutsideLink(const std::string& path, const std::string& link,
                                                      const std::set<std::string>& names)
{
    using namespace oracle_detail;
    const std::vector<std::string> commands = FileCommands(path);
    std::set<std::string> linkGroups;
    std::map<std::string, std::string> conversionOf;
    std::set<std::string> folded;
    for (const std::string& name : names)
        folded.insert(Upper(name));
    for (const std::string& c : commands) {
        const std::string group = GroupOf(c);
        if (group.size() > 1 && (group[0] == 'P' || group[0] == 'D') && Upper(c.substr(group.size())) == "\\DLN:" + Upper(link) + ";")
            linkGroups.insert(group);
        if (group.size() > 1 && group[0] == 'C' && Upper(c.substr(group.size(), 5)) == "\\DCN:")
            conversionOf[group] = Upper(ValueOf(c));
    }
    std::multiset<std::string> out;
    for (const std::string& c : commands) {
        const std::string group = GroupOf(c);
        if (linkGroups.count(group) != 0 || Upper(c).rfind("G\\FN:", 0) == 0)
            continue;
        if (group.size() > 1 && group[0] == 'C') {
            const auto it = conversionOf.find(group);
            const std::string name = it == conversionOf.end() ? std::string("?") : it->second;
            if (folded.count(name) == 0)
                out.insert("C[" + name + "]" + c.substr(group.size()));
            continue;
        }
        out.insert(c);
    }
    return out;
}

}  // namespace vexa::fuzz
