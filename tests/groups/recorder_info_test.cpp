// The recorder group's fields and data tracks: what the track list shows and how its edits are written.
#include "groups/recorder_info.h"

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
            out << command << "\r\n";
    }
    GroupWorkFile file("R-1\\");
    EXPECT_EQ(file.LoadFile(path.string()), GroupWorkFile::Load::Loaded);
    return file;
}

const Commands kTracks = {
    "R-1\\ID:REC;",         "R-1\\N:4;",          "R-1\\TK1-1:1;",        "R-1\\TK2-1:pre-d;",
    "R-1\\DSI-1:SRC;",      "R-1\\TK3-1:XYZ;",    "R-1\\CHE-1:t;",        "R-1\\CDT-1:ANAIN;",
    "R-1\\ADP-1:YES;",      "R-1\\ACH\\N-1:1;",   "R-1\\AMN-1-1:M1;",     "R-1\\TK2-2:HDDR;",
    "R-1\\TK1-3:3;",        "R-1\\TK2-3:WHAT;",   "R-1\\CDT-3:NOSUCH;",   "R-1\\VNM-3:kept;",
    "R-1\\TK1-4:4;",        "R-1\\TK3-4:REV;",    "R-1\\CDT-4:TIMEIN;",   "R-1\\TFMT-4:B;",
    "R-1\\TK1-5:5;",        "R-1\\EV\\N:1;",      "R-1\\RT\\N:1;",        "R-1\\RT1-1:2;",
};

std::vector<std::vector<std::string>> Values(const std::vector<RecorderTrack>& tracks)
{
    std::vector<std::vector<std::string>> values;
    for (const RecorderTrack& track : tracks)
        values.push_back(track.values);
    return values;
}

// Tracks 1..N with a track number; unknown codes show the table's default text.
TEST(RecorderTracks, LoadShowsTheTracksOfTheCount)
{
    test::TempDir dir;
    const GroupWorkFile file = FileWith(dir, kTracks);
    const std::vector<RecorderTrack> tracks = LoadRecorderTracks(file, 2004);
    using Row = std::vector<std::string>;
    EXPECT_EQ(Values(tracks), (std::vector<Row>{{"1", "PRE-Detection", "SRC", "Reverse", "True", "Analog Input"},
                                                {"3", "FM/FM", "", "Forward", "False", "PCM Input"},
                                                {"4", "FM/FM", "", "Reverse", "False", "IRIG Time Input"}}));
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_EQ(tracks[1].loadedNumber, 3);
    EXPECT_EQ(tracks[0].channel.entries.size(), 1u);
    EXPECT_EQ(tracks[2].channel.scalars.at("TFMT"), "IRIG-B");
    EXPECT_EQ(TrackTypeColumn(2004), 5);
    EXPECT_EQ(TrackTypeColumn(2011), 7);
    EXPECT_EQ(TrackTypeColumn(2001), -1);
    EXPECT_EQ(TrackColumns(2001).size(), 4u);
    EXPECT_TRUE(LoadRecorderTracks(FileWith(dir, {"R-1\\TK1-1:1;"}), 2004).empty());  // no N: no track read
}

