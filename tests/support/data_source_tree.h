// tests/support/data_source_tree.h: what the main window's data source tree is built from, read from the
// group work files of the open (or split) document, as lines that two documents can be compared by.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "document/data_links.h"
#include "document/data_sources.h"
#include "document/work_folder.h"
#include "platform/file_stream.h"

namespace vexa::test {

/// Each data source of the G list in its order ("source <kind> <type text> '<name>'", then " link '<l>'" for
/// each data link its M group carries), then the recorders and the data links their channels name with the
/// channels' data types, the PCM data links and the data links of every M group, each list sorted.
inline std::vector<std::string> DataSourceTreeLines()
{
    std::vector<std::string> lines;
    const int count = GetDataSourceCount(nullptr);
    for (int n = 1; n <= count; ++n) {
        std::string name;
        std::string type;
        const char kind = GetDataSourceListKind(nullptr, n, &name, &type);
        std::string line = std::string("source ") + kind + " " + DataSourceTypeText(type) + " '" + name + "'";
        const int m = FindDataSource(nullptr, name, 'M');
        FileStream file = m > 0 ? OpenWorkFile(kWorkFileMultiplex, "r", m) : FileStream();
        if (file) {
            std::vector<std::string> links;
            ReadMultiplexLinkNames(nullptr, file, m, links);
            for (const std::string& link : links)
                line += " link '" + link + "'";
        }
        lines.push_back(line);
    }
    const auto add = [&lines](const char* what, std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            lines.push_back(std::string(what) + " '" + name + "'");
    };
    std::vector<std::string> recorders;
    std::vector<std::string> recorderLinks;
    CollectRecorderLinks(nullptr, &recorders, recorderLinks);
    add("recorder", recorders);
    add("recorder link", recorderLinks);
    for (const auto& [link, type] : RecorderChannelTypes(nullptr))
        lines.push_back("channel '" + link + "' " + type);
    std::vector<std::string> pcm;
    (void)CountPcmLinks(&pcm);
    add("pcm link", pcm);
    std::vector<std::string> multiplexed;
    CollectMultiplexLinkNames(nullptr, &multiplexed);
    add("multiplexed link", multiplexed);
    return lines;
}

}  // namespace vexa::test
