// tests/pcm/ui/async_format_sheet_test.cpp: a new data link made from the asynchronous format sheet.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>

#include "document/app_globals.h"
#include "pcm/measurement_location.h"
#include "pcm/ui/async_format_sheet.h"
#include "pcm/ui/pcm_sheet_test_support.h"
#include "toolkit/ui/sheet_driver.h"

namespace vexa::test {
namespace {

class AsyncNewLinkTest : public PcmSheetTestBase {
protected:
    void SetUp() override
    {
        PcmSheetTestBase::SetUp();
        MakeFormat(8, 4, 2009);
        Write("[vexa]PCMFMT.P01", "P-1\\DLN:LINK;\n");
        Write("[vexa]PCMFMT.P02", "P-2\\DLN:EMB1;\n");
        Write("[vexa]PCMMEAS.D01", "D-1\\DLN:LINK;\n");
        Write("[vexa]PCM1553.B01", "B-1\\DLN:BUSLINK;\n");
        Globals().changed = false;
    }
    static QStringList ListedLinks(QDialog* sheet)
    {
        QStringList names;
        auto* list = Control<QListWidget>(sheet, 319);
        for (int row = 0; list != nullptr && row < list->count(); ++row)
            names << list->item(row)->text();
        return names;
    }
};

// The name is asked until it is usable: an empty name, one holding ';', one a P group carries (in
// other case) and one a bus link carries are each asked again; the accepted name gets a default P
// group at the first free number and its D group, is listed and selected, and the new format
// carries it.
TEST_F(AsyncNewLinkTest, NewDataLinkNameIsAskedUntilUsable)
{
    ui_.ExpectWithCaptions("Do you wish to create a new \"Async Embedded\" stream", 1);
    ui_.Expect("You are not allowed to use a semi-colon (;)");
    ui_.Expect("This Data Link name already exists.");
    ui_.Expect("This Data Link name already exists.");
    QStringList before;
    QStringList after;
    QString selected;
    WhenSheetShown(1, [&](QDialog* sheet) {
        ClickTab(sheet, 1);
        before = ListedLinks(sheet);
        AnswerValueBoxes({"", "NEW;LINK", "emb1", "buslink", "NEWLINK"});
        ClickButton(sheet, 320);
        after = ListedLinks(sheet);
        if (const QListWidgetItem* item = Control<QListWidget>(sheet, 319)->currentItem())
            selected = item->text();
        ClickText(sheet, "OK");
    });
    EXPECT_EQ(EditAsyncFormatSheet(nullptr, ui_, nullptr, 3, 1), 1);
    EXPECT_TRUE(ui_.AllExpectationsMet());
    EXPECT_EQ(before, (QStringList{"LINK", "EMB1"}));
    EXPECT_EQ(after, (QStringList{"LINK", "EMB1", "NEWLINK"}));
    EXPECT_EQ(selected, "NEWLINK");
    ASSERT_EQ(ThePcmStream().asyncFormatCount, 1);
    EXPECT_EQ(ThePcmStream().GetAsyncName(1), "NEWLINK");

    const std::multiset<std::string> p3 = CommandLines(Bytes("[vexa]PCMFMT.P03"));
    EXPECT_EQ(p3.count("P-3\\DLN:NEWLINK;"), 1u);
    EXPECT_EQ(p3.count("P-3\\TF:ONE;"), 1u);
    EXPECT_EQ(p3.count("P-3\\F1:16;"), 1u);  // the word length of new formats
    EXPECT_EQ(CommandLines(Bytes("[vexa]PCMMEAS.D02")).count("D-2\\DLN:NEWLINK;"), 1u);
    EXPECT_FALSE(Exists("[vexa]PCMFMT.P04"));
    EXPECT_TRUE(Globals().changed);
}

// Cancel on the name box writes nothing and leaves the list as it was.
TEST_F(AsyncNewLinkTest, CancelledNameWritesNothing)
{
    ui_.ExpectWithCaptions("Do you wish to create a new \"Async Embedded\" stream", 1);
    QStringList after;
    WhenSheetShown(1, [&](QDialog* sheet) {
        ClickTab(sheet, 1);
        WhenShown<EnterValueBox>([](EnterValueBox* box) { box->reject(); });
        ClickButton(sheet, 320);
        after = ListedLinks(sheet);
        ClickText(sheet, "Cancel");
    });
    ui_.Expect("", Answer::No);  // the new format is not saved
    EXPECT_EQ(EditAsyncFormatSheet(nullptr, ui_, nullptr, 3, 1), 0);
    EXPECT_TRUE(ui_.AllExpectationsMet());
    EXPECT_EQ(after, (QStringList{"LINK", "EMB1"}));
    EXPECT_FALSE(Exists("[vexa]PCMFMT.P03"));
    EXPECT_FALSE(Exists("[vexa]PCMMEAS.D02"));
    EXPECT_FALSE(Globals().changed);
}

}  // namespace
}  // namespace vexa::test
