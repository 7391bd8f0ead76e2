// tests/conversion/ui/graph_attributes_dialog_test.cpp: the "Edit Plot Attributes" dialog as a user drives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "conversion/graph_settings.h"
#include "conversion/ui/graph_attributes_dialog.h"
#include "toolkit/ui/enter_value_box.h"
#include "toolkit/ui/list_row_editor.h"
#include "toolkit/ui/list_user_actions.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/modal_script.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {
namespace {

using test::ModalScript;
using Texts = std::vector<std::string>;

// Matches both the widget type and the name, so an id that belongs to another kind of control is
// reported as missing too. The null is still returned after the report.
template <typename T>
T* Control(QWidget* window, int id)
{
    T* control = window->findChild<T*>(ControlName(id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

// Replaces the text of a limit field as a user types it.
void TypeLimit(QWidget* dialog, int id, const QString& text)
{
    // Key presses count as user edits, which setText() does not; a disabled field takes no keys,
    // so its text can only be set by setText().
    QLineEdit* edit = Control<QLineEdit>(dialog, id);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Moves a drop-down list by |steps| entries with the arrow keys, as a user does.
void StepList(QWidget* dialog, int id, int steps)
{
    // The sign of |steps| gives the direction: -2 presses Up twice, 0 presses nothing. The keys
    // also raise the list's activated signal, which setCurrentIndex() would not.
    QComboBox* list = Control<QComboBox>(dialog, id);
    for (int i = 0; i < std::abs(steps); ++i)
        QTest::keyClick(list, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
}

// Reads the five cells of a plot as shown: the name first, then colour, line style and line width,
// and a last one that is "None" by default.
Texts PlotRow(QWidget* dialog, int row)
{
    Texts cells;
    for (int column = 0; column < 5; ++column) {
        std::string text;
        ListViewGetText(dialog, kGraphPlotListId, row, column, &text);
        cells.push_back(text);
    }
    return cells;
}

// In the row editor: double click on |line| and pick |choice| in its input box.
void PickInEditor(ModalScript& script, int line, const QString& choice)
{
    // Only queues the two steps; they run when the editor opens, so the values are captured by
    // copy. The line numbers equal the columns of PlotRow(): 2 is the line style, 3 the line
    // width.
    script
        .On<RowEditorDialog>("double click on line " + std::to_string(line),
                             [line](RowEditorDialog* editor) {
                                 test::DoubleClickRow(
                                     editor->findChild<ListViewControl*>(ControlName(kRowEditorListId)), line);
                             })
        .On<EnterValueBox>("choose " + choice.toStdString(), [choice](EnterValueBox* box) {
            auto* list = box->findChild<QComboBox*>(ControlName(kValueFieldId));
            ASSERT_NE(list, nullptr);
            // An unknown choice gives index -1 and an empty current text, so the next check stops
            // the step before Enter.
            list->setCurrentIndex(list->findText(choice));
            ASSERT_EQ(list->currentText(), choice);
            QTest::keyClick(list, Qt::Key_Return);
        });
}

// Queues the click that ends the editing or tries to; after a refused OK the editor is still open
// and needs another one.
void EditorButton(ModalScript& script, int id)
{
    script.On<RowEditorDialog>(id == kRowEditorOkId ? "editor OK" : "editor Cancel", [id](RowEditorDialog* editor) {
        QTest::mouseClick(editor->findChild<QPushButton*>(ControlName(id)), Qt::LeftButton);
    });
}

// The graph settings are global and outlive a test, so they are reset on both sides of each one.
// The limits set here are valid, which lets a test break exactly the one it is about.
class GraphAttributesDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGraphSettings();
        GraphSettings& s = TheGraphSettings();
        s.minX = 0, s.maxX = 10, s.minY = 0, s.maxY = 1;
    }
    void TearDown() override { ResetGraphSettings(); }
};

TEST_F(GraphAttributesDialogTest, AutoScaleXStoresOnlyTheYLimits)
{
    QWidget graph;
    // Passing a graph window is what makes the Apply button available.
    GraphAttributesDialog dialog(nullptr, &graph, {"A", "B"});
    dialog.show();
    // The limits are shown with two decimals, so 10 reads "10.00".
    EXPECT_EQ(Control<QLineEdit>(&dialog, kGraphMaxXId)->text(), QStringLiteral("10.00"));
    EXPECT_FALSE(Control<QPushButton>(&dialog, kGraphApplyId)->isEnabled());
    StepList(&dialog, kGraphMethodId, -2);  // "Auto Scale X And Y Axis" -> "Auto Scale X Axis"
    EXPECT_FALSE(Control<QLineEdit>(&dialog, kGraphMinXId)->isEnabled());
    EXPECT_FALSE(Control<QLineEdit>(&dialog, kGraphMaxXId)->isEnabled());
    EXPECT_TRUE(Control<QLineEdit>(&dialog, kGraphMaxYId)->isEnabled());
    EXPECT_TRUE(Control<QPushButton>(&dialog, kGraphApplyId)->isEnabled());
    // X limits that would be refused are neither tested nor stored.
    Control<QLineEdit>(&dialog, kGraphMinXId)->setText(QStringLiteral("50"));
    // At this point Min X is 50 and Max X is 10, which would be refused if the X limits counted.
    TypeLimit(&dialog, kGraphMaxYId, QStringLiteral("5"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), 1);
    const GraphSettings& s = TheGraphSettings();
    EXPECT_EQ(s.scalingMethod, kScaleAutoX);
    // Still the value from SetUp(), not the 50 in the disabled field.
    EXPECT_EQ(s.minX, 0.0);
    EXPECT_EQ(s.maxY, 5.0);
    EXPECT_EQ(PlotRow(&dialog, 0), (Texts{"A", "Black", "Solid", "1", "None"}));
    EXPECT_EQ(PlotRow(&dialog, 1), (Texts{"B", "Red", "Solid", "1", "None"}));
}

TEST_F(GraphAttributesDialogTest, EqualYLimitsKeepTheDialogOpen)
{
    // Set before the dialog is built, which takes its starting values from the settings. With this
    // method both pairs of limits are tested.
    TheGraphSettings().scalingMethod = kScaleUseMinMax;
    GraphAttributesDialog dialog(nullptr, nullptr, {"1"});
    dialog.show();
    EXPECT_TRUE(Control<QPushButton>(&dialog, kGraphApplyId)->isHidden());  // no graph window: no Apply
    // Min Y is 0 as well, and equal limits are refused: the maximum has to be greater.
    TypeLimit(&dialog, kGraphMaxYId, QStringLiteral("0"));
    QString text, title;
    {
        ModalScript script;
        script.AnswerMessage(QStringLiteral("OK"), &text, &title);
        // Returns after the message is answered, with the dialog still open, so the answer must be
        // queued first.
        dialog.accept();
    }
    EXPECT_EQ(title, QStringLiteral("Invalid Graph Limit Entered"));
    EXPECT_EQ(text, QStringLiteral("\"Max X\" must be greater than \"Min X\", and \"Max Y\" must be greater than \"Min Y\""));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(TheGraphSettings().maxY, 1.0);
    // Cancel with edits asks first; "No" keeps the dialog open, "Yes" ends it with nothing stored.
    {
        ModalScript script;
        // One answer for each of the two reject() calls below. Only the first message is captured.
        script.AnswerMessage(QStringLiteral("No"), &text, &title).AnswerMessage(QStringLiteral("Yes"));
        dialog.reject();
        EXPECT_TRUE(dialog.isVisible());
        dialog.reject();
    }
    EXPECT_EQ(title, QStringLiteral("Save Changes?"));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
}

TEST_F(GraphAttributesDialogTest, ABorderColourOutsideTheTableSelectsNothingAndStoresBlack)
{
    // A mixed colour that has no entry in the drop-down list.
    TheGraphSettings().look.borderColor = MakeGraphColor(1, 2, 3);
    GraphAttributesDialog dialog(nullptr, nullptr, {"1"});
    dialog.show();
    EXPECT_EQ(Control<QComboBox>(&dialog, kGraphBorderColorId)->currentIndex(), -1);
    // An unrelated change, needed because OK on an untouched dialog stores nothing. It also takes
    // the divisions from 2 to 3.
    StepList(&dialog, kGraphXDivisionsId, 1);
    dialog.accept();
    EXPECT_EQ(dialog.result(), 1);
    // With no entry selected, storing writes 0, so the colour from before is lost even though the
    // user never touched it.
    EXPECT_EQ(TheGraphSettings().look.borderColor, 0u);
    EXPECT_EQ(TheGraphSettings().look.xDivisions, 3);
}

TEST_F(GraphAttributesDialogTest, CancelAfterApplyEndsWithFalseButTheAppliedValuesStay)
{
    QWidget graph;
    GraphAttributesDialog dialog(nullptr, &graph, {"1"});
    dialog.show();
    StepList(&dialog, kGraphBorderWidthId, 2);  // width 2 -> 4
    // Stores the values and leaves the dialog open; the button goes grey again until the next
    // edit.
    QTest::mouseClick(Control<QPushButton>(&dialog, kGraphApplyId), Qt::LeftButton);
    EXPECT_EQ(TheGraphSettings().look.borderWidth, 4);
    EXPECT_FALSE(Control<QPushButton>(&dialog, kGraphApplyId)->isEnabled());
    dialog.reject();  // nothing left unapplied: no question
    // The result speaks only of how the dialog ended. A caller cannot conclude from 0 that the
    // settings are as they were.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(TheGraphSettings().look.borderWidth, 4);
}

TEST_F(GraphAttributesDialogTest, DashedStyleAndWideLineTogetherAreRefusedAndCancelRestoresTheRow)
{
    GraphAttributesDialog dialog(nullptr, nullptr, {"A", "B", "C"});
    dialog.show();
    QString refusal;
    {
        ModalScript script;
        PickInEditor(script, 2, QStringLiteral("Dash"));
        PickInEditor(script, 3, QStringLiteral("3"));
        EditorButton(script, kRowEditorOkId);
        // The order matters: OK brings the refusal, and the editor stays open behind it, so Cancel
        // is needed before EditPlotRow() can return.
        script.AnswerMessage(QStringLiteral("OK"), &refusal);
        EditorButton(script, kRowEditorCancelId);
        EXPECT_FALSE(dialog.EditPlotRow(1));
    }
    EXPECT_TRUE(refusal.endsWith(QStringLiteral("Please Select another combination."))) << refusal.toStdString();
    // Both edits are taken back, the style from "Dash" to "Solid" and the width from 3 to 1.
    EXPECT_EQ(PlotRow(&dialog, 1), (Texts{"B", "Red", "Solid", "1", "None"}));
}

TEST_F(GraphAttributesDialogTest, AWiderDottedLineBecomesSolidOnYes)
{
    // Index 2 is the third plot, shown as "C" in row 2. It has to be dotted before the dialog
    // reads the settings.
    TheGraphSettings().plots[2].lineStyle = kLineDot;
    GraphAttributesDialog dialog(nullptr, nullptr, {"A", "B", "C"});
    dialog.show();
    QString offer;
    {
        ModalScript script;
        PickInEditor(script, 3, QStringLiteral("2"));
        EditorButton(script, kRowEditorOkId);
        // Here only the width is changed, from 1 to 2, and the user is offered a solid line
        // instead of being refused.
        script.AnswerMessage(QStringLiteral("Yes"), &offer);
        test::DoubleClickRow(dialog.findChild<ListViewControl*>(ControlName(kGraphPlotListId)), 2);
    }
    EXPECT_TRUE(offer.endsWith(QStringLiteral("Would you like to change Line Style to \"Solid\"?")));
    EXPECT_EQ(PlotRow(&dialog, 2), (Texts{"C", "Green", "Solid", "2", "None"}));
    dialog.accept();  // the edit reaches the settings only through OK (or Apply)
    EXPECT_EQ(TheGraphSettings().plots[2].lineStyle, kLineSolid);
    EXPECT_EQ(TheGraphSettings().plots[2].lineWidth, 2);
}

TEST_F(GraphAttributesDialogTest, NamesTextShorterThanThePlotsKeepsTheNumbers)
{
    QWidget owner;
    // Starts as true so that the false checked at the end can only come from the call.
    bool changed = true;
    Texts names;
    {
        ModalScript script;
        // EditGraphAttributes() creates the dialog itself and returns when it is closed, so the
        // rows can only be read from inside the script. Capturing by reference works because the
        // step runs during that call.
        script.On<GraphAttributesDialog>("read the rows and press OK", [&](GraphAttributesDialog* dialog) {
            for (int row = 0; row < ListViewCount(dialog, kGraphPlotListId); ++row)
                names.push_back(PlotRow(dialog, row)[0]);
            QTest::mouseClick(Control<QPushButton>(dialog, 1), Qt::LeftButton);
        });
        changed = EditGraphAttributes(&owner, nullptr, 3, "First\n\nSecond\n");
    }
    EXPECT_FALSE(changed);  // OK without a change
    // The empty line between the names is skipped and takes no plot. Two names remain for three
    // plots, so the third shows its number, 3.
    EXPECT_EQ(names, (Texts{"First", "Second", "3"}));
}

}  // namespace
}  // namespace vexa
