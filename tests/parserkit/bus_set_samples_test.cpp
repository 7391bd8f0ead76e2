// tests/parserkit/bus_set_samples_test.cpp: the kit's B group reader agrees with the bus editor's store
// on every B group of the sample files.
#include <cstdlib>
#include <filesystem>
#include <map>

#include "bus/bus_set.h"
#include "bus/bus_test_support.h"
#include "document/tmats_reader.h"
#include "parserkit/bus_set_loader.h"
#include "platform/text_format.h"

namespace vexa {
namespace {

// One line per bus, message and measurement: numbers, names, message terminals and location words.
std::vector<std::string> Describe(const BusSet1553& set)
{
    std::vector<std::string> lines;
    for (const auto& bus : set.Buses()) {
        lines.push_back("bus " + bus->number + " " + bus->name + " " + bus->type);
        RowTable& messages = *bus->messages;
        size_t k = 0;
        for (bool row = messages.FindRow(nullptr); row; row = messages.NextRow(), ++k) {
            std::string line = "  message";
            for (int column = 0; column < 10; ++column)
                line += std::string(" ") + messages.CellText(column);
            lines.push_back(line);
            if (k >= bus->measurementTables.size())
                continue;
            RowTable& table = *bus->measurementTables[k];
            for (bool m = table.FindRow(nullptr); m; m = table.NextRow()) {
                std::string measurement = std::string("    ") + table.CellText(0) + " locations " + table.CellText(5);
                for (int l = 0; l < std::min(std::atoi(table.CellText(5)), kMaxBusLocations); ++l)
                    measurement += std::string(" w") + table.CellText(6 + 5 * l);
                lines.push_back(measurement);
            }
        }
    }
    return lines;
}

class KitBusSets : public BusWorkFolder {
protected:
    // Compares every B group of |path| as the editor's store and the kit's reader see it; the groups compared.
    int Compare(const std::filesystem::path& path, std::vector<std::string>& differences)
    {
        const std::string file = path.filename().string();
        FileStream in = FileStream::Open(path.string(), "rb");
        EXPECT_TRUE(in) << file;
        std::map<int, std::string> texts;  // B group number -> its commands
        std::string command;
        while (in && reader_.NextCommand(in, command)) {
            if (command.size() < 3 || (command[0] != 'B' && command[0] != 'b') || command[1] != '-')
                continue;
            texts[std::atoi(command.c_str() + 2)] += command + "\n";
        }
        for (const auto& [group, text] : texts) {
            WriteGroup(text);
            EXPECT_TRUE(LoadBusWorkStore(&ui, 2011));
            BusStoreKeys keys = BusStoreKeys::Load(dir.File(kBusStoreFile));
            BusSet1553 editor;
            FillBusSet(keys, editor);
            const std::unique_ptr<BusSet1553> kit =
                Load1553FromTmats(nullptr, reader_, path.string(), group, nullptr, nullptr);
            if (!kit) {
                differences.push_back(FormatText("%s B-%d: no bus set", file.c_str(), group));
                continue;
            }
            const std::vector<std::string> a = Describe(editor);
            const std::vector<std::string> b = Describe(*kit);
            for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
                const std::string x = i < a.size() ? a[i] : "<none>";
                const std::string y = i < b.size() ? b[i] : "<none>";
                if (x != y)
                    differences.push_back(FormatText("%s B-%d line %zu: editor '%s' kit '%s'", file.c_str(), group, i,
                                                     x.c_str(), y.c_str()));
            }
        }
        return static_cast<int>(texts.size());
    }

    TmatsReader reader_;
};

TEST_F(KitBusSets, AgreeWithTheBusEditorOnRealFiles)
{
    VEXA_REQUIRE_ANCHOR_FOLDER("samples/text");
    int groups = 0;
    std::vector<std::string> differences;
    for (const auto& entry : std::filesystem::directory_iterator(test::AnchorPath("samples/text")))
        groups += Compare(entry.path(), differences);
    EXPECT_GT(groups, 0);
    for (const std::string& difference : differences)
        ADD_FAILURE() << difference;
}

// The real files name buses but hold no messages; the editor's own file has messages and measurements.
TEST_F(KitBusSets, AgreeWithTheBusEditorOnMessagesAndMeasurements)
{
    std::vector<std::string> differences;
    EXPECT_GT(Compare(test::FixturePath("document/links/three_sources.tma"), differences), 0);
    for (const std::string& difference : differences)
        ADD_FAILURE() << difference;
}

}  // namespace
}  // namespace vexa
