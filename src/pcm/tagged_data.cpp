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

namespace vexa {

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
    return WriteTmatsAttribute(file, prefix, "TD1-%d-%d", wordLength.c_str(), list, measurement);
}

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
    std::vector<TaggedDataOfList> byList(static_cast<size_t>(std::max(lists, 0)));
    FileStream file = OpenWorkFile(kWorkFileTaggedData, "r", ThePcmStream().dGroupNumber);
    std::vector<std::set<int>> named(byList.size());
    std::string command;
    std::string code;
    std::string value;
    while (file && Reader().NextCommand(file, command)) {
        int list = 0;
        int measurement = 0;
        if (TmatsReader::ParseCode(command, nullptr, nullptr, &list, &measurement) < 2 || list < 1 || list > lists)
            continue;
        const size_t l = static_cast<size_t>(list - 1);
        byList[l].commands.push_back(command);
        TmatsReader::SplitCommand(command, nullptr, &code, &value);
        if (!value.empty() && ::strncasecmp(code.c_str(), "MN-", 3) == 0)
            named[l].insert(measurement);
    }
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
        if (!value.empty() && ::strncasecmp(code.c_str(), "MN-", 3) == 0 &&
            TmatsReader::ParseCode("X-0\\" + code, nullptr, nullptr, &list, &measurement) == 2)
            named.emplace(list, measurement);
    }
    int total = 0;
    for (int list = 1; list <= std::max(stream.measurementListCount, 1); ++list)
        for (int m = 1; named.count({list, m}) != 0; ++m)
            ++total;
    return total;
}

}  // namespace vexa
