// tests/mdb/ui/database_viewer_window_test.cpp: the database viewer window: names, details, drag
// payload and the state it stores when closed.
#include <gtest/gtest.h>

#include <QMimeData>
#include <QTreeView>

#include "document/app_globals.h"
#include "mdb/database_viewer.h"
#include "mdb/measurement_db.h"
#include "mdb/text_database.h"
#include "mdb/ui/database_viewer_window.h"
#include "platform/ini_file.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"

namespace vexa {
namespace {

// Checks the database viewer window against text databases written into a temporary folder: the
// sorted name list, the details message, the drag data and the settings left after closing. A test
// writes its records first, then builds the window and calls Fill, which reads the file named by
// the globals. The details are looked up in the file again when asked for, so the list and the
// file can differ by then.
class DatabaseViewerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        Globals().iniPath = dir_.File("vexa.ini");
        Globals().databaseVersion = kDatabaseTextV2;
        Globals().databasePath = dir_.File("db.vxb");
    }
    void TearDown() override
    {
        DiscardAllProfiles();
        ResetGlobals();
    }
    // A text database of |count| records named "M<n>" (field 3 a bit mask), written in reverse order.
    void WriteDatabase(int count)
    {
        // Writing from |count| down to 1 puts the names in the file in another order than the list
        // must show, so a list that merely kept the file's order would fail.
        std::string bytes;
        MeasurementRecord record;
        record[kSlotBitMask] = "FF";
        for (int n = count; n >= 1; --n) {
            record[kSlotName] = "M" + std::to_string(n);
            bytes += FormatTextRecordLine(record, kDatabaseTextV2) + "\r\n";
        }
        test::WriteFileBytes(Globals().databasePath, bytes);
    }

    test::TempDir dir_;
    test::FakeUserInteraction ui_;
};

TEST_F(DatabaseViewerWindowTest, ALargeDatabaseIsListedSortedByName)
{
    WriteDatabase(20000);
    DatabaseViewerWindow viewer(ui_, nullptr);
    viewer.show();
    viewer.Fill();
    const MeasurementNameModel& model = viewer.Model();
    // An ASSERT, since the rows up to 19999 are read below.
    ASSERT_EQ(model.rowCount(), 20000);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("M1"));
    // Names sort as text and not as numbers: "M10" follows "M1" directly, ahead of "M2", and
    // "M9999" comes after "M20000" at the very end.
    EXPECT_EQ(model.data(model.index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("M10"));
    EXPECT_EQ(model.data(model.index(19999, 0), Qt::DisplayRole).toString(), QStringLiteral("M9999"));
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Measurement Database (left click to drag)"));
    EXPECT_EQ(viewer.Tree()->objectName(), QStringLiteral("id562"));
}

TEST_F(DatabaseViewerWindowTest, AMissingDatabaseLeavesTheListEmpty)
{
    // No database is written in this test, so the path in the globals names a file that does not
    // exist.
    DatabaseViewerWindow viewer(ui_, nullptr);
    viewer.Fill();
    EXPECT_EQ(viewer.Model().rowCount(), 0);
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Measurement Database (left click to drag)"));
}

TEST_F(DatabaseViewerWindowTest, DetailsAndDragPayloadOfTheChosenName)
{
    WriteDatabase(3);
    DatabaseViewerWindow viewer(ui_, nullptr);
    viewer.Fill();
    ui_.Expect("Name: M2\nBitMask: FF\n");
    // Rows count from 0, so row 1 of M1, M2, M3 is M2; the drag data below takes row 2, which is
    // M3.
    viewer.ShowDetails(1);
    EXPECT_TRUE(ui_.AllExpectationsMet());
    ASSERT_FALSE(ui_.Messages().empty());
    EXPECT_EQ(ui_.Messages().back().caption, "M2 Details");
    // The caller owns the object mimeData returns, hence the unique_ptr.
    const std::unique_ptr<QMimeData> payload(viewer.Model().mimeData({viewer.Model().index(2, 0)}));
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(payload->data(QString::fromLatin1(kMeasurementNameMime)), QByteArray("M3"));
    // A record gone from the file since the list was read shows nothing.
    test::WriteFileBytes(Globals().databasePath, "");
    // Row 0 is still in the list, but its record can no longer be found in the emptied file; the
    // message count stays at the 1 from M2.
    viewer.ShowDetails(0);
    EXPECT_EQ(ui_.Messages().size(), 1u);
}

TEST_F(DatabaseViewerWindowTest, ClosingStoresThePlacementAndTheHiddenState)
{
    WriteDatabase(1);
    // Made with new because closing deletes the window; a local object would be destroyed twice.
    // The pointer must not be used after close().
    auto* viewer = new DatabaseViewerWindow(ui_, nullptr);
    bool hidden = false;
    QObject::connect(viewer, &DatabaseViewerWindow::Hidden, [&hidden] { hidden = true; });
    viewer->setGeometry(50, 60, 240, 300);
    viewer->show();
    viewer->Fill();
    viewer->close();  // deletes itself
    EXPECT_TRUE(hidden);
    IniFile ini(Globals().iniPath);
    EXPECT_EQ(ini.GetText(kSectionViewMdb, kKeyViewMdbEnabled, ""), "0");
    EXPECT_FALSE(ini.GetText(kSectionViewMdb, "DX", "").empty());
    EXPECT_FALSE(ini.GetText(kSectionViewMdb, "DY", "").empty());
}

}  // namespace
}  // namespace vexa
