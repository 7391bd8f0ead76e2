// tests/conversion/ui/data_conversion_sheet_test.cpp: the data conversion sheet driven as a user drives it, and
// what the C groups say afterwards.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <regex>

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTreeWidget>

#include "conversion/conversion_edit.h"
#include "conversion/conversion_fixture.h"
#include "conversion/graph_settings.h"
#include "conversion/ui/graph_attributes_dialog.h"
#include "platform/text_format.h"
#include "conversion/ui/calibration_reports_dialog.h"
#include "toolkit/print_engine.h"
#include "toolkit/ui/pdf_ink.h"
#include "toolkit/ui/pdf_text.h"
#include "toolkit/ui/print_job.h"
#include "toolkit/ui/window_helpers.h"
#include "conversion/ui/conversion_detail_window.h"
#include "conversion/ui/data_conversion_sheet.h"
#include "pcm/pcm_stream.h"
#include "pcm/ui/pcm_sheet_test_support.h"
#include "toolkit/ui/list_row_editor.h"
#include "toolkit/ui/list_user_actions.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/modal_script.h"
#include "toolkit/ui/selection_dialog.h"
#include "toolkit/ui/sheet_driver.h"

namespace vexa::test {
namespace {

using Script = std::function<void(QDialog*)>;

// The command lines of the written group whose DCN is |name|, without their "C-n\" prefix; the other
// groups' lines go to |others|.
std::multiset<std::string> GroupLines(const std::string& written, const std::string& name,
                                      std::multiset<std::string>* others)
{
    std::map<std::string, std::multiset<std::string>> groups;
    std::string owner;
    for (std::string line : CommandLines(written)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t slash = line.find('\\');
        if (line.rfind("C-", 0) != 0 || slash == std::string::npos) {
            others->insert(line);
            continue;
        }
        groups[line.substr(0, slash)].insert(line.substr(slash + 1));
        if (line.substr(slash + 1) == "DCN:" + name + ";")
            owner = line.substr(0, slash);
    }
    std::multiset<std::string> mine;
    for (const auto& [group, lines] : groups) {
        if (group == owner)
            mine = lines;
        else
            for (const std::string& l : lines)
                others->insert(group + "\\" + l);
    }
    return mine;
}

class DataConversionSheetTest : public ConversionTest {
protected:
    void SetUp() override
    {
        ConversionTest::SetUp();
        Globals().documentEdition = 2011;
        WriteScratch(ReadFileBytes(FixturePath("conversion/many_groups.scratch")));
        ASSERT_TRUE(LoadConversionStore(nullptr, 2011));
    }
    void TearDown() override
    {
        ++StepGeneration();
        ConversionTest::TearDown();
    }
    int RunSheet(const std::string& name, Script script, std::vector<int> locationFwps = {})
    {
        WhenSheetShown(1, std::move(script));
        return EditDataConversion(nullptr, ui_, name, std::move(locationFwps));
    }
    // Every file of the working folder with its bytes.
    [[nodiscard]] std::map<std::string, std::string> FolderBytes() const
    {
        FlushAllProfiles();
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(Folder()))
            if (entry.is_regular_file())
                files[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
        return files;
    }

    // The written C group of one measurement, and every other group's lines.
    struct GroupState {
        std::multiset<std::string> lines;
        std::multiset<std::string> others;
    };
    [[nodiscard]] GroupState WrittenGroupOf(const std::string& name) const
    {
        GroupState state;
        state.lines = GroupLines(WrittenGroups(), name, &state.others);
        return state;
    }
    // The lines the group of |name| lost and gained since |before|, as {removed, added}; every other group
    // must be written as it was.
    [[nodiscard]] std::pair<std::set<std::string>, std::set<std::string>> ChangeSince(const GroupState& before,
                                                                                    const std::string& name) const
    {
        const GroupState after = WrittenGroupOf(name);
        EXPECT_EQ(after.others, before.others);
        return {Added(after.lines, before.lines), Added(before.lines, after.lines)};
    }

