// A field of Windows-1252 text that the user does not touch is saved byte for byte, whichever group editor
// was confirmed, with nothing typed or with another field changed.
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QTest>

#include "app/document_road.h"
#include "document/app_globals.h"
#include "document/open_save_fixture.h"
#include "groups/ui/general_info_sheet.h"
#include "groups/ui/group_sheet_test_support.h"
#include "groups/ui/message_editor.h"
#include "groups/ui/multiplex_dialog.h"
#include "groups/ui/recorder_sheet.h"
#include "groups/ui/section_text_dialog.h"
#include "groups/ui/transmission_sheet.h"
#include "support/fake_user_interaction.h"
#include "toolkit/ui/sheet_driver.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa::test {
namespace {

// Every byte above 0x7F that the sample files use, the Windows-1252 punctuation, the no-break space and
// the soft hyphen, and 0x80-0x9F whole (the five bytes Windows-1252 leaves unassigned among them).
#define VEXA_CP1252_TEXT                                                                                  \
    "Pr\xfc" "fung \x93quoted\x94 \x96 dash \xa9 \xbd no\xa0" "break \xa0\xa0 soft\xad" "hyphen "                 \
    "\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8d\x8e\x8f"                                   \
    "\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9a\x9b\x9c\x9d\x9e\x9f \xa0"

const std::string kDocument =
    "G\\106:09;\r\nG\\PN:OLD;\r\nG\\TA:Essai \xe9t\xe9 \x80\xa0;\r\nG\\DSI\\N:2;\r\nG\\DSI-1:SRC;\r\n"
    "G\\DST-1:RF;\r\nG\\DSI-2:REC;\r\nG\\DST-2:STO;\r\nG\\COM:" VEXA_CP1252_TEXT "\r\n\xa0second line\xa0;\r\n"
    "T-1\\ID:SRC;\r\nT-1\\TID:TX;\r\nT-1\\COM:Zeile \xe9\xa0\r\nzwei \x80;\r\n"
    "R-1\\ID:REC;\r\nR-1\\RID:RID;\r\nR-1\\COM:" VEXA_CP1252_TEXT ";\r\n"
    "M-1\\ID:SRC;\r\nM-1\\BB3:100;\r\nM-1\\COM:" VEXA_CP1252_TEXT ";\r\n"
    "V-1\\ID:SRC;\r\nV-1\\X1:" VEXA_CP1252_TEXT ";\r\n"
    "P-1\\DLN:LINK;\r\nS-1\\DLN:MSG1;\r\nS-1\\TA:ITEM;\r\nS-1\\COM:" VEXA_CP1252_TEXT ";\r\n"
    "H\\TA:" VEXA_CP1252_TEXT ";\r\nH\\X1:one;\r\n";

// The editor a case opens, with the script that confirms it, after changing one field when |type|.
struct ByteCase {
    const char* what;
    std::vector<std::string> changed;  // the commands the edit may change (the typed one, those OK adds)
    std::function<bool(FakeUserInteraction&, bool type)> edit;
};

bool OnSheet(int page, int id, bool type, const std::function<bool()>& open)
{
    WhenSheetShown(1, [page, id, type](QDialog* sheet) {
        ClickTab(sheet, page);
        if (type)
            TypeOver(sheet, id, "NEW");
        ClickText(sheet, "OK");
    });
    return open();
}

bool OnTextEditor(FakeUserInteraction& ui, char letter, const char* line)
{
    WhenShown<SectionTextDialog>([line](SectionTextDialog* dialog) {
        auto* edit = qobject_cast<QPlainTextEdit*>(ControlById(dialog, kSectionTextEditId));
        edit->setFocus();
        edit->moveCursor(QTextCursor::End);
        if (line != nullptr) {  // on a line of its own
            QTest::keyClick(edit, Qt::Key_Return);
            QTest::keyClicks(edit, line);
        }
        QTest::mouseClick(ControlById(dialog, 1), Qt::LeftButton);
    });
    return EditTmatsSectionText(nullptr, ui, letter, 1);
}

// The commands of a saved file (each with its ';'), the save's time stamp left out; a multi-line value
// stays one command.
std::multiset<std::string> SavedCommands(const std::string& bytes)
{
    std::multiset<std::string> commands;
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find(";\r\n", start);
        end = end == std::string::npos ? bytes.size() : end + 1;
        const std::string command = bytes.substr(start, end - start);
        if (command.rfind("COMMENT:", 0) != 0)
            commands.insert(command);
        start = end + 2;
    }
    return commands;
}

// |commands| without those whose code is one of |codes|.
std::multiset<std::string> Without(std::multiset<std::string> commands, const std::vector<std::string>& codes)
{
    for (auto it = commands.begin(); it != commands.end();) {
        const bool drop = std::any_of(codes.begin(), codes.end(),
                                      [&it](const std::string& code) { return it->rfind(code + ":", 0) == 0; });
        it = drop ? commands.erase(it) : std::next(it);
    }
    return commands;
}

class GroupFieldBytesTest : public GroupSheetTest {
protected:
    // The document opened and saved as it is, by the program itself.
    std::string SavedUnedited()
    {
        TearDown();
        SetUp();
        const std::string path = dir_.File("doc.tma");
        OpenDocument(path, kDocument);
        Globals().changed = true;
        FakeUserInteraction ui;
        EXPECT_TRUE(SaveTmatsFile(&ui));
        return ReadFileBytes(path);
    }
};

