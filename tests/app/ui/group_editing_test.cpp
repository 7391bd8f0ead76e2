// tests/app/ui/group_editing_test.cpp: the commands that open a group editor on a data source.
#include "app/ui/group_editing.h"

#include <gtest/gtest.h>

#include <string>

#include "app/document_road.h"
#include "document/open_save_fixture.h"
#include "support/fake_user_interaction.h"
#include "toolkit/message_box_captions.h"
#include "toolkit/ui/modal_script.h"

namespace vexa {
namespace {

using test::ModalScript;

class GroupEditingTest : public test::DocumentTest {
protected:
    void TearDown() override
    {
        (void)CloseTmatsFile(nullptr, false);
        ResetMessageBoxCaptions();
        DocumentTest::TearDown();
    }
    void Open(const std::string& text)
    {
        const std::string path = dir_.File("document.tma");
        test::WriteFileBytes(path, text);
        ASSERT_TRUE(ProcessTmatsFile(nullptr, path, false, false));
    }
    test::FakeUserInteraction ui_;
};

using SourceEditor = bool (*)(QWidget*, UserInteraction&, const std::string*);
struct Command {
    const char* what;
    SourceEditor edit;
};
const Command kCommands[] = {{"RF", EditRfSourceAttributes},
                             {"recorder", EditRecorderSourceAttributes},
                             {"multiplex", EditMultiplexAttributes},
                             {"vendor", EditVendorAttributes}};

// No editor opens without an open file, named source or not; with a file that has no data source the
// pick reports it and no editor opens.
TEST_F(GroupEditingTest, EditorsOpenOnlyOnAnOpenFilesSource)
{
    const std::string name = "SRC";
    {
        ModalScript script;  // no window may open
        for (const Command& command : kCommands) {
            EXPECT_FALSE(command.edit(nullptr, ui_, nullptr)) << command.what;
            EXPECT_FALSE(command.edit(nullptr, ui_, &name)) << command.what;
        }
    }
    Open("G\\106:07;\n");
    for (const Command& command : kCommands) {
        QString text;
        ModalScript script;
        script.AnswerMessage(QStringLiteral("OK"), &text);
        EXPECT_FALSE(command.edit(nullptr, ui_, nullptr)) << command.what;
        EXPECT_EQ(text, QStringLiteral("Vexa Error #154\n\nNo Data Source definitions have been defined yet!"))
            << command.what;
    }
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

// Before the 2004 edition the vendor command is refused before any source is picked.
TEST_F(GroupEditingTest, VendorGroupsOfAnEarlierEditionAreRefusedBeforeThePick)
{
    Open("G\\106:01;\n");
    ModalScript script;  // the pick would open a window
    ui_.Expect("first implemented with the release of IRIG 106-04");
    EXPECT_FALSE(EditVendorAttributes(nullptr, ui_, nullptr));
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

}  // namespace
}  // namespace vexa
