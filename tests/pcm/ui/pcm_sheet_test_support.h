// tests/pcm/ui/pcm_sheet_test_support.h: a loaded stream and the user's hands for the PCM sheet and its editors.
#pragma once

#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "document/app_globals.h"
#include "pcm/pcm_stream_load.h"
#include "pcm/pcm_test_fixture.h"
#include "support/fake_user_interaction.h"
#include "toolkit/ui/enter_value_box.h"
#include "toolkit/ui/modal_script.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa::test {

inline constexpr const char* kSheetPFile = "[vexa]PCMFMT.P01";
inline constexpr const char* kSheetDFile = "[vexa]PCMMEAS.D01";

/// Raised at the end of each test: a waiting step of an earlier test gives up instead of acting on a
/// window of the next one.
inline int& StepGeneration()
{
    static int generation = 0;
    return generation;
}

/// Once a visible modal window of class T is on top, |act| gets it.
template <typename T>
void WhenShown(std::function<void(T*)> act, int triesLeft = 1000, int generation = StepGeneration())
{
    QTimer::singleShot(1, [act = std::move(act), triesLeft, generation]() mutable {
        if (generation != StepGeneration())
            return;
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (window != nullptr && window->isVisible()) {
            act(window);
            return;
        }
        if (triesLeft > 0)
            WhenShown<T>(std::move(act), triesLeft - 1, generation);
        else
            ADD_FAILURE() << "the window the user waits for never came";
    });
}

/// The next value boxes, one after the other, get the texts typed and Enter (a box asked again after
/// a refusal is the next box); a choice box takes the entry of that text (an empty text: the entry it
/// offers) and OK.
inline void AnswerValueBoxes(QStringList texts, QPointer<EnterValueBox> previous = nullptr, int triesLeft = 1000,
                             int generation = StepGeneration())
{
    if (texts.isEmpty())
        return;
    QTimer::singleShot(1, [texts, previous, triesLeft, generation]() mutable {
        if (generation != StepGeneration())
            return;
        auto* box = qobject_cast<EnterValueBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible() || (previous && previous.data() == box)) {
            if (triesLeft > 0)
                AnswerValueBoxes(texts, previous, triesLeft - 1, generation);
            else
                ADD_FAILURE() << "no value box for " << texts.front().toStdString();
            return;
        }
        const QString text = texts.takeFirst();
        QPointer<EnterValueBox> guard(box);
        AnswerValueBoxes(texts, guard, 1000, generation);
        if (auto* combo = box->findChild<QComboBox*>(ControlName(kValueFieldId))) {
            if (!text.isEmpty()) {
                const int entry = combo->findText(text);
                EXPECT_GE(entry, 0) << "no entry " << text.toStdString();
                combo->setCurrentIndex(entry);
            }
            box->accept();
        } else {
            TypeAndEnter(box->findChild<QLineEdit*>(ControlName(kValueFieldId)), text);
        }
    });
}

/// The next value box gets |text| typed and Enter.
inline void AnswerValueBox(const QString& text) { AnswerValueBoxes({text}); }

/// Chooses the entry |text| of |combo| with the arrow keys, as a user does.
inline void ChooseEntry(QComboBox* combo, const QString& text)
{
    ASSERT_NE(combo, nullptr);
    const int target = combo->findText(text);
    ASSERT_GE(target, 0) << text.toStdString();
    combo->setFocus();
    for (int step = 0; step < 300 && combo->currentIndex() != target; ++step)
        QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(combo->currentIndex(), target);
}

/// A left click on row |row| of a list.
inline void ClickListRow(QTreeWidget* list, int row, Qt::MouseButton button = Qt::LeftButton)
{
    ASSERT_NE(list, nullptr);
    QTest::mouseClick(list->viewport(), button, Qt::NoModifier,
                      list->visualItemRect(list->topLevelItem(row)).center());
}

/// The push button of |window| whose text (without '&') is |text|.
inline QAbstractButton* ButtonByText(QWidget* window, const QString& text)
{
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->text().remove(QLatin1Char('&')) == text)
            return button;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

inline void ClickText(QWidget* window, const QString& text)
{
    if (QAbstractButton* button = ButtonByText(window, text))
        QTest::mouseClick(button, Qt::LeftButton);
}

/// The commands of a work file, one per line.
inline std::multiset<std::string> CommandLines(const std::string& bytes)
{
    std::multiset<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        end = end == std::string::npos ? bytes.size() : end;
        if (end > start)
            lines.insert(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

/// What |after| holds that |before| does not.
inline std::set<std::string> Added(const std::multiset<std::string>& before, const std::multiset<std::string>& after)
{
    std::set<std::string> added;
    for (const std::string& line : after)
        if (before.count(line) < after.count(line))
            added.insert(line);
    return added;
}

/// A stream loaded from a fixture of tests/fixtures/pcm/sheet, with a scripted interaction.
class PcmSheetTestBase : public PcmTest {
protected:
    void TearDown() override
    {
        ++StepGeneration();
        PcmTest::TearDown();
    }
    void LoadFixture(const std::string& stem, int edition)
    {
        Globals().documentEdition = edition;
        Write(kSheetPFile, ReadFileBytes(FixturePath("pcm/sheet/" + stem + ".p")));
        Write(kSheetDFile, ReadFileBytes(FixturePath("pcm/sheet/" + stem + ".d")));
        ASSERT_EQ(LoadStream(&ui_, "LINK"), kLoadPcm);
        ASSERT_EQ(Log(), "");
    }

    FakeUserInteraction ui_;
};

}  // namespace vexa::test