// Edits of the track list reach exactly their commands.
TEST(RecorderTracks, EditsWriteTheirCommandsInPlace)
{
    struct Case {
        const char* name;
        std::function<void(std::vector<RecorderTrack>&)> edit;
        Commands expected;
    };
    const std::vector<Case> cases{
        {"unchanged", [](std::vector<RecorderTrack>&) {}, kTracks},
        {"first track deleted: the channels above follow, other lists stay",
         [](std::vector<RecorderTrack>& tracks) { tracks.erase(tracks.begin()); },
         {"R-1\\ID:REC;", "R-1\\N:3;", "R-1\\TK2-1:HDDR;", "R-1\\TK1-2:3;", "R-1\\TK2-2:WHAT;", "R-1\\CDT-2:NOSUCH;",
          "R-1\\VNM-2:kept;", "R-1\\TK1-3:4;", "R-1\\TK3-3:REV;", "R-1\\CDT-3:TIMEIN;", "R-1\\TFMT-3:B;",
          "R-1\\TK1-4:5;", "R-1\\EV\\N:1;", "R-1\\RT\\N:1;", "R-1\\RT1-1:2;"}},
        {"values changed: codes written in place, a type change drops the old type's commands",
         [](std::vector<RecorderTrack>& tracks) {
             tracks[0].values[1] = "Direct";
             tracks[0].values[3] = "Forward";
             tracks[0].values[5] = "Discrete Input";
             tracks[2].channel.scalars["TFMT"] = "IRIG-A";
         },
         {"R-1\\ID:REC;", "R-1\\N:4;", "R-1\\TK1-1:1;", "R-1\\TK2-1:DIRECT;", "R-1\\DSI-1:SRC;", "R-1\\TK3-1:FWD;",
          "R-1\\CHE-1:t;", "R-1\\CDT-1:DISIN;", "R-1\\TK2-2:HDDR;", "R-1\\TK1-3:3;", "R-1\\TK2-3:WHAT;",
          "R-1\\CDT-3:NOSUCH;", "R-1\\VNM-3:kept;", "R-1\\TK1-4:4;", "R-1\\TK3-4:REV;", "R-1\\CDT-4:TIMEIN;",
          "R-1\\TFMT-4:A;", "R-1\\TK1-5:5;", "R-1\\EV\\N:1;", "R-1\\RT\\N:1;", "R-1\\RT1-1:2;",
          "R-1\\NDM\\N-1:0;"}},
        {"track added after the last number, N grows",
         [](std::vector<RecorderTrack>& tracks) {
             RecorderTrack track;
             track.values = {"9", "HDDR", "", "Forward", "True", "IRIG Time Input"};
             track.channel.type = 3;
             track.channel.scalars["TFMT"] = "IRIG-G";
             tracks.push_back(track);
         },
         [] {
             Commands expected = kTracks;
             expected[1] = "R-1\\N:5;";
             expected[20] = "R-1\\TK1-5:9;";  // beyond N it was no track: the new track 5 takes its place
             for (const char* command : {"R-1\\TK2-5:HDDR;", "R-1\\TK3-5:FWD;", "R-1\\CHE-5:T;",
                                         "R-1\\CDT-5:TIMEIN;", "R-1\\TFMT-5:G;"})
                 expected.push_back(command);
             return expected;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        GroupWorkFile file = FileWith(dir, kTracks);
        const std::vector<RecorderTrack> loaded = LoadRecorderTracks(file, 2004);
        std::vector<RecorderTrack> edited = loaded;
        c.edit(edited);
        (void)WriteRecorderTracks(file, 2004, loaded, edited);
        EXPECT_EQ(file.Commands(), c.expected);
    }
}

// Every field's list holds the entries of the edition, and a value read selects the entry it begins with.
TEST(RecorderFields, FollowTheEdition)
{
    const auto find = [](const std::vector<FormField>& fields, const char* code) -> const FormField* {
        for (const FormField& field : fields)
            if (std::string_view(field.code) == code)
                return &field;
        return nullptr;
    };
    const std::vector<FormField> old = RecorderFields(1996);
    ASSERT_NE(find(old, "TC1"), nullptr);
    EXPECT_EQ(find(old, "TC1")->choices.back().text, "CASS");
    EXPECT_EQ(find(old, "TC1")->choices[3].code, "OTH");
    EXPECT_EQ(find(old, "TC7")->width, 3);
    EXPECT_EQ(find(old, "TT"), nullptr);
    EXPECT_EQ(find(old, "NSB"), nullptr);
    EXPECT_EQ(RecordingTechniques(1996).size(), 10u);
    EXPECT_EQ(RecordingTechniques(1999)[9].text, "Rotary (Single Track)");
    const std::vector<FormField> recent = RecorderFields(2011);
    for (const char* code : {"NSB", "TT", "RML", "ERBS", "RI6", "RI7", "EV\\E", "EV\\TK1", "IDX\\TK1", "UD\\TK1"})
        EXPECT_NE(find(recent, code), nullptr) << code;
    EXPECT_EQ(find(RecorderFields(2009), "RML"), nullptr);

    test::TempDir dir;
    const GroupWorkFile file = FileWith(dir, {"R-1\\TC1:ANAL;", "R-1\\TC7:OTHER;", "R-1\\TT:RO;", "R-1\\RI3:y;"});
    const std::vector<std::string> shown = ReadFormFields(file, recent);
    const auto value = [&](const char* code) {
        return shown[static_cast<size_t>(find(recent, code) - recent.data())];
    };
    EXPECT_EQ(value("TC1"), "ANALOG");
    EXPECT_EQ(value("TC7"), "OTHER");
    EXPECT_EQ(value("TT"), "RO - Rotary");
    EXPECT_EQ(value("RI3"), "Yes");
}

}  // namespace
}  // namespace vexa
