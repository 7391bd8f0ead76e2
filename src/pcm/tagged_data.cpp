// src/pcm/tagged_data.cpp: writing the tagged data keys and counting the tagged measurements of a link.
#include "pcm/tagged_data.h"

#include <algorithm>
#include <set>
#include <strings.h>
#include <utility>

#include "document/tmats_attributes.h"
#include "document/tmats_reader.h"
#include "document/work_folder.h"
#include "pcm/pcm_d_group.h"
#include "pcm/pcm_stream.h"
#include "platform/text_format.h"

namespace vexa {

// Moves tagged measurements between the work file of the loaded stream and records in memory.
// ReadTaggedDataByList sorts the raw commands by list and counts the named measurements;
// ReadTaggedMeasurements builds on it and fills one record per measurement, while
// CountTaggedDataMeasurements makes its own single pass just for the number.
// WriteTaggedMeasurements goes the other way through the two key writers, this one for a
// measurement and WriteTagFragmentKeys for each of its definitions. ThePcmStream() is the shared
// state: its D group number picks the file, its list count says how many lists are counted, merged
// or written.
bool WriteTaggedDataKeys(FileStream& file, const char* prefix, const std::string& name, const std::string& parity,
                         const std::string& parityTransferOrder, const std::string& measurementTransferOrder,
                         int definitions, const std::string& wordLength, int list, int measurement)
{
    (void)WriteTmatsAttribute(file, prefix, "MN-%d-%d", name.c_str(), list, measurement);
    (void)WriteTmatsAttribute(file, prefix, "MN1-%d-%d", parity.c_str(), list, measurement);
    (void)WriteTmatsAttribute(file, prefix, "MN2-%d-%d", parityTransferOrder.c_str(), list, measurement);
    (void)WriteTmatsAttribute(file, prefix, "MN3-%d-%d", measurementTransferOrder.c_str(), list, measurement);
    (void)WriteTmatsAttribute(file, prefix, "LT-%d-%d", "TD", list, measurement);
    (void)WriteTmatsIntAttribute(file, prefix, "TD\\N-%d-%d", definitions, list, measurement);
    // The results before this one are dropped, so a false answer can simply mean that |wordLength|
    // was empty.
    return WriteTmatsAttribute(file, prefix, "TD1-%d-%d", wordLength.c_str(), list, measurement);
}

// Uses three indices (list, measurement, definition) where the measurement keys have two;
// ReadTaggedMeasurements tells the two levels apart by that number alone.
bool WriteTagFragmentKeys(FileStream& file, const char* prefix, const std::string& tagNumber,
                          const std::string& bitMask, const std::string& fragmentTransferOrder,
                          const std::string& fragment, int list, int measurement, int definition)
{
    (void)WriteTmatsAttribute(file, prefix, "TD2-%d-%d-%d", tagNumber.c_str(), list, measurement, definition);
    (void)WriteTmatsAttribute(file, prefix, "TD3-%d-%d-%d", bitMask.c_str(), list, measurement, definition);
    (void)WriteTmatsAttribute(file, prefix, "TD4-%d-%d-%d", fragmentTransferOrder.c_str(), list, measurement,
                              definition);
    return WriteTmatsAttribute(file, prefix, "TD5-%d-%d-%d", fragment.c_str(), list, measurement, definition);
}

std::vector<TaggedDataOfList> ReadTaggedDataByList(int lists)
{
    // A negative |lists| gives an empty result instead of a huge size after the cast.
    std::vector<TaggedDataOfList> byList(static_cast<size_t>(std::max(lists, 0)));
    FileStream file = OpenWorkFile(kWorkFileTaggedData, "r", ThePcmStream().dGroupNumber);
    std::vector<std::set<int>> named(byList.size());
    std::string command;
    std::string code;
    std::string value;
    while (file && Reader().NextCommand(file, command)) {
        int list = 0;
        int measurement = 0;
        // The range test has to come before |list| is used as an index: with |lists| 2, a command
        // of list 3 is dropped here.
        if (TmatsReader::ParseCode(command, nullptr, nullptr, &list, &measurement) < 2 || list < 1 || list > lists)
            continue;
        const size_t l = static_cast<size_t>(list - 1);
        // Kept before the name is looked at, so commands of unnamed measurements are in the result
        // too; whoever uses them must compare the measurement with |count|.
        byList[l].commands.push_back(command);
        TmatsReader::SplitCommand(command, nullptr, &code, &value);
        // The hyphen in "MN-" keeps MN1, MN2 and MN3 from passing as names. A name key with an
        // empty value does not make the measurement exist.
        if (!value.empty() && ::strncasecmp(code.c_str(), "MN-", 3) == 0)
            named[l].insert(measurement);
    }
    // Names for 1, 2 and 4 give a count of 2: the search stops at the missing 3 and never reaches
    // 4.
    for (size_t l = 0; l < byList.size(); ++l)
        while (named[l].count(byList[l].count + 1) != 0)
            ++byList[l].count;
    return byList;
}

int CountTaggedDataMeasurements()
{
    const PcmStream& stream = ThePcmStream();
    FileStream file = OpenWorkFile(kWorkFileTaggedData, "r", stream.dGroupNumber);
    if (!file)
        return 0;
    // One pass collects every (list, measurement) that has a name; the count per list then stops at
    // its first gap, as a search for MN-l-1, MN-l-2, ... would.
    std::set<std::pair<int, int>> named;
    std::string command;
    std::string code;
    std::string value;
    while (Reader().NextCommand(file, command)) {
        TmatsReader::SplitCommand(command, nullptr, &code, &value);
        int list = 0;
        int measurement = 0;
        // SplitCommand gave the code without its group, so a neutral group prefix goes in front
        // again for ParseCode to find both indices.
        if (!value.empty() && ::strncasecmp(code.c_str(), "MN-", 3) == 0 &&
            TmatsReader::ParseCode("X-0\\" + code, nullptr, nullptr, &list, &measurement) == 2)
            named.emplace(list, measurement);
    }
    int total = 0;
    // A stream with a list count of 0 is still searched for list 1. A name standing in two lists
    // counts twice here, unlike in ReadTaggedMeasurements.
    for (int list = 1; list <= std::max(stream.measurementListCount, 1); ++list)
        for (int m = 1; named.count({list, m}) != 0; ++m)
            ++total;
    return total;
}

namespace {

// Changes ASCII letters only, whatever the locale, so other bytes of a name compare as they are.
std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

std::vector<TaggedMeasurement> ReadTaggedMeasurements()
{
    const int lists = std::max(1, ThePcmStream().measurementListCount);
    std::vector<TaggedMeasurement> measurements;
    std::set<std::string> seen;
    for (const TaggedDataOfList& list : ReadTaggedDataByList(lists)) {
        // The values of measurement m (1..count) by code; definitions by their number.
        std::vector<TaggedMeasurement> byNumber(static_cast<size_t>(list.count));
        std::vector<int> counts(static_cast<size_t>(list.count), 0);
        // A measurement describes no more definitions than it has commands: the rows made stay within
        // what the file holds.
        std::vector<int> limits(static_cast<size_t>(list.count), 0);
        // This pass must be finished before the next one, which uses the limits to bound both TD\N
        // and the definition numbers. A measurement with 11 commands and a TD\N of 5000 gets at
        // most 11 definitions.
        for (const std::string& command : list.commands) {
            int l = 0;
            int m = 0;
            if (TmatsReader::ParseCode(command, nullptr, nullptr, &l, &m) >= 2 && m >= 1 && m <= list.count)
                ++limits[static_cast<size_t>(m - 1)];
        }
        std::string code;
        std::string value;
        for (const std::string& command : list.commands) {
            int l = 0;
            int m = 0;
            int f = 0;
            const int indices = TmatsReader::ParseCode(command, nullptr, nullptr, &l, &m, &f);
            if (indices < 2 || m < 1 || m > list.count)
                continue;
            TmatsReader::SplitCommand(command, nullptr, &code, &value);
            // "TD\N-1-2" becomes "TD\N"; a code without a hyphen stays whole, since find then
            // answers npos.
            const std::string base = Upper(code.substr(0, code.find('-')));
            TaggedMeasurement& t = byNumber[static_cast<size_t>(m - 1)];
            if (indices == 2) {
                if (base == "MN")
                    t.name = value;
                else if (base == "MN1")
                    t.parity = value;
                else if (base == "MN2")
                    t.parityTransferOrder = value;
                else if (base == "MN3")
                    t.measurementTransferOrder = value;
                else if (base == "TD1")
                    t.wordLength = value;
                else if (base == "TD\\N")
                    counts[static_cast<size_t>(m - 1)] = std::clamp(TextToInt(value), 0, limits[static_cast<size_t>(m - 1)]);
                continue;
            }
            // A definition number beyond what the measurement can describe is left out.
            if (f < 1 || f > limits[static_cast<size_t>(m - 1)])
                continue;
            // Definitions may come in any order and before TD\N, so the vector grows to the
            // highest number met and is set to its final size later.
            if (t.tags.size() < static_cast<size_t>(f))
                t.tags.resize(static_cast<size_t>(f));
            TagDefinition& d = t.tags[static_cast<size_t>(f - 1)];
            if (base == "TD2")
                d.tagNumber = value;
            else if (base == "TD3")
                d.bitMask = value;
            else if (base == "TD4")
                d.transferOrder = value;
            else if (base == "TD5")
                d.fragment = value;
        }
        for (size_t i = 0; i < byNumber.size(); ++i) {
            TaggedMeasurement& t = byNumber[i];
            // TD\N decides: with TD\N 2 and definitions 1 and 3 in the file, 3 is cut off and 2
            // stays as an empty record. Without TD\N no definition is left.
            t.tags.resize(static_cast<size_t>(counts[i]));
            // The name is compared without regard to ASCII case, and must be read before the
            // record is moved away.
            if (seen.insert(Upper(t.name)).second)
                measurements.push_back(std::move(t));
        }
    }
    return measurements;
}

bool WriteTaggedMeasurements(const std::vector<TaggedMeasurement>& measurements)
{
    const PcmStream& stream = ThePcmStream();
    // Opening for writing drops the old content, so what is to be kept must have been read into
    // |measurements| before.
    FileStream file = OpenWorkFile(kWorkFileTaggedData, "w", stream.dGroupNumber);
    if (!file)
        return false;
    const std::string prefix = FormatText("D-%d\\", stream.dGroupNumber);
    const int lists = std::max(1, stream.measurementListCount);
    for (int l = 1; l <= lists; ++l) {
        // Numbering restarts in every list, without gaps, as the readers stop at the first one.
        // Three measurements with different names under two lists are counted as 6 but read back
        // as 3.
        int m = 0;
        for (const TaggedMeasurement& t : measurements) {
            ++m;
            (void)WriteTaggedDataKeys(file, prefix.c_str(), t.name, t.parity, t.parityTransferOrder,
                                      t.measurementTransferOrder, static_cast<int>(t.tags.size()), t.wordLength, l, m);
            int f = 0;
            for (const TagDefinition& d : t.tags)
                (void)WriteTagFragmentKeys(file, prefix.c_str(), d.tagNumber, d.bitMask, d.transferOrder, d.fragment,
                                           l, m, ++f);
        }
    }
    return file.Close();
}

}  // namespace vexa
