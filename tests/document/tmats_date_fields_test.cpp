// tests/document/tmats_date_fields_test.cpp: TMATS dates and date-times: forms by edition, checks, display form.
#include "document/tmats_date_fields.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "document/app_globals.h"

namespace vexa {
namespace {

std::tm MakeTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm when{};
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_sec = second;
    return when;
}

class TmatsDateFieldsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetGlobals(); }
    void TearDown() override { ResetGlobals(); }
};

TEST_F(TmatsDateFieldsTest, TodayAndNowAreMonthFirstWithTheEditionsYearWidth)
{
    const std::tm when = MakeTime(2005, 3, 7, 9, 4, 5);
    EXPECT_EQ(TodayText(when, 2004), "03-07-2005");
    EXPECT_EQ(NowText(when, 2004), "03-07-2005-09-04-05");
    EXPECT_EQ(TodayText(when, 1996), "03-07-05");
    EXPECT_EQ(NowText(when, 1996), "03-07-05-09-04-05");
    const std::tm late = MakeTime(1999, 12, 31, 23, 59, 59);
    EXPECT_EQ(TodayText(late, 1996), "12-31-99");
    EXPECT_EQ(NowText(late, 2011), "12-31-1999-23-59-59");
}

TEST_F(TmatsDateFieldsTest, TodayAndNowFollowTheOpenDocumentsEdition)
{
    for (int edition : {1996, 2011}) {
        SCOPED_TRACE(edition);
        Globals().documentEdition = edition;
        EXPECT_TRUE(IsValidDateText(TodayText(), false));
        EXPECT_TRUE(IsValidDateText(NowText(), true));
        EXPECT_EQ(TodayText().size(), edition == 1996 ? 8u : 10u);
        EXPECT_EQ(NowText().size(), edition == 1996 ? 17u : 19u);
    }
}

TEST_F(TmatsDateFieldsTest, ValidDatesAndDateTimes)
{
    struct Case { const char* text; bool withTime; int edition; bool valid; };
    const Case kCases[] = {
        {"12-31-2004", false, 2004, true},
        {"02-31-2004", false, 2004, true},   // the day is not checked against the month
        {"13-01-2004", false, 2004, false},
        {"00-01-2004", false, 2004, false},
        {"01-00-2004", false, 2004, false},
        {"01-32-2004", false, 2004, false},
        {"1-1-2004", false, 2004, false},
        {"12/31/2004", false, 2004, false},
        {"12-31-20a4", false, 2004, false},
        {"12-31-96", false, 1996, true},
        {"12-31-1996", false, 1996, false},  // a four-digit year in a two-digit edition
        {"12-31-04", false, 2004, false},
        {"", false, 2004, true},
        {"", true, 1996, true},
        {"01-02-2005-23-59-59", true, 2005, true},
        {"01-02-2005-24-00-00", true, 2005, false},
        {"01-02-2005-00-60-00", true, 2005, false},
        {"01-02-2005-00-00-60", true, 2005, false},
        {"01-02-2005 23:59:59", true, 2005, false},
        {"01-02-05-23-59-59", true, 1996, true},
        {"01-02-05-23-59-5x", true, 1996, false},
        {"01-02-2005", true, 2005, false},   // a date where a date-time is wanted
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.text) + (c.withTime ? " with time " : " ") + std::to_string(c.edition));
        EXPECT_EQ(IsValidDateText(c.text, c.withTime, c.edition), c.valid);
    }
}

TEST_F(TmatsDateFieldsTest, DisplayFormBothWays)
{
    struct Case { const char* tmats; const char* display; int edition; };
    const Case kCases[] = {
        {"07-04-2009-13-05-00", "2009/07/04 13:05:00", 2009},
        {"12-31-96-23-59-58", "96/12/31 23:59:58", 1996},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.tmats);
        EXPECT_EQ(DateTimeDisplayText(c.tmats, c.edition), c.display);
        EXPECT_EQ(DateTimeDisplayText(c.display, c.edition), c.tmats);
    }
    // Anything else comes back as it is.
    for (const char* other : {"", "07-04-2009", "13-04-2009-13-05-00", "2009/07/04 13-05-00", "07-04-09-13-05-00"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(DateTimeDisplayText(other, 2009), other);
    }
    Globals().documentEdition = 1996;
    EXPECT_EQ(DateTimeDisplayText("07-04-09-13-05-00"), "09/07/04 13:05:00");
}

TEST_F(TmatsDateFieldsTest, PromptsAndFormsByEdition)
{
    EXPECT_EQ(DatePromptText(false, 2004), "Enter Date (MM-DD-YYYY)");
    EXPECT_EQ(DatePromptText(false, 1996), "Enter Date (MM-DD-YY)");
    EXPECT_EQ(DatePromptText(true, 2004), "Enter Date & Time (MM-DD-YYYY-HH-MM-SS)");
    EXPECT_EQ(DatePromptText(true, 1996), "Enter Date & Time (MM-DD-YY-HH-MM-SS)");
}

}  // namespace
}  // namespace vexa
