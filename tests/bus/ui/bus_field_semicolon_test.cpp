// A ';' typed into a text field of the bus editor would end its command early in the B group: OK of the
// window refuses it (message 402) and stores nothing; the field without it is stored and written whole.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QTest>

#include "bus/bus_work_store.h"
#include "bus/ui/bus_list_dialog.h"
#include "bus/ui/bus_measurement_dialogs.h"
#include "bus/ui/bus_message_sheet.h"
#include "bus/ui/bus_sheet.h"
#include "bus/ui/bus_ui_test_support.h"
#include "document/app_globals.h"
#include "document/open_save_fixture.h"
#include "pcm/pcm_stream.h"
#include "support/fake_user_interaction.h"
#include "toolkit/ui/sheet_driver.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa::test {
namespace {

// Each table row names a text field and the window that holds it; for each row the test starts
// from a fresh document and drives the bus editor to that window. A shared script types a value
// with a semicolon, presses OK, records whether the window stayed open and the files stayed the
// same, then types the corrected value and presses OK again. The outer windows are then confirmed
// in turn, because the B group takes the edit only when the bus list itself is confirmed.
constexpr const char* kBFile = "[vexa]PCM1553.B01";
// One bus with one transmit mode command (subterminal 00000) that has the measurement SPEED.
const std::string kGroup =
    "B-1\\DLN:BUS1;\nB-1\\BP:NO;\nB-1\\NBS\\N:1;\nB-1\\BID-1:001;\nB-1\\BNA-1:Only;\nB-1\\BT-1:1553;\n"
    "B-1\\NMS\\N-1:1;\nB-1\\MID-1-1:1;\nB-1\\MNA-1-1:M1;\nB-1\\TRN-1-1:NAV;\nB-1\\TRA-1-1:00101;\n"
    "B-1\\STN-1-1:MODE;\nB-1\\STA-1-1:00000;\nB-1\\TRM-1-1:1;\nB-1\\DWC-1-1:00010;\nB-1\\MCD-1-1:old;\n"
    "B-1\\MN\\N-1-1:1;\nB-1\\MN-1-1-1:SPEED;\nB-1\\NML\\N-1-1-1:1;\nB-1\\MWN-1-1-1-1:2;\nB-1\\MBM-1-1-1-1:FW;\n"
    "B-1\\COM:old;\n";

// Where a field is: the window that holds it (and whose OK refuses), the page of a sheet (0: a dialog).
enum class Window { BusSheet, MessageSheet, MeasurementDialog, LocationDialog, BusList };

struct FieldCase {
    const char* what;
    Window window;
    int page;
    int controlId;
    const char* written;  // the command as the B group holds it afterwards
    // Six of the seven rows use these defaults; the bit mask row overrides both, since its text
    // has to be binary digits: 1111;0000 is refused and 11110000 accepted.
    const char* typed = "AB;CD";
    const char* retyped = "AB CD";  // typed over it after the refusal
};

class BusFieldSemicolonTest : public DocumentTest {
protected:
    void TearDown() override
    {
        ++StepGeneration();
        DocumentTest::TearDown();
    }
    FakeUserInteraction ui_;
};

TEST_F(BusFieldSemicolonTest, OkRefusesASemicolonAndWritesTheFieldWithout)
{
    // kGroup has no SPR command, so the special processing row starts from an absent field; the
    // other rows replace a value that is already there, such as BNA-1:Only.
    const FieldCase cases[] = {
        {"bus name", Window::BusSheet, 1, kBusNameId, "B-1\\BNA-1:AB CD"},
        {"message name", Window::MessageSheet, 1, kMessageNameId, "B-1\\MNA-1-1:AB CD"},
        {"mode code description", Window::MessageSheet, 5, kModeCodeDescriptionId, "B-1\\MCD-1-1:AB CD"},
        {"special processing", Window::MessageSheet, 4, kSpecialProcessingId, "B-1\\SPR-1-1:AB CD"},
        {"measurement name", Window::MeasurementDialog, 0, kMeasurementNameId, "B-1\\MN-1-1-1:AB CD"},
        {"location bit mask", Window::LocationDialog, 0, kLocationMaskId, "B-1\\MBM-1-1-1-1:11110000", "1111;0000",
         "11110000"},
        {"bus list comments", Window::BusList, 0, kBusCommentsId, "B-1\\COM:AB CD"},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already called SetUp once before the body, so each pass ends the
        // current fixture before starting a new one. The framework's own TearDown then closes the
        // last pass.
        TearDown();
        SetUp();
        Globals().documentEdition = 2009;
        ThePcmStream().dataLinkName = "BUS1";
        WriteWorkFile(kBFile, kGroup);
        // A fresh fake drops the messages and expectations of the previous row, which would
        // otherwise carry over because ui_ lives as long as the test.
        ui_ = FakeUserInteraction();
        ui_.AllowAnyMessage(Answer::Yes);
        bool refused = false;
        bool untouched = false;
        size_t warningsAtOk = 0;
        // Shared by all windows; the caller passes in how OK is pressed, since sheets find the
        // button by its text and dialogs by control id 1.
        const auto script = [&](QWidget* window, const std::function<void()>& ok) {
            if (c.page > 0)
                ClickTab(qobject_cast<QDialog*>(window), c.page);
            if (c.window == Window::LocationDialog) {
                // A full-word location: "No" opens the mask to typing.
                QWidget* no = ControlById(window, kLocationFullNoId);
                QTest::mouseClick(no, Qt::LeftButton, Qt::NoModifier, QPoint(6, no->height() / 2));
            }
            TypeOver(window, c.controlId, c.typed);
            // Both copies are taken after typing and before OK, so the later comparison covers
            // only what the refused OK did.
            const std::string store = ReadWorkFile(kBusStoreFile);
            const std::string group = ReadWorkFile(kBFile);
            // Messages raised while switching tabs or typing lie below this index and are not
            // counted as OK's warning.
            const size_t shown = ui_.Messages().size();
            ok();
            for (size_t i = shown; i < ui_.Messages().size(); ++i)
                warningsAtOk += ui_.Messages()[i].text.find("semi-colon") != std::string::npos ? 1 : 0;
            // A refused OK leaves the window open, so visibility tells refusal from acceptance.
            refused = window->isVisible();
            untouched = ReadWorkFile(kBusStoreFile) == store && ReadWorkFile(kBFile) == group;
            // If OK accepted the semicolon the window has closed and can't be typed into; refused
            // stays false and the check after the run reports it.
            if (!refused)
                return;
            TypeOver(window, c.controlId, c.retyped);
            ok();
        };
        const auto sheetOk = [&script](QDialog* sheet) { script(sheet, [sheet] { ClickText(sheet, "OK"); }); };
        const auto dialogOk = [&script](QWidget* dialog) { script(dialog, [dialog] { Click(dialog, 1); }); };
        // The handler is registered before EditBusLink runs. The lambdas capture locals by
        // reference, which works because those locals outlive that call.
        WhenShown<BusListDialog>([&](BusListDialog* list) {
            switch (c.window) {
            case Window::BusSheet:
                WhenSheetShown(1, sheetOk);
                ClickRow(ListViewById(list, kBusListId), 0);
                Click(list, kBusEditId);
                break;
            case Window::MessageSheet:
                EditBusMessage(list, 0, 0, sheetOk);
                break;
            case Window::MeasurementDialog:
            case Window::LocationDialog:
                EditBusMessage(list, 0, 0, [&dialogOk, &c](QDialog* message) {
                    ClickTab(message, 2);
                    if (c.window == Window::MeasurementDialog) {
                        WhenShown<BusMeasurementDialog>(dialogOk);
                    } else {
                        // The location row is edited; its dialog refuses, then the measurement is confirmed.
                        WhenShown<BusMeasurementDialog>([&dialogOk](BusMeasurementDialog* measurement) {
                            // Each handler is set before the click that opens its window, so the
                            // nesting follows the windows: message sheet, measurement dialog,
                            // location dialog.
                            WhenShown<BusLocationDialog>(dialogOk);
                            ClickRow(ListViewById(measurement, kBusLocationListId), 0);
                            Click(measurement, kBusLocationEditId);
                            Click(measurement, 1);
                        });
                    }
                    QWidget* page = PropertySheetPage(2);
                    auto* names = qobject_cast<QListWidget*>(ControlById(page, kMeasurementListId));
                    // Item rectangles are in viewport coordinates, so the click goes to the
                    // viewport; item 0 is SPEED, the only measurement in kGroup.
                    QTest::mouseClick(names->viewport(), Qt::LeftButton, Qt::NoModifier,
                                      names->visualItemRect(names->item(0)).center());
                    Click(page, kMeasurementEditId);
                    ClickText(message, "OK");
                });
                break;
            case Window::BusList:
                dialogOk(list);
                // The script has already pressed the list's own OK, so this case must skip the
                // closing click after the switch.
                return;
            }
            Click(list, 1);
        });
        EXPECT_TRUE(EditBusLink(nullptr, ui_, "BUS1"));
        EXPECT_TRUE(refused);
        // Exactly one warning is required: a silent refusal gives 0 and a doubled message gives 2,
        // and both fail. The second OK is not counted.
        EXPECT_EQ(warningsAtOk, 1U);
        EXPECT_TRUE(untouched);
        const std::string group = ReadWorkFile(kBFile);
        EXPECT_TRUE(HasLine(group, c.written)) << group;
        // No rest of a field cut at a ';' stands as a line of its own.
        for (size_t at = 0; at < group.size(); at = group.find('\n', at) + 1)
            EXPECT_EQ(group.compare(at, 4, "B-1\\"), 0) << group.substr(at, group.find('\n', at) - at);
    }
}

}  // namespace
}  // namespace vexa::test
