// The recording events of the recorder group: load, write back in place, delete and add.
#include "groups/recorder_events.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "groups/group_work_file.h"
#include "support/test_env.h"

namespace vexa {
namespace {

using Commands = std::vector<std::string>;

GroupWorkFile FileWith(const test::TempDir& dir, const Commands& commands)
{
    const std::filesystem::path path = dir.Path() / "group.txt";
    {
        std::ofstream out(path, std::ios::binary);
        for (const std::string& command : commands)
            out << command << "\n";
    }
    GroupWorkFile file("R-1\\");
    EXPECT_EQ(file.LoadFile(path.string()), GroupWorkFile::Load::Loaded);
    return file;
}

const Commands kFixture{
    "R-1\\ID:TAPE;",         "R-1\\EV\\E:T;",          "R-1\\EV\\N:3;",         "R-1\\EV\\ID-1:E1;",
    "R-1\\EV\\T-1:d;",       "R-1\\EV\\P-1:2;",        "R-1\\EV\\PM\\N-1:1;",   "R-1\\EV\\PM\\MN-1-1:M1;",
    "R-1\\EV\\PM\\PRE-1-1:5;", "R-1\\EV\\T-2:q;",       "R-1\\EV\\XYZ-2:unknown;", "R-1\\EV\\PM\\N-2:2;",
    "R-1\\EV\\PM\\MN-2-1:A;", "R-1\\EV\\PM\\MN-2-2:B;", "R-1\\EV\\ID-3:E3;",     "R-1\\EV\\D-3:third;",
    "R-1\\EV\\LC-3:123456789;", "R-1\\TK1-1:1;",
};

TEST(RecordingEvents, ColumnsFollowTheEdition)
{
    EXPECT_TRUE(RecordingEventColumns(2004).empty());
    EXPECT_EQ(RecordingEventColumns(2005).size(), 7u);
    EXPECT_EQ(RecordingEventColumns(2009).size(), 9u);
    EXPECT_EQ(RecordingEventColumns(2011).size(), 11u);
    EXPECT_EQ(RecordingEventColumns(2011).back().caption, "Processing Measurement Datalink Name");
}

// A missing ID shows "ID" and the number, missing or unknown choices their first text, a value cut to its
// width; measurements to process up to the count, an empty one in the middle too.
TEST(RecordingEvents, LoadShowsTheListOfTheEdition)
{
    const test::TempDir dir;
    const GroupWorkFile file = FileWith(dir, kFixture);
    const std::vector<RecordingEvent> events = LoadRecordingEvents(file, 2011);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].values, (std::vector<std::string>{"E1", "", "True", "Measurement Discrete", "Priority 2",
                                                          "Mode 1", "True", "", "", "", ""}));
    EXPECT_EQ(events[0].measurements, (std::vector<EventMeasurement>{{"M1", "5", ""}}));
    EXPECT_EQ(events[1].values[0], "ID2");
    EXPECT_EQ(events[1].values[3], "External");
    EXPECT_EQ(events[1].measurements, (std::vector<EventMeasurement>{{"A", "", ""}, {"B", "", ""}}));
    EXPECT_EQ(events[2].values[7], "12345678");
    EXPECT_EQ(events[2].loadedNumber, 3);
    // Before 2011 no measurements to process; before 2005 no events.
    EXPECT_TRUE(LoadRecordingEvents(file, 2009)[0].measurements.empty());
    EXPECT_EQ(LoadRecordingEvents(file, 2009)[0].values.size(), 9u);
    EXPECT_TRUE(LoadRecordingEvents(file, 2004).empty());
}

