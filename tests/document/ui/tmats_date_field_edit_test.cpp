// tests/document/ui/tmats_date_field_edit_test.cpp: date and date-time fields filled and asked for as a user sees them.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "document/app_globals.h"
#include "document/tmats_date_fields.h"
#include "document/ui/tmats_date_field_edit.h"
#include "toolkit/ui/enter_value_box.h"
#include "toolkit/ui/modal_script.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {
namespace {

using test::ModalScript;
using test::TypeAndEnter;

constexpr int kDateId = 120;

class DateFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        ResetValueBoxStates();
        field_ = WithId(new QLineEdit(&dialog_), kDateId);
        dialog_.show();
    }
    void TearDown() override
    {
        ResetGlobals();
        ResetValueBoxStates();
    }
    [[nodiscard]] std::string Field() const { return field_->text().toStdString(); }

    QWidget dialog_;
    QLineEdit* field_ = nullptr;
};

QLineEdit* BoxField(EnterValueBox* box)
{
    return box->findChild<QLineEdit*>(QStringLiteral("id101"));
}

TEST_F(DateFieldTest, WithoutAskingAnEmptyFieldGetsTodayAndAFilledOneStays)
{
    for (int edition : {1996, 2004}) {
        SCOPED_TRACE(edition);
        Globals().documentEdition = edition;
        field_->clear();
        EXPECT_TRUE(EditDateField(&dialog_, kDateId, false));
        EXPECT_TRUE(IsValidDateText(Field(), false));
        EXPECT_EQ(Field().size(), edition == 1996 ? 8u : 10u);
        field_->clear();
        EXPECT_TRUE(EditDateTimeField(&dialog_, kDateId, false));
        EXPECT_TRUE(IsValidDateText(Field(), true));
    }
    field_->setText(QStringLiteral("01-02-2003"));
    EXPECT_FALSE(EditDateField(&dialog_, kDateId, false));
    EXPECT_EQ(Field(), "01-02-2003");
    EXPECT_FALSE(EditDateField(&dialog_, 0, false));
    EXPECT_FALSE(EditDateField(&dialog_, 999, false));  // no such field
}

TEST_F(DateFieldTest, AskingRefusesAnInvalidDateUntilAValidOneOrCancel)
{
    Globals().documentEdition = 2004;
    field_->setText(QStringLiteral("01-02-2003"));
    QString title;
    QString message;
    QString caption;
    int limit = 0;
    ModalScript script;
    script.On<EnterValueBox>("an invalid month", [&](EnterValueBox* box) {
              title = box->windowTitle();
              limit = BoxField(box)->maxLength();
              EXPECT_EQ(BoxField(box)->text(), QStringLiteral("01-02-2003"));
              TypeAndEnter(BoxField(box), QStringLiteral("13-01-2004"));
          })
        .AnswerMessage(QStringLiteral("OK"), &message, &caption)
        .On<EnterValueBox>("the rejected text again, then a valid date", [](EnterValueBox* box) {
            EXPECT_EQ(BoxField(box)->text(), QStringLiteral("13-01-2004"));
            TypeAndEnter(BoxField(box), QStringLiteral("12-31-2004"));
        });
    EXPECT_TRUE(EditDateField(&dialog_, kDateId, true));
    EXPECT_EQ(Field(), "12-31-2004");
    EXPECT_EQ(title, QStringLiteral("Enter Date (MM-DD-YYYY)"));
    EXPECT_EQ(limit, 10);
    EXPECT_EQ(message, QStringLiteral("Vexa Error #447\n\nYou have entered an invalid date field. Please re-enter this "
                                      "field, in the form: MM-DD-YYYY"));
    EXPECT_EQ(caption, QStringLiteral("Vexa-9 Error"));
}

TEST_F(DateFieldTest, CancelLeavesTheFieldAndAnEmptyFieldIsNotFilled)
{
    Globals().documentEdition = 1996;
    QString start;
    QString title;
    int limit = 0;
    ModalScript script;
    script.On<EnterValueBox>("today's date offered, cancelled", [&](EnterValueBox* box) {
        start = BoxField(box)->text();
        title = box->windowTitle();
        limit = BoxField(box)->maxLength();
        QTest::keyClick(BoxField(box), Qt::Key_Escape);
    });
    EXPECT_FALSE(EditDateTimeField(&dialog_, kDateId, true));
    EXPECT_EQ(Field(), "");
    EXPECT_TRUE(IsValidDateText(start.toStdString(), true));
    EXPECT_EQ(start.size(), 17);
    EXPECT_EQ(title, QStringLiteral("Enter Date & Time (MM-DD-YY-HH-MM-SS)"));
    EXPECT_EQ(limit, 17);

    QString message;
    ModalScript invalid;
    invalid.On<EnterValueBox>("an hour of 24", [](EnterValueBox* box) {
               TypeAndEnter(BoxField(box), QStringLiteral("01-02-05-24-00-00"));
           })
        .AnswerMessage(QStringLiteral("OK"), &message)
        .On<EnterValueBox>("cancel", [](EnterValueBox* box) { box->reject(); });
    field_->setText(QStringLiteral("01-02-05-23-59-59"));
    EXPECT_FALSE(EditDateTimeField(&dialog_, kDateId, true));
    EXPECT_EQ(Field(), "01-02-05-23-59-59");
    EXPECT_TRUE(message.endsWith(QStringLiteral("in the form: MM-DD-YY-HH-MM-SS")));
}

}  // namespace
}  // namespace vexa