    FakeUserInteraction ui_;
};

std::string ComboEntryText(int page, int id)
{
    auto* combo = qobject_cast<QComboBox*>(ControlById(PropertySheetPage(page), id));
    return combo ? combo->currentText().toStdString() : std::string();
}

// Replaces the text of line edit |id| on |page| as the user does: click, select all, type.
void ReplaceText(int page, int id, const QString& text)
{
    auto* edit = qobject_cast<QLineEdit*>(ControlById(PropertySheetPage(page), id));
    ASSERT_NE(edit, nullptr) << id;
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

void Choose(int page, int id, const QString& prefix)
{
    auto* combo = qobject_cast<QComboBox*>(ControlById(PropertySheetPage(page), id));
    ASSERT_NE(combo, nullptr) << id;
    int found = -1;
    for (int i = 0; i < combo->count() && found < 0; ++i)
        if (combo->itemText(i).startsWith(prefix))
            found = i;
    ASSERT_GE(found, 0) << prefix.toStdString();
    ChooseEntry(combo, combo->itemText(found));
}

// Every conversion of the fixture, its pages all looked at and OK without a change: the sheet answers
// 0, every file of the working folder is as it was and the scratch is gone.
TEST_F(DataConversionSheetTest, OkWithoutAChangeLeavesEveryFileAsItWas)
{
    const auto before = FolderBytes();
    const std::vector<std::string> names = AllNames();
    ASSERT_GE(names.size(), 15u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string caption;
        const int result = RunSheet(name, [&](QDialog* sheet) {
            caption = sheet->windowTitle().toStdString();
            for (int page = 1; page <= 8; ++page)
                ClickTab(sheet, page);
            ClickText(sheet, "OK");
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(caption, "Data Conversion Attributes: " + name);
    }
    EXPECT_EQ(FolderBytes(), before);
    EXPECT_EQ(CurrentConversionName(), "");
}

// Edits on several pages, then Cancel answered No: nothing reaches any file and the scratch is gone.
TEST_F(DataConversionSheetTest, CancelAfterEditsLeavesEveryFileAsItWas)
{
    const auto before = FolderBytes();
    ui_.Expect("Delete This Entry?", Answer::Yes);
    ui_.Expect("", Answer::No);  // the sheet's question on Cancel
    const int result = RunSheet("ENG_TEMP_01", [](QDialog* sheet) {
        ReplaceText(1, 373, "CHANGED");
        ClickTab(sheet, 2);
        Choose(2, 353, "PRS");
        ClickTab(sheet, 4);
        ClickButton(sheet, 380);
        EXPECT_EQ(ListViewCount(PropertySheetPage(4), 377), 0);
        ClickTab(sheet, 8);
        TypeInto(sheet, 807, "more");
        ClickText(sheet, "Cancel");
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(FolderBytes(), before);
}

// A user's edit: the text of line edit |id| on |page| replaced, the page opened first unless it is the first.
Script ReplaceOnPage(int page, int id, const char* text)
{
    return [=](QDialog* sheet) {
        if (page != 1)
            ClickTab(sheet, page);
        ReplaceText(page, id, text);
    };
}

// A user's edit: the entry of choice list |id| on |page| that starts with |prefix| chosen, the page opened
// first unless it is the first.
Script ChooseOnPage(int page, int id, const char* prefix)
{
    return [=](QDialog* sheet) {
        if (page != 1)
            ClickTab(sheet, page);
        Choose(page, id, prefix);
    };
}

// The lines of |lines| that hold the fitted polynomial (CO...), taken out of it.
std::set<std::string> TakeCoefficientLines(std::set<std::string>& lines)
{
    std::set<std::string> taken;
    for (auto it = lines.begin(); it != lines.end();)
        if (it->rfind("CO", 0) == 0 && it->rfind("COM", 0) != 0) {
            taken.insert(*it);
            it = lines.erase(it);
        } else {
            ++it;
        }
    return taken;
}

// One change per conversion type, made on a page, and the C group the save then writes: exactly that
// change (each expected line written from the page's key and the code it stores), every other group
// as it was. A user edit on the telemetry or transducer page dates an empty release or origination
// date (checked apart, as today's date).
TEST_F(DataConversionSheetTest, TheWrittenGroupHoldsExactlyTheChange)
{
    struct Case {
        const char* name;
        Script act;
        std::set<std::string> removed;
        std::set<std::string> added;
        const char* datedKey;  // a key dated by the edit, or null
    };
    const std::vector<Case> cases = {
        {"ENG_TEMP_01", ReplaceOnPage(1, 373, "ENGINE TEMP"), {"MN1:ENGINE TEMPERATURE;"}, {"MN1:ENGINE TEMP;"},
         nullptr},
        {"HYD_PRESS", ReplaceOnPage(3, 366, "300"), {}, {"MOT1:300;"}, nullptr},
        {"ENG_COE",
         [](QDialog* sheet) {
             ClickTab(sheet, 2);
             Choose(2, 347, "FPT");
             EXPECT_TRUE(ControlById(PropertySheetPage(2), 348)->isEnabled());
             ReplaceText(2, 348, "IEEE_32");
         },
         {"BFM:UNS;"}, {"BFM:FPT;", "FPF:IEEE_32;"}, "CRT"},
        {"NEG_POWERS", ChooseOnPage(6, 123, "S    - Secret"), {}, {"TRD4:S;"}, nullptr},
        {"DERIVED_SUM", ReplaceOnPage(7, 362, "A PERSON"), {}, {"POC1:A PERSON;"}, nullptr},
        {"GEAR_STATE",
         [](QDialog* sheet) {
             ClickTab(sheet, 8);
             TypeInto(sheet, 807, "note");
         },
         {}, {"COM:note;"}, nullptr},
        {"PCM_TIME",
         [](QDialog* sheet) {
             ClickTab(sheet, 5);
             WhenShown<RowEditorDialog>([](RowEditorDialog* editor) {
                 AnswerValueBoxes({"1.0", "100", "2.5"});
                 for (int row = 0; row < 3; ++row)
                     DoubleClickRow(ListViewById(editor, kRowEditorListId), row);
                 QTest::mouseClick(ControlById(editor, kRowEditorOkId), Qt::LeftButton);
             });
             ClickButton(sheet, 800);
         },
         {"MC\\N:N;"}, {"MC\\N:1;", "MC1-1:1.0;", "MC2-1:100;", "MC3-1:2.5;"}, nullptr},
        {"COCKPIT_VOICE",
         [](QDialog* sheet) {
             ClickTab(sheet, 3);
             AnswerValueBox("250.5000");
             ClickButton(sheet, 372);
         },
         {}, {"SR:250.5000;"}, nullptr},
        {"HUD_VIDEO", ChooseOnPage(1, 355, "PCM"), {}, {"MN4:PCM;"}, nullptr},
        {"OTHER_1", ReplaceOnPage(1, 374, "5 V"), {}, {"MN2:5 V;"}, nullptr},
        {"ODD_COUNTS", ReplaceOnPage(6, 360, "B"), {}, {"TRD6:B;"}, "TRD5"},
        {"BUS_TIME", ReplaceOnPage(3, 370, "9"), {}, {"MOT5:9;"}, nullptr},
    };
    const std::string today = QDate::currentDate().toString(QStringLiteral("MM-dd-yyyy")).toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GroupState before = WrittenGroupOf(c.name);
        ASSERT_FALSE(before.lines.empty());
        const int result = RunSheet(c.name, [&](QDialog* sheet) {
            c.act(sheet);
            ClickText(sheet, "OK");
        });
        EXPECT_EQ(result, 1);
        auto [removed, added] = ChangeSince(before, c.name);
        EXPECT_EQ(removed, c.removed);
        if (c.datedKey != nullptr) {
            const std::string prefix = std::string(c.datedKey) + ":" + today;
            const auto dated = std::find_if(added.begin(), added.end(),
                                            [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
            ASSERT_NE(dated, added.end()) << prefix;
            added.erase(dated);
        }
        EXPECT_EQ(added, c.added);
    }
    EXPECT_EQ(GetProfileText(kSectionVexa, "CMN4", "", Globals().iniPath), "PCM");
}

// A measurement without a conversion: the entry is made from the defaults and OK stores it with no
// further edit; an empty name is refused with the internal error message.
TEST_F(DataConversionSheetTest, NewEntryIsStoredByOkAndAnEmptyNameIsRefused)
{
    SetSetting("CDCT", "COE");
    EXPECT_EQ(RunSheet("NEW_ONE", [](QDialog* sheet) { ClickText(sheet, "OK"); }), 1);
    std::multiset<std::string> others;
    const auto lines = GroupLines(WrittenGroups(), "NEW_ONE", &others);
    EXPECT_EQ(lines.count("DCT:COE;"), 1u) << ::testing::PrintToString(lines);

    ui_.Expect("ERROR: No measurement name");
    EXPECT_EQ(EditDataConversion(nullptr, ui_, ""), 0);
}

// The list of conversions: the Display filter keeps the conversions of one type and those without a
// type; Delete asks and removes the entry from the store.
TEST_F(DataConversionSheetTest, ListFiltersByTypeAndDeletes)
{
    std::vector<std::string> shown;
    WhenShown<QDialog>([&](QDialog* dialog) {
        auto* display = qobject_cast<QComboBox*>(ControlById(dialog, 353));
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->itemText(0), QStringLiteral("All Measurements"));
        int coe = -1;
        for (int i = 0; i < display->count(); ++i)
            if (display->itemText(i).startsWith(QStringLiteral("COE")))
                coe = i;
        ChooseEntry(display, display->itemText(coe));
        for (int row = 0; row < ListViewCount(dialog, 806); ++row) {
            std::string name;
            (void)ListViewGetText(dialog, 806, row, 0, &name);
            shown.push_back(name);
        }
        ClickListRow(ListViewById(dialog, 806), 0);
        ClickText(dialog, "Delete");
        ClickText(dialog, "Close Window");
    });
    ui_.Expect("Are You Sure?", Answer::Yes);
    EXPECT_EQ(SelectDataConversionToEdit(nullptr, ui_), 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"ENG_COE"}));
    EXPECT_FALSE(FindConversionFile("ENG_COE", nullptr));
}

// The parabola through the fixture's three pairs (0, -15), (2048, 100), (4095, 215), worked out by
// interpolation.
double FixtureCurve(double x)
{
    const double xs[] = {0.0, 2048.0, 4095.0}, ys[] = {-15.0, 100.0, 215.0};
    double y = 0.0;
    for (int i = 0; i < 3; ++i) {
        double term = ys[i];
        for (int j = 0; j < 3; ++j)
            if (j != i)
                term *= (x - xs[j]) / (xs[i] - xs[j]);
        y += term;
    }
    return y;
}

// The value boxes a detail window asks, answered in order: a text typed and Enter, or (null) Cancel.
void AnswerBoxes(ModalScript& script, std::vector<const char*> answers)
{
    for (const char* answer : answers)
        script.On<EnterValueBox>(answer ? answer : "cancel", [answer](EnterValueBox* box) {
            if (answer == nullptr)
                box->reject();
            else
                TypeAndEnter(box->findChild<QLineEdit*>(ControlName(kValueFieldId)), QString::fromLatin1(answer));
        });
}

QWidget* DetailControl(int id)
{
    ConversionDetailWindow* window = TheConversionDetailWindow();
    EXPECT_NE(window, nullptr);
    return window ? ControlById(window, id) : nullptr;
}

void ClickDetail(int id)
{
    QWidget* control = DetailControl(id);
    ASSERT_NE(control, nullptr) << id;
    QTest::mouseClick(control, Qt::LeftButton);
}

// Runs command |id| of the detail window's menu.
void TriggerDetailMenu(int id)
{
    ConversionDetailWindow* window = TheConversionDetailWindow();
    ASSERT_NE(window, nullptr);
    auto* action = window->findChild<QAction*>(ControlName(id));
    ASSERT_NE(action, nullptr) << id;
    ASSERT_TRUE(action->isEnabled()) << id;
    action->trigger();
}

// The Graph Attributes dialog of the curve fit form, answered with a scaling method and (when given) the
// Y limits typed, then OK.
void EditGraphAttributesWith(const char* method, const char* minY, const char* maxY)
{
    ModalScript script;
    script.On<GraphAttributesDialog>(method, [=](GraphAttributesDialog* dialog) {
        ChooseEntry(dialog->findChild<QComboBox*>(ControlName(kGraphMethodId)), QString::fromLatin1(method));
        const char* minX = minY != nullptr ? "0" : nullptr;
        const char* maxX = minY != nullptr ? "5000" : nullptr;
        for (const auto& [id, text] : {std::pair{kGraphMinXId, minX}, std::pair{kGraphMaxXId, maxX},
                                       std::pair{kGraphMinYId, minY}, std::pair{kGraphMaxYId, maxY}})
            if (text != nullptr) {
                auto* edit = dialog->findChild<QLineEdit*>(ControlName(id));
                edit->selectAll();
                QTest::keyClicks(edit, QString::fromLatin1(text));
            }
        QTest::mouseClick(dialog->findChild<QPushButton*>(ControlName(1)), Qt::LeftButton);
    });
    TriggerDetailMenu(495);
}

// Graph Attributes of the curve fit form: the settings come from the user's file when the window opens
// and go back to it on OK. The first switch to fixed limits takes the EU range of the pairs (-15 to 215)
// as the Y limits in place of the ones typed; a later switch keeps the typed limits.
TEST_F(DataConversionSheetTest, GraphAttributesAreSavedAndFixedLimitsTakeTheEuRangeOnce)
{
    ResetGraphSettings();
    const std::string& ini = Globals().iniPath;
    WriteProfileText(kSectionVexa, "PLScale", "3", ini);
    WriteProfileText(kSectionVexa, "PLXDiv", "4", ini);
    FlushProfile(ini);
    std::vector<std::pair<double, double>> yLimits;
    int xDivisions = 0;
    RunSheet("HYD_PRESS", [&](QDialog* sheet) {
        ClickTab(sheet, 2);
        ClickButton(sheet, 384);
        xDivisions = TheGraphSettings().look.xDivisions;
        const auto limits = [&yLimits] {
            const GraphSettings& g = TheGraphSettings();
            yLimits.emplace_back(g.minY, g.maxY);
        };
        EditGraphAttributesWith("Use Min/Max Values", "1", "2");
        limits();
        EditGraphAttributesWith("Auto Scale X And Y Axis", nullptr, nullptr);
        EditGraphAttributesWith("Use Min/Max Values", "1", "2");
        limits();
        ClickText(sheet, "OK");
    });
    ResetGraphSettings();
    EXPECT_EQ(xDivisions, 4);
    EXPECT_EQ(yLimits, (std::vector<std::pair<double, double>>{{-15.0, 215.0}, {1.0, 2.0}}));
    EXPECT_EQ(GetProfileText(kSectionVexa, "PLScale", "", ini), "0");
    EXPECT_EQ(GetProfileText(kSectionVexa, "PLMaxY", "", ini), "2.000000");
}

// The series plot of the curve fit form: Enable remembers the choice and starts both counts at 0; the
// counts entered show the fitted curve's values there (order 2 through the three pairs of the fixture,
// worked out here by interpolation) and are kept with the measurement. Without a fit the series is off.
TEST_F(DataConversionSheetTest, SeriesPlotShowsTheCurveAtTheZeroAndCalCounts)
{
    std::vector<std::string> shown;
    bool calEnabledBefore = true, printEnabledWithoutFit = true, seriesWithoutFit = true;
    const int result = RunSheet("HYD_PRESS", [&](QDialog* sheet) {
        ClickTab(sheet, 2);
        ClickButton(sheet, 384);
        calEnabledBefore = DetailControl(499)->isEnabled();
        QWidget* enable = DetailControl(496);  // clicked on its box, at the left
        QTest::mouseClick(enable, Qt::LeftButton, {}, QPoint(6, enable->height() / 2));
        shown.push_back(ControlText(TheConversionDetailWindow(), 497));
        shown.push_back(ControlText(TheConversionDetailWindow(), 498));
        {
            ModalScript script;
            AnswerBoxes(script, {"1000", "4000"});
            ClickDetail(497);
            ClickDetail(499);
        }
        shown.push_back(ControlText(TheConversionDetailWindow(), 498));
        shown.push_back(ControlText(TheConversionDetailWindow(), 500));
        EXPECT_FALSE(TheConversionDetailWindow()->grab().isNull());
        // Order 3 through three pairs: no fit, so neither the series nor printing.
        ChooseEntry(qobject_cast<QComboBox*>(DetailControl(389)), "3");
        printEnabledWithoutFit = DetailControl(809)->isEnabled();
        seriesWithoutFit = DetailControl(496)->isEnabled() || !ControlText(TheConversionDetailWindow(), 500).empty();
        ChooseEntry(qobject_cast<QComboBox*>(DetailControl(389)), "2");
        ClickText(sheet, "OK");
    });
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(calEnabledBefore);
    EXPECT_FALSE(printEnabledWithoutFit);
    EXPECT_FALSE(seriesWithoutFit);
    EXPECT_EQ(shown, (std::vector<std::string>{"0", FormatText("%f", FixtureCurve(0.0)),
                                               FormatText("%f", FixtureCurve(1000.0)),
                                               FormatText("%f", FixtureCurve(4000.0))}));
    EXPECT_EQ(GetProfileText(kSectionVexa, "DoRCal", "", Globals().iniPath), "1");
    std::string zero, cal;
    EXPECT_TRUE(GetVexaCmdValue("HYD_PRESS", "ZeroCal", &zero, 100));
    EXPECT_TRUE(GetVexaCmdValue("HYD_PRESS", "RCal", &cal, 100));
    EXPECT_EQ(zero, "1000");
    EXPECT_EQ(cal, "4000");
}

// Print Graph of the curve fit form prints the sheet of what the window and the pages show (a description
// typed but not stored yet, the series values) on the page chosen with Set Starting Page Number (0 is
// refused and becomes 1); the button and both menu items then show the next page. Help and About answer.
TEST_F(DataConversionSheetTest, PrintGraphPrintsTheWindowsSheetFromTheStartPageChosen)
{
    struct Restore {
        ~Restore()
        {
            SetPrintDialogHook({});
            SetAboutBoxHandler({});
            ResetPrintJob();
            ResetGraphSettings();
            CalibrationStartPage() = 1;
            ThePcmStream().dataLinkName.clear();
        }
    } restore;
    ResetGraphSettings();
    ResetPrintJob();
    CalibrationStartPage() = 1;
    // A page header of every line (a title of two, the file and the data link) puts the graph low.
    Globals().currentFile = "/data/flights/flight-0412.tmt";
    ThePcmStream().dataLinkName = "PCM-A";
    ASSERT_TRUE(WriteProfileText("Reports", "PlotTitle", "Calibration Data Sheet\nEngine Run 12", Globals().iniPath));
    const std::string pdf = Folder() + "graph.pdf";
    test::WriteFileBytes(pdf, "an older print");  // replaced, it keeps its mode
    ASSERT_EQ(::chmod(pdf.c_str(), 0664), 0);
    SetPrintDialogHook([pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setOutputFileName(QString::fromStdString(pdf));
        return true;
    });
    int aboutShown = 0;
    SetAboutBoxHandler([&aboutShown](QWidget*) { ++aboutShown; });
    const auto texts = [] {
        ConversionDetailWindow* window = TheConversionDetailWindow();
        return std::vector<std::string>{ControlText(window, 809),
                                        window->findChild<QAction*>(ControlName(809))->text().toStdString(),
                                        window->findChild<QAction*>(ControlName(525))->text().toStdString()};
    };
    std::vector<std::vector<std::string>> shown;
    ui_.Expect("You must enter a number greater than 0.");
    ui_.Expect("Help topic: 24");
    RunSheet("HYD_PRESS", [&](QDialog* sheet) {
        ReplaceText(1, 373, "Main hydraulic pressure");
        ClickTab(sheet, 2);
        ClickButton(sheet, 384);
        shown.push_back(texts());
        QWidget* enable = DetailControl(496);
        QTest::mouseClick(enable, Qt::LeftButton, {}, QPoint(6, enable->height() / 2));
        {
            ModalScript script;
            AnswerBoxes(script, {"1000", "0", "7"});
            ClickDetail(497);
            TriggerDetailMenu(525);
            TriggerDetailMenu(525);
        }
        shown.push_back(texts());
        ClickDetail(809);
        shown.push_back(texts());
        ClickDetail(55);
        TriggerDetailMenu(56);
        ClickText(sheet, "OK");
    }, {12, 12, 3, 12});  // as reached from the data word editor
    EXPECT_TRUE(ui_.AllExpectationsMet());
    EXPECT_EQ(aboutShown, 1);
    const auto pageTexts = [](int page) {
        return std::vector<std::string>{FormatText("Print Graph (Page: %d)", page),
                                        FormatText("&Print Graph (Current Page: %d)", page),
                                        FormatText("&Set Starting Page Number (Current Page: %d)", page)};
    };
    EXPECT_EQ(shown, (std::vector<std::vector<std::string>>{pageTexts(1), pageTexts(7), pageTexts(8)}));
    EXPECT_EQ(CalibrationStartPage(), 8);
    EXPECT_FALSE(CurrentPrintJob().open);
    struct stat info {};
    ASSERT_EQ(::stat(pdf.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0664u);
    const std::vector<std::string> pages = PdfPageTexts(pdf);
    test::ExpectReadablePages(pdf, static_cast<int>(pages.size()));
    test::ExpectNoWordPrintedOverAnother(pdf);  // the X title stands clear of the table's heading
    ASSERT_EQ(pages.size(), 1u);
    for (const char* text : {"Calibration Data Sheet", "Parameter Name:", "HYD_PRESS", "Description:\nMain hydraulic", "PSI",
                             "TM Value", "EU (Manually Selected) =", "Series Zero", "41.145323", "Series Cal",
                             "Order Of Fit:", "Page 7", "Locations (FWP):", "12 3 12"})
        EXPECT_NE(pages[0].find(text), std::string::npos) << text << "\n" << pages[0];
}

// With the full-range curve, the graph of a 12-bit two's complement word (the assumed word size of an
// unplaced measurement) runs over every count, -2048 to 2047, and the Y limits are the curve's values
// there; without it the limits stay as they were.
TEST_F(DataConversionSheetTest, FullRangeCurveSpansEveryCountOfTheWord)
{
    struct Restore {
        ~Restore()
        {
            Globals().curveAllPairs = 0;
            ResetGraphSettings();
        }
    } restore;
    WriteProfileText(kSectionVexa, "CurveDefBits", "12", Globals().iniPath);
    FlushProfile(Globals().iniPath);
    for (int all : {0, 1}) {
        SCOPED_TRACE(all);
        ResetGraphSettings();
        Globals().curveAllPairs = all;
        GraphSettings seen;
        RunSheet("HYD_PRESS", [&](QDialog* sheet) {
            ClickTab(sheet, 2);
            Choose(2, 347, "TWO");
            ClickButton(sheet, 384);
            EXPECT_FALSE(TheConversionDetailWindow()->grab().isNull());
            seen = TheGraphSettings();
            ClickText(sheet, "OK");
        });
        if (all == 0) {
            EXPECT_EQ(seen.scalingMethod, kScaleAutoXAndY);
            continue;
        }
        EXPECT_EQ(seen.scalingMethod, kScaleUseMinMax);
        EXPECT_EQ(seen.minX, -2048.0);
        EXPECT_EQ(seen.maxX, 2047.0);
        EXPECT_NEAR(seen.minY, FixtureCurve(-2048.0), 1e-6);
        EXPECT_NEAR(seen.maxY, FixtureCurve(2047.0), 1e-6);
    }
}

// The detail window of each type, opened with "Show Conversion Details": one change in it and the C
// group then written holds exactly that change.
TEST_F(DataConversionSheetTest, DetailWindowChangesReachTheGroup)
{
    struct Case {
        const char* name;
        const char* templateName;
        Script act;
        std::set<std::string> removed;
        std::set<std::string> added;
    };
    const std::vector<Case> cases = {
        // A pair added (the repeated Add cancelled at the next pair), the second pair deleted: the rows
        // move up and keep their numbers in order.
        // A pair set that defines a curve fit: its window shows the fit of the pairs.
        {"HYD_PRESS", "PairSetsPlot",
         [this](QDialog*) {
             {
                 ModalScript script;
                 AnswerBoxes(script, {"1000", "50.0", nullptr});
                 ClickDetail(392);
             }
             EXPECT_EQ(ListViewCount(TheConversionDetailWindow(), 388), 4);
             ClickListRow(ListViewById(TheConversionDetailWindow(), 388), 1);
             ui_.Expect("Are You Sure?", Answer::Yes);
             ClickDetail(393);
             // Order 2 through three pairs: an exact fit, every error 0 and no mark.
             ConversionDetailWindow* window = TheConversionDetailWindow();
             EXPECT_EQ(qobject_cast<QListWidget*>(ControlById(window, 412))->count(), 3);
             EXPECT_EQ(ControlText(window, 502), "0.00000000");
             for (int row = 0; row < 3; ++row) {
                 std::string error;
                 (void)ListViewGetText(window, 388, row, 4, &error);
                 EXPECT_TRUE(error == "0.000000" || error == "-0.000000") << error;
             }
             std::string corrected;
             (void)ListViewGetText(window, 388, 2, 3, &corrected);
             EXPECT_EQ(corrected, "50.000000");
             EXPECT_FALSE(window->grab().isNull());
         },
         {"PS3-2:2048;", "PS4-2:100.0;", "PS3-3:4095;", "PS4-3:215.0;"},
         {"PS3-2:4095;", "PS4-2:215.0;", "PS3-3:1000;", "PS4-3:50.0;"}},
        {"ENG_COE", "coefficients",
         [](QDialog*) {
             ClickListRow(ListViewById(TheConversionDetailWindow(), 412), 1);
             ModalScript script;
             AnswerBoxes(script, {"0.75"});
             ClickDetail(415);
         },
         {"CO-2:0.5;"}, {"CO-2:0.75;"}},
        // Three indicators allow seven rows: Add stays enabled with two.
        {"GEAR_STATE", "discrete",
         [](QDialog*) {
             ModalScript script;
             AnswerBoxes(script, {"3"});
             ClickDetail(395);
             EXPECT_TRUE(DetailControl(397)->isEnabled());
         },
         {"DICI\\N:1;"}, {"DICI\\N:3;"}},
        {"BUS_TIME", "Time1553",
         [](QDialog*) { ChooseEntry(qobject_cast<QComboBox*>(DetailControl(386)), "Low Order Time"); }, {"BTM:M;"},
         {"BTM:L;"}},
        {"OTHER_1", "other",
         [](QDialog*) {
             auto* edit = qobject_cast<QPlainTextEdit*>(DetailControl(381));
             ASSERT_NE(edit, nullptr);
             QTest::mouseClick(edit->viewport(), Qt::LeftButton);
             edit->selectAll();
             QTest::keyClicks(edit, "by table");
         },
         {"OTH:lookup in table 7;"}, {"OTH:by table;"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GroupState before = WrittenGroupOf(c.name);
        std::string shownTemplate;
        const int result = RunSheet(c.name, [&](QDialog* sheet) {
            ClickTab(sheet, 2);
            ClickButton(sheet, 384);
            ASSERT_NE(TheConversionDetailWindow(), nullptr);
            shownTemplate = TheConversionDetailWindow()->TemplateName();
            EXPECT_EQ(ControlText(PropertySheetPage(2), 384), "Hide Conversion Details");
            c.act(sheet);
            ClickText(sheet, "OK");
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(shownTemplate, c.templateName);
        EXPECT_EQ(TheConversionDetailWindow(), nullptr);
        auto [removed, added] = ChangeSince(before, c.name);
        // The curve fit form stores the fitted polynomial with the pairs: order 2, through (0, -15).
        if (std::string(c.templateName) == "PairSetsPlot") {
            const std::set<std::string> fit = TakeCoefficientLines(added);
            EXPECT_EQ(fit.count("CO1:Y;"), 1u);
            EXPECT_EQ(fit.count("CO\\N:2;"), 1u);
            EXPECT_EQ(fit.count("CO:-1.50000000E+001;"), 1u) << ::testing::PrintToString(fit);
            (void)TakeCoefficientLines(removed);
        }
        EXPECT_EQ(removed, c.removed);
        EXPECT_EQ(added, c.added);
    }
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

// A type without a detail window disables the button; choosing a type that has one enables it, and
// the window then shown follows further type changes; Close hides it and the button says so.
TEST_F(DataConversionSheetTest, DetailButtonFollowsTheType)
{
    std::vector<bool> enabled;
    std::vector<std::string> templates;
    ui_.Expect("", Answer::No);  // the sheet's question on Cancel
    RunSheet("SPECIAL_1", [&](QDialog* sheet) {
        ClickTab(sheet, 2);
        QWidget* button = ControlById(PropertySheetPage(2), 384);
        enabled.push_back(button->isEnabled());
        Choose(2, 353, "DIS");
        enabled.push_back(button->isEnabled());
        ClickButton(sheet, 384);
        templates.push_back(TheConversionDetailWindow() ? TheConversionDetailWindow()->TemplateName() : "");
        Choose(2, 353, "VOI");
        templates.push_back(TheConversionDetailWindow() ? TheConversionDetailWindow()->TemplateName() : "");
        ClickDetail(1);
        EXPECT_FALSE(TheConversionDetailWindow()->isVisible());
        EXPECT_EQ(ControlText(PropertySheetPage(2), 384), "Show Conversion Details");
        ClickText(sheet, "Cancel");
    });
    EXPECT_EQ(enabled, (std::vector<bool>{false, true}));
    EXPECT_EQ(templates, (std::vector<std::string>{"discrete", "DigitalVoice"}));
}

// A pair set that starts without a curve fit: a pair entered, then "Yes" for a curve fit: the window is
// replaced by the curve fit form holding the pairs entered so far, and OK stores them with the fit.
TEST_F(DataConversionSheetTest, ChoosingACurveFitKeepsThePairsEnteredSoFar)
{
    const char* name = "THIS_NAME_IS_MUCH_LONGER_THAN_TH";
    const GroupState before = WrittenGroupOf(name);
    ASSERT_FALSE(before.lines.empty());
    std::vector<std::string> templates;
    int pairsShown = -1;
    const int result = RunSheet(name, [&](QDialog* sheet) {
        ClickTab(sheet, 2);
        ClickButton(sheet, 384);
        templates.push_back(TheConversionDetailWindow()->TemplateName());
        {
            ModalScript script;
            AnswerBoxes(script, {"7", "3.5", nullptr});
            ClickDetail(392);
        }
        ChooseEntry(qobject_cast<QComboBox*>(DetailControl(390)), "Yes");
        QCoreApplication::processEvents();  // the queued replacement of the window
        ASSERT_NE(TheConversionDetailWindow(), nullptr);
        templates.push_back(TheConversionDetailWindow()->TemplateName());
        pairsShown = ListViewCount(TheConversionDetailWindow(), 388);
        // Every number shows whole: each column at least as wide as its widest text, the fitted
        // values and errors included.
        const QTreeWidget* list = ListViewById(TheConversionDetailWindow(), 388);
        ASSERT_NE(list, nullptr);
        for (int column = 0; column < list->columnCount(); ++column)
            for (int row = 0; row < list->topLevelItemCount(); ++row) {
                const QString text = list->topLevelItem(row)->text(column);
                EXPECT_GE(list->columnWidth(column), list->fontMetrics().horizontalAdvance(text))
                    << "column " << column << ": " << text.toStdString();
            }
        ClickText(sheet, "OK");
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(templates, (std::vector<std::string>{"PairSets", "PairSetsPlot"}));
    EXPECT_EQ(pairsShown, 2);
    auto [removed, added] = ChangeSince(before, name);
    (void)TakeCoefficientLines(removed);
    const std::set<std::string> fit = TakeCoefficientLines(added);
    EXPECT_EQ(fit.count("CO1:Y;"), 1u);
    EXPECT_EQ(fit.count("CO\\N:1;"), 1u);
    EXPECT_EQ(removed, (std::set<std::string>{"PS\\N:1;", "PS1:N;"}));
    EXPECT_EQ(added, (std::set<std::string>{"PS\\N:2;", "PS1:Y;", "PS3-2:7;", "PS4-2:3.5;"}));
}

// Three pairs cannot take an order of fit of 3: no coefficients, statistics or corrected values; the
// best order is still found and shown.
TEST_F(DataConversionSheetTest, AnOrderNotBelowThePairCountGivesNoFit)
{
    int coefficients = -1;
    std::string rms = "unset", corrected = "unset", best;
    ui_.Expect("", Answer::No);  // the sheet's question on Cancel
    RunSheet("HYD_PRESS", [&](QDialog* sheet) {
        ClickTab(sheet, 2);
        ClickButton(sheet, 384);
        ChooseEntry(qobject_cast<QComboBox*>(DetailControl(389)), "3");
        ConversionDetailWindow* window = TheConversionDetailWindow();
        coefficients = qobject_cast<QListWidget*>(ControlById(window, 412))->count();
        rms = ControlText(window, 502);
        (void)ListViewGetText(window, 388, 0, 3, &corrected);
        best = ControlText(window, 503);
        ClickText(sheet, "Cancel");
    });
    EXPECT_EQ(coefficients, 0);
    EXPECT_EQ(rms, "");
    EXPECT_EQ(corrected, "");
    EXPECT_EQ(best.rfind("Best Fit: ", 0), 0u);
    EXPECT_NE(best, "Best Fit: Unknown");
}

// A stored order of fit the pairs cannot take: the graph's text says truly why (no number, a sign, the
// highest order 10, or the pairs' limit), and the coefficients stored with the pairs, which are kept, are
// shown; a stored count beyond them says that no more are stored.
TEST_F(DataConversionSheetTest, AnOrderTheFitCannotUseIsExplainedAndTheStoredCoefficientsShown)
{
    const struct {
        int pairs;
        const char* order;
        const char* why;
        int storedCount = 2;
    } cases[] = {
        {12, "x", "'Order Of Fit' (x) is not a number from 0 to 10"},
        {12, "-1", "'Order Of Fit' (-1) is not a number from 0 to 10"},
        {12, "-0", "'Order Of Fit' (-0) must be written without a sign"},
        {12, "+3", "'Order Of Fit' (+3) must be written without a sign", 4},
        {12, "11", "'Order Of Fit' cannot be any larger than 10"},
        {3, "5", "There are only 3 pair set points defined. 'Order Of Fit' cannot be any larger than 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        std::string scratch = FormatText("C-1\\DCN:CURVE;\nC-1\\DCT:PRS;\nC-1\\PS1:Y;\nC-1\\PS2:%s;\nC-1\\PS\\N:%d;\n",
                                         c.order, c.pairs);
        for (int i = 1; i <= c.pairs; ++i)
            scratch += FormatText("C-1\\PS3-%d:%d;\nC-1\\PS4-%d:%d.5;\n", i, i * 300, i, i * i);
        scratch += FormatText("C-1\\CO\\N:%d;\nC-1\\CO1:Y;\nC-1\\CO:1.0;\nC-1\\CO-1:2.0;\nC-1\\CO-2:3.0;\n", c.storedCount);
        ResetConversionStore();
        WriteScratch(scratch);
        ASSERT_TRUE(LoadConversionStore(nullptr, 2011));
        std::string problem;
        std::vector<std::string> coefficients;
        RunSheet("CURVE", [&](QDialog* sheet) {
            ClickTab(sheet, 2);
            ClickButton(sheet, 384);
            ConversionDetailWindow* window = TheConversionDetailWindow();
            ASSERT_NE(window, nullptr);
            problem = window->FitProblem();
            const auto* list = qobject_cast<QListWidget*>(ControlById(window, 412));
            for (int row = 0; list != nullptr && row < list->count(); ++row)
                coefficients.push_back(list->item(row)->text().toStdString());
            ClickText(sheet, "Cancel");
        });
        EXPECT_EQ(problem, std::string("ERROR: Unable to calculate coefficients\n") + c.why +
                               "\nThe stored coefficients are kept.");
        std::vector<std::string> stored{"c(0) = 1.0", "c(1) = 2.0", "c(2) = 3.0"};
        for (int i = 3; i <= c.storedCount; ++i)
            stored.push_back(FormatText("c(%d) = (none stored)", i));
        EXPECT_EQ(coefficients, stored);
        // The next case starts from its own files only.
        for (const auto& entry : std::filesystem::directory_iterator(Folder()))
            std::filesystem::remove_all(entry.path());
        DiscardAllProfiles();
    }
}

// The bit weights of a "BWT" format: the button is enabled for that format only; the first weight deleted
// (asked with its caption) and Ok: the group keeps the second weight as the first, and nothing else changes.
TEST_F(DataConversionSheetTest, BitWeightDeletedReachesTheGroup)
{
    const char* name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    const GroupState before = WrittenGroupOf(name);
    std::vector<bool> enabled;
    int rowsShown = -1;
    ui_.Expect("Delete This Entry?", Answer::Yes);
    const int result = RunSheet(name, [&](QDialog* sheet) {
        ClickTab(sheet, 2);
        QWidget* button = ControlById(PropertySheetPage(2), 350);
        enabled.push_back(button->isEnabled());
        WhenShown<QDialog>([&](QDialog* dialog) {
            rowsShown = ListViewCount(dialog, 806);
            ClickListRow(ListViewById(dialog, 806), 0);
            ClickButton(dialog, 802);
            ClickButton(dialog, 1);
        });
        ClickButton(sheet, 350);
        Choose(2, 347, "UNS");
        enabled.push_back(button->isEnabled());
        Choose(2, 347, "BWT");
        ClickText(sheet, "OK");
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(enabled, (std::vector<bool>{true, false}));
    EXPECT_EQ(rowsShown, 2);
    auto [removed, added] = ChangeSince(before, name);
    for (auto it = added.begin(); it != added.end();)
        it = it->rfind("CRT:", 0) == 0 ? added.erase(it) : std::next(it);  // dated by the page's first user action
    EXPECT_EQ(removed,
              (std::set<std::string>{"BWT\\N:2;", "BWTB-1:0;", "BWTV-1:1.0;", "BWTB-2:1;", "BWTV-2:2.0;"}));
    EXPECT_EQ(added, (std::set<std::string>{"BWT\\N:1;", "BWTB-1:1;", "BWTV-1:2.0;"}));
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

// Import: the pairs shown as two columns; a TM value that is no number is named by its row and refused;
// corrected, 3 TM lines against 4 EU lines give 3 pairs, which replace the list.
TEST_F(DataConversionSheetTest, ImportedColumnsReplaceThePairs)
{
    const char* name = "THIS_NAME_IS_MUCH_LONGER_THAN_TH";
    const GroupState before = WrittenGroupOf(name);
    std::string shownTm;
    ui_.Expect("Error in row #2. X Value found is not a valid floating point number");
    const int result = RunSheet(name, [&](QDialog* sheet) {
        ClickTab(sheet, 2);
        ClickButton(sheet, 384);
        // Typed over the selected text, one line after the other.
        const auto typeLines = [](QPlainTextEdit* edit, const QStringList& lines) {
            edit->setFocus();
            edit->selectAll();
            for (int i = 0; i < lines.size(); ++i) {
                if (i > 0)
                    QTest::keyClick(edit, Qt::Key_Return);
                QTest::keyClicks(edit, lines[i]);
            }
        };
        WhenShown<QDialog>([&](QDialog* dialog) {
            auto* tm = qobject_cast<QPlainTextEdit*>(ControlById(dialog, 813));
            auto* eu = qobject_cast<QPlainTextEdit*>(ControlById(dialog, 814));
            shownTm = tm->toPlainText().toStdString();
            typeLines(tm, {"0", "ten", "20"});
            typeLines(eu, {"1", "2", "3", "4"});
            ClickButton(dialog, 1);
            EXPECT_TRUE(dialog->isVisible());
            typeLines(tm, {"0", "10", "20"});
            ClickButton(dialog, 1);
        });
        ClickDetail(391);
        EXPECT_EQ(ListViewCount(TheConversionDetailWindow(), 388), 3);
        ClickText(sheet, "OK");
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(shownTm, "1234567890123456\n");
    const auto [removed, added] = ChangeSince(before, name);
    EXPECT_EQ(removed, (std::set<std::string>{"PS\\N:1;", "PS3-1:1234567890123456;", "PS4-1:1.0;"}));
    EXPECT_EQ(added, (std::set<std::string>{"PS\\N:3;", "PS3-1:0;", "PS4-1:1;", "PS3-2:10;",
                                                           "PS4-2:2;", "PS3-3:20;", "PS4-3:3;"}));
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

// "Import EU Values From Other Measurement": the chosen measurement's conversion replaces the pages and,
// at OK, the group of the measurement being edited; the choice is remembered; the source is unchanged.
TEST_F(DataConversionSheetTest, ValuesImportedFromAnotherMeasurementReplaceTheGroup)
{
    std::multiset<std::string> othersBefore;
    const auto source = GroupLines(WrittenGroups(), "ENG_COE", &othersBefore);
    std::string typeShown;
    const int result = RunSheet("ENG_TEMP_01", [&](QDialog* sheet) {
        ClickTab(sheet, 2);
        WhenShown<SelectionDialogWindow>([](SelectionDialogWindow* dialog) {
            QTreeWidget* list = ListViewById(dialog, kSelectionListId);
            for (int row = 0; row < list->topLevelItemCount(); ++row)
                if (list->topLevelItem(row)->text(0) == QStringLiteral("ENG_COE"))
                    ClickListRow(list, row);
            ClickButton(dialog, kSelectionOkId);
        });
        ClickButton(sheet, 385);
        typeShown = ComboEntryText(2, 353);
        ClickText(sheet, "OK");
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(typeShown.substr(0, 3), "COE");
    EXPECT_EQ(GetProfileText(kSectionVexa, "CopyEUDefsFrom", "", Globals().iniPath), "ENG_COE");
    std::multiset<std::string> others;
    auto imported = GroupLines(WrittenGroups(), "ENG_TEMP_01", &others);
    // The same group as the source's, under the edited measurement's name.
    imported.erase("DCN:ENG_TEMP_01;");
    auto expected = source;
    expected.erase("DCN:ENG_COE;");
    EXPECT_EQ(imported, expected);
    std::multiset<std::string> unused;
    EXPECT_EQ(GroupLines(WrittenGroups(), "ENG_COE", &unused), source);
}

// The curve fit form's Report Options edits the report keys of the layout in use (the user's own
// settings while no layout file is open, so Close Report Layout stays grayed).
TEST_F(DataConversionSheetTest, CurveFitReportOptionsEditTheSettingsInUse)
{
    std::string caption;
    bool closeEnabled = true;
    RunSheet("HYD_PRESS", [&](QDialog* sheet) {
        ClickTab(sheet, 2);
        ClickButton(sheet, 384);
        closeEnabled = TheConversionDetailWindow()->findChild<QAction*>(ControlName(281))->isEnabled();
        WhenSheetShown(2, [&](QDialog* options) {
            caption = options->windowTitle().toStdString();
            ClickTab(options, 3);
            QWidget* useDefault = ControlById(PropertySheetPage(3), 508);
            ASSERT_NE(useDefault, nullptr);
            QTest::mouseClick(useDefault, Qt::LeftButton);
            ClickButton(options, kIdSheetOk);
        });
        TriggerDetailMenu(28);
        ClickText(sheet, "OK");
    });
    EXPECT_FALSE(closeEnabled);
    EXPECT_EQ(caption, "Report Options (Using default settings)");
    EXPECT_EQ(GetProfileText("Reports", "PlotTitle", "<missing>", Globals().iniPath), "Calibration Data Sheet");
}

}  // namespace
}  // namespace vexa::test
