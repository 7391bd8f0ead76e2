// tests/pcm/pcm_test_fixture.h: a fresh working folder, settings file, command reader and PCM stream per test,
// and the user's round of commit, save, reopen and load.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/document_road.h"
#include "document/app_globals.h"
#include "document/error_log.h"
#include "document/tmats_reader.h"
#include "document/work_folder.h"
#include "pcm/pcm_frame_cells.h"
#include "pcm/pcm_stream.h"
#include "pcm/pcm_stream_load.h"
#include "platform/ini_file.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"

namespace vexa::test {

class PcmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DiscardAllProfiles();
        ResetGlobals();
        ResetWorkFolder();
        ResetReader();
        ASSERT_TRUE(CreateWorkFolder(nullptr, "Vexa-9"));
        folder_ = WorkFolderPath();
        Globals().iniPath = settings_.File("vexa.ini");
        ResetPcmStream();
        Reader().SetLog(WorkFilePath("%s", kErrorLogName), &ThePcmStream().changed);
    }
    void TearDown() override
    {
        Reader().SetLog("", nullptr);
        ResetPcmStream();
        DiscardAllProfiles();
        RemoveWorkFolder();
    }

    /// Sets a key of the program section of the settings file.
    void SetIni(const char* key, const char* value) const
    {
        (void)WriteProfileText(kSectionVexa, key, value, Globals().iniPath);
    }
    void Write(const std::string& name, const std::string& bytes) const { WriteFileBytes(folder_ + name, bytes); }
    [[nodiscard]] std::string Bytes(const std::string& name) const { return ReadFileBytes(folder_ + name); }
    [[nodiscard]] bool Exists(const std::string& name) const { return std::filesystem::exists(folder_ + name); }
    [[nodiscard]] std::string Log() const { return Exists(kErrorLogName) ? Bytes(kErrorLogName) : std::string(); }

    /// Commits the loaded link, saves the document as |saved|, closes it, opens |saved| again and loads
    /// link |link|, |ui| answering as the user. With |loadLogOnly| the error log is emptied before the
    /// load, so that Log() then holds what the load wrote. A step that fails is reported as a failure of
    /// the test, and the answer is false.
    [[nodiscard]] static bool CommitSaveAndReload(FakeUserInteraction& ui, const std::string& saved,
                                                  const char* link = "LINK", bool loadLogOnly = false)
    {
        const auto failed = [&saved](const char* step) {
            ADD_FAILURE() << step << " failed, saving as " << saved;
            return false;
        };
        if (!CommitChanges(&ui))
            return failed("the commit");
        if (!SaveTmatsFileAs(&ui, saved))
            return failed("Save As");
        if (CloseTmatsFile(nullptr, false) != CloseResult::Closed)
            return failed("the close");
        if (!ProcessTmatsFile(&ui, saved, false, false))
            return failed("the reopen");
        if (loadLogOnly)
            (void)std::filesystem::remove(WorkFilePath("%s", kErrorLogName));
        if (LoadStream(&ui, link) != kLoadPcm)
            return failed("the load");
        return true;
    }

    /// After CommitSaveAndReload: expects the reopened editor to show the cells |shown| that the grid showed
    /// before the save, and the parser kit's reading of the saved file |saved| to hold the same cells. A
    /// failure names the caller's |file| and |line|.
    void ExpectReadBackAsShown(const FrameCells& shown, const std::string& saved,
                               const char* file = __builtin_FILE(), int line = __builtin_LINE()) const
    {
        const ::testing::ScopedTrace trace(file, line, "read back");
        const FrameCells reread = EditorFrameCells();
        EXPECT_EQ(reread, shown) << "shown:    " << ShowCells(shown) << "\nreopened: " << ShowCells(reread)
                                 << "\nlog: " << Log();
        const std::string kitLog = settings_.File("kit.log");
        const FrameCells kit = KitFrameCells(saved, kitLog);
        EXPECT_EQ(kit, reread) << "editor: " << ShowCells(reread) << "\nkit:    " << ShowCells(kit) << "\nkit log: "
                               << ReadFileBytes(kitLog);
    }

    /// A loaded empty format of |words| positions and |frames| minor frames, common length 16.
    static void MakeFormat(int words, int frames, int edition = 2007)
    {
        Globals().documentEdition = edition;
        PcmStream& stream = ThePcmStream();
        stream.dataLinkName = "LINK";
        stream.pGroupNumber = 1;
        stream.typeFormat = "TWO";
        stream.commonWordLength = 16;
        stream.minorFrameCount = frames;
        ASSERT_TRUE(stream.SetWordsPerMinorFrame(nullptr, words, true));
        stream.SetFwpType(0, kFwpSyncPattern);
        (void)stream.UpdateBitsPerMinorFrame();
    }

    std::string folder_;
    TempDir settings_;
};

}  // namespace vexa::test
