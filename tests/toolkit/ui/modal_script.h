// tests/toolkit/ui/modal_script.h: a user's steps on the modal windows that the code under test opens, in order.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace vexa::test {

/// Each step waits for a visible modal window that its match accepts and acts on it. A step never acts
/// on the window the previous step acted on until another window has been on top (or that one is
/// gone), so that "type, Enter, answer the message, type again" can be written as four steps on two
/// windows. Steps that never find their window fail the test, and the window then on top is closed so
/// that the test ends. Once its steps are done, the script made last fails the test on any other
/// modal window and closes it.
class ModalScript {
public:
    using Match = std::function<bool(QWidget*)>;
    using Act = std::function<void(QWidget*)>;

    ModalScript()
    {
        Latest() = this;
        Tick();
    }
    ~ModalScript()
    {
        *alive_ = false;
        if (Latest() == this)
            Latest() = nullptr;
        for (const Step& step : steps_)
            ADD_FAILURE() << "modal step never done: " << step.what;
    }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    /// The next step: on a window of class T.
    template <typename T>
    ModalScript& On(std::string what, std::function<void(T*)> act)
    {
        steps_.push_back({std::move(what), [](QWidget* w) { return qobject_cast<T*>(w) != nullptr; },
                          [act = std::move(act)](QWidget* w) { act(qobject_cast<T*>(w)); }});
        return *this;
    }

    /// The next step: a message box; its text goes to |text| (when given) and |button| is clicked.
    ModalScript& AnswerMessage(const QString& button, QString* text = nullptr, QString* title = nullptr)
    {
        return On<QMessageBox>("message answered " + button.toStdString(), [button, text, title](QMessageBox* box) {
            if (text)
                *text = box->text();
            if (title)
                *title = box->windowTitle();
            for (QAbstractButton* b : box->buttons())
                if (b->text().remove(QLatin1Char('&')) == button) {
                    b->click();
                    return;
                }
            ADD_FAILURE() << "no button " << button.toStdString();
            box->reject();
        });
    }

    [[nodiscard]] bool Done() const { return steps_.empty(); }

private:
    struct Step {
        std::string what;
        Match match;
        Act act;
    };

    void Tick()
    {
        QTimer::singleShot(1, [this, alive = alive_] {
            if (*alive)
                OnTick();
        });
    }

    // The script made last: once its steps are done, a script leaves watching for unexpected windows
    // to it.
    static ModalScript*& Latest()
    {
        static ModalScript* latest = nullptr;
        return latest;
    }

    void OnTick()
    {
        if (steps_.empty() && Latest() != this)
            return;
        // The next tick is due before acting: acting may run a nested event loop (a message box)
        // that must see the next steps.
        Tick();
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && !modal->isVisible())
            modal = nullptr;
        if (modal == nullptr || (waiting_ && lastActed_ && modal == lastActed_.data())) {
            Idle(modal != nullptr);
            return;
        }
        waiting_ = false;
        if (steps_.empty()) {
            ADD_FAILURE() << "unexpected modal window: " << modal->metaObject()->className() << " \""
                          << modal->windowTitle().toStdString() << "\"";
            EndWindow(modal);
            return;
        }
        if (!steps_.front().match(modal)) {
            Idle(true);
            return;
        }
        Step step = std::move(steps_.front());
        steps_.pop_front();
        idleTicks_ = 0;
        lastActed_ = modal;
        waiting_ = true;
        step.act(modal);
    }

    // Counts ticks in which a step waits (or a window stays up); too many fail the test and close the
    // window on top, so that a test that went wrong ends.
    void Idle(bool windowUp)
    {
        if (steps_.empty() && !windowUp) {
            idleTicks_ = 0;
            return;
        }
        if (++idleTicks_ < kMaxIdleTicks)
            return;
        idleTicks_ = 0;
        ADD_FAILURE() << "modal step not reached: " << (steps_.empty() ? "(none left)" : steps_.front().what);
        steps_.clear();
        if (QWidget* modal = QApplication::activeModalWidget())
            EndWindow(modal);
    }

    // Ends a window the steps missed. A dialog ends without its own Cancel handling, which may ask a
    // question of its own (discard the changes?) and so keep it open for ever.
    static void EndWindow(QWidget* modal)
    {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
    }

    static constexpr int kMaxIdleTicks = 3000;
    std::deque<Step> steps_;
    QPointer<QWidget> lastActed_;
    bool waiting_ = false;
    int idleTicks_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

/// Types |text| into |widget| key by key. A character beyond ASCII (a file name's 'é') comes as a key
/// that carries only its text, as a keyboard layout or an input method gives it: QTest::keyClicks
/// knows ASCII keys only.
inline void TypeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &press);
            QApplication::sendEvent(widget, &release);
        }
    }
}

/// Replaces the text of |edit| as a user would (select all, type) and presses Enter.
inline void TypeAndEnter(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        TypeText(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

}  // namespace vexa::test