TEST(RecordingEvents, EditsWriteTheirCommandsInPlace)
{
    using Edit = std::function<void(std::vector<RecordingEvent>&)>;
    struct Case {
        const char* name;
        int edition;
        Edit edit;
        Commands expected;
    };
    const Case cases[] = {
        {"nothing", 2011, [](std::vector<RecordingEvent>&) {}, kFixture},
        {"event 2 deleted: its commands go (unknown ones too), event 3's follow it", 2011,
         [](std::vector<RecordingEvent>& e) { e.erase(e.begin() + 1); },
         {"R-1\\ID:TAPE;", "R-1\\EV\\E:T;", "R-1\\EV\\N:2;", "R-1\\EV\\ID-1:E1;", "R-1\\EV\\T-1:d;",
          "R-1\\EV\\P-1:2;", "R-1\\EV\\PM\\N-1:1;", "R-1\\EV\\PM\\MN-1-1:M1;", "R-1\\EV\\PM\\PRE-1-1:5;",
          "R-1\\EV\\ID-2:E3;", "R-1\\EV\\D-2:third;", "R-1\\EV\\LC-2:123456789;", "R-1\\TK1-1:1;"}},
        {"event 1 deleted before 2011: its measurements to process go with it", 2009,
         [](std::vector<RecordingEvent>& e) { e.erase(e.begin()); },
         {"R-1\\ID:TAPE;", "R-1\\EV\\E:T;", "R-1\\EV\\N:2;", "R-1\\EV\\T-1:q;", "R-1\\EV\\XYZ-1:unknown;",
          "R-1\\EV\\PM\\N-1:2;", "R-1\\EV\\PM\\MN-1-1:A;", "R-1\\EV\\PM\\MN-1-2:B;", "R-1\\EV\\ID-2:E3;",
          "R-1\\EV\\D-2:third;", "R-1\\EV\\LC-2:123456789;", "R-1\\TK1-1:1;"}},
        {"event added: its codes and a count of 0", 2011,
         [](std::vector<RecordingEvent>& e) {
             e.push_back({0, {"NEW", "", "False", "Recorder", "Priority 3", "Mode 2", "False", "", "", "", ""}, {}});
         },
         [] {
             Commands c = kFixture;
             c[2] = "R-1\\EV\\N:4;";
             for (const char* added : {"R-1\\EV\\ID-4:NEW;", "R-1\\EV\\EDP-4:F;", "R-1\\EV\\T-4:R;", "R-1\\EV\\P-4:3;",
                                       "R-1\\EV\\CM-4:2;", "R-1\\EV\\IC-4:F;", "R-1\\EV\\PM\\N-4:0;"})
                 c.emplace_back(added);
             return c;
         }()},
        {"ID changed: the event keeps its measurements to process", 2011,
         [](std::vector<RecordingEvent>& e) { e[0].values[0] = "ENGINE"; },
         [] {
             Commands c = kFixture;
             c[3] = "R-1\\EV\\ID-1:ENGINE;";
             return c;
         }()},
        {"type changed and the measurement removed", 2011,
         [](std::vector<RecordingEvent>& e) {
             e[0].values[3] = "other";
             e[0].measurements.clear();
         },
         {"R-1\\ID:TAPE;", "R-1\\EV\\E:T;", "R-1\\EV\\N:3;", "R-1\\EV\\ID-1:E1;", "R-1\\EV\\T-1:O;",
          "R-1\\EV\\P-1:2;", "R-1\\EV\\PM\\N-1:0;", "R-1\\EV\\T-2:q;", "R-1\\EV\\XYZ-2:unknown;",
          "R-1\\EV\\PM\\N-2:2;", "R-1\\EV\\PM\\MN-2-1:A;", "R-1\\EV\\PM\\MN-2-2:B;", "R-1\\EV\\ID-3:E3;",
          "R-1\\EV\\D-3:third;", "R-1\\EV\\LC-3:123456789;", "R-1\\TK1-1:1;"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::TempDir dir;
        GroupWorkFile file = FileWith(dir, kFixture);
        const std::vector<RecordingEvent> loaded = LoadRecordingEvents(file, c.edition);
        std::vector<RecordingEvent> edited = loaded;
        c.edit(edited);
        WriteRecordingEvents(file, c.edition, loaded, edited);
        EXPECT_EQ(file.Commands(), c.expected);
        EXPECT_EQ(file.Changed(), std::string(c.name) != "nothing");
    }
}

// Every recorder group of the real files, in every edition with events: an unchanged list leaves every
// command as it was; after the first event is deleted the others load back under their new numbers and
// no command of an event number above the count is left.
TEST(RecordingEvents, RealGroupsSurviveLoadWriteAndDelete)
{
    VEXA_REQUIRE_ANCHOR_FOLDER("samples/text");
    int groupsWithEvents = 0;
    for (const auto& item : std::filesystem::directory_iterator(test::AnchorPath("samples/text"))) {
        if (!item.is_regular_file())
            continue;
        for (const int edition : {2005, 2007, 2009, 2011}) {
            SCOPED_TRACE(item.path().filename().string() + " " + std::to_string(edition));
            const test::TempDir dir;
            std::filesystem::copy_file(item.path(), dir.Path() / "group.txt");
            GroupWorkFile file("R-1\\");
            ASSERT_EQ(file.LoadFile(dir.File("group.txt")), GroupWorkFile::Load::Loaded);
            const Commands before = file.Commands();
            const std::vector<RecordingEvent> loaded = LoadRecordingEvents(file, edition);
            WriteRecordingEvents(file, edition, loaded, loaded);
            EXPECT_FALSE(file.Changed());
            EXPECT_EQ(file.Commands(), before);
            if (loaded.empty())
                continue;
            ++groupsWithEvents;
            std::vector<RecordingEvent> edited(loaded.begin() + 1, loaded.end());
            WriteRecordingEvents(file, edition, loaded, edited);
            std::vector<RecordingEvent> reloaded = LoadRecordingEvents(file, edition);
            ASSERT_EQ(reloaded.size(), edited.size());
            for (size_t i = 0; i < edited.size(); ++i) {
                EXPECT_EQ(reloaded[i].values, edited[i].values) << "event " << i + 1;
                EXPECT_EQ(reloaded[i].measurements, edited[i].measurements) << "event " << i + 1;
            }
            for (const std::string& command : file.Commands()) {
                if (command.rfind("R-1\\EV\\", 0) != 0)
                    continue;
                const std::string code = command.substr(4, command.find(':') - 4);
                EXPECT_LE(FirstIndexOfCode(code), static_cast<int>(edited.size())) << command;
            }
        }
    }
    EXPECT_GT(groupsWithEvents, 0);
}

}  // namespace
}  // namespace vexa