// Whichever group editor is confirmed, with nothing typed or with another field typed, every command
// but the one typed (and those its OK adds) is saved byte for byte: multi-line fields with their
// no-break spaces and line breaks, single-line fields with every byte.
TEST_F(GroupFieldBytesTest, AnUntouchedFieldIsSavedByteForByte)
{
    const ByteCase cases[] = {
        // Its OK dates the document when it has no date.
        {"general: comments and test article; the program name", {"G\\PN", "G\\OD"},
         [](FakeUserInteraction& ui, bool type) {
             return OnSheet(1, kGeneralProgramNameId, type, [&ui] { return EditGeneralInformation(nullptr, ui); });
         }},
        {"transmission: two-line comments; the transmitter ID", {"T-1\\TID"},
         [](FakeUserInteraction& ui, bool type) {
             return OnSheet(1, 142, type, [&ui] { return EditTransmissionAttributes(nullptr, ui, "SRC"); });
         }},
        {"recorder: comments; the identification", {"R-1\\RID"},
         [](FakeUserInteraction& ui, bool type) {
             return OnSheet(1, 172, type, [&ui] { return EditRecorderAttributes(nullptr, ui, "REC"); });
         }},
        // The dialog writes on every OK: the baseband signal and the subcarrier count it sets.
        {"multiplex: comments; the bandwidth", {"M-1\\BB3", "M-1\\BSG1", "M-1\\SI\\N"},
         [](FakeUserInteraction& ui, bool type) {
             WhenShown<MultiplexDialog>([type](MultiplexDialog* dialog) {
                 if (type)
                     TypeOver(dialog, 321, "200");
                 ClickText(dialog, "OK");
             });
             return EditMultiplexModulation(nullptr, ui, "SRC");
         }},
        // Its OK writes the count of the measurements.
        {"message data: comments; the test item", {"S-1\\TA", "S-1\\NS\\N"},
         [](FakeUserInteraction& ui, bool type) {
             return OnSheet(2, kMessageTestItemId, type, [&ui] { return EditMessageAttributes(nullptr, ui, "MSG1"); });
         }},
        {"hardware text: every command; a line added", {"H\\X2"},
         [](FakeUserInteraction& ui, bool type) { return OnTextEditor(ui, 'H', type ? "H\\X2:two;" : nullptr); }},
        {"vendor text: every command; a line added", {"V-1\\X2"},
         [](FakeUserInteraction& ui, bool type) { return OnTextEditor(ui, 'V', type ? "V-1\\X2:two;" : nullptr); }},
    };
    const std::string unedited = SavedUnedited();
    ASSERT_NE(unedited.find("G\\COM:" VEXA_CP1252_TEXT "\r\n\xa0second line\xa0;\r\n"), std::string::npos);
    for (const ByteCase& c : cases) {
        for (const bool type : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (type ? ", another field typed" : ", nothing typed"));
            TearDown();
            SetUp();
            const std::string path = dir_.File("doc.tma");
            ASSERT_NO_FATAL_FAILURE(OpenDocument(path, kDocument));
            FakeUserInteraction ui;
            ui.AllowAnyMessage(Answer::Yes);
            (void)c.edit(ui, type);
            Globals().changed = true;
            ASSERT_TRUE(SaveTmatsFile(&ui));
            const std::string saved = ReadFileBytes(path);
            EXPECT_EQ(Without(SavedCommands(saved), c.changed), Without(SavedCommands(unedited), c.changed)) << saved;
            if (type) {  // the typed field did reach the file
                EXPECT_NE(Without(SavedCommands(saved), {}), Without(SavedCommands(unedited), {}));
            }
        }
    }
}

// The measurement comment editor: a character typed at the end changes nothing else of the comment.
TEST_F(GroupFieldBytesTest, TheMeasurementCommentKeepsEveryByteNotTyped)
{
    const std::string comment = "Temp\xa0\xb0" "C \x80 \x93q\x94\x14\x15second line \x96\xa0" VEXA_CP1252_TEXT;
    for (const bool type : {false, true}) {
        SCOPED_TRACE(type ? "a character typed" : "nothing typed");
        WriteWorkFile("[vexa]TmpPCMMEASCOM", comment);
        FakeUserInteraction ui;
        ui.AllowAnyMessage(Answer::Yes);
        WhenShown<SectionTextDialog>([type](SectionTextDialog* dialog) {
            auto* edit = qobject_cast<QPlainTextEdit*>(ControlById(dialog, kSectionTextEditId));
            edit->setFocus();
            edit->moveCursor(QTextCursor::End);
            if (type)
                QTest::keyClicks(edit, "!");
            QTest::mouseClick(ControlById(dialog, 1), Qt::LeftButton);
        });
        EXPECT_EQ(EditMeasurementComment(nullptr, ui), type);
        EXPECT_EQ(ReadWorkFile("[vexa]TmpPCMMEASCOM"), type ? comment + "!" : comment);
    }
}

}  // namespace
}  // namespace vexa::test
