// tests/document/semicolon_check_test.cpp: the warning for a ';' in a field.
#include <gtest/gtest.h>

#include "document/semicolon_check.h"
#include "support/fake_user_interaction.h"

namespace vexa {
namespace {

TEST(ReportSemicolon, WarnsOnlyForATextHoldingASemicolon)
{
    struct Case {
        const char* text;
        bool reported;
    };
    for (const Case& c : {Case{"", false}, Case{"Nav Computer", false}, Case{"PCM;2", true}, Case{";", true},
                          Case{"a;b;", true}}) {
        SCOPED_TRACE(c.text);
        test::FakeUserInteraction ui;
        if (c.reported)
            ui.Expect("You are not allowed to use a semi-colon (;) as part of any field. Please remove the semi-colon.");
        EXPECT_EQ(ReportSemicolon(&ui, c.text), c.reported);
        ASSERT_EQ(ui.Messages().size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(ui.Messages()[0].text.rfind("Vexa Error #402\n\n", 0), 0u);
            EXPECT_EQ(ui.Messages()[0].caption, "Vexa-9 Warning - Illegal Character Entered");
            EXPECT_EQ(ui.Messages()[0].style & kIconMask, kIconExclamation);
        }
    }
}

}  // namespace
}  // namespace vexa
