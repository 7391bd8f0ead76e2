// tests/toolkit/ui/modal_helper.h: answers the next modal window a test opens, as a user would.
#pragma once

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

namespace vexa::test {

/// Once a modal window is up (checked from the event loop it runs), |act| is called with it.
inline void WhenModalShown(std::function<void(QWidget*)> act, int triesLeft = 200)
{
    QTimer::singleShot(0, [act = std::move(act), triesLeft]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal->isVisible())
            act(modal);
        else if (triesLeft > 0)
            WhenModalShown(std::move(act), triesLeft - 1);
    });
}

/// Clicks the button of the next modal window whose text (without '&') is |words|.
inline void ClickWhenShown(const QString& words, QString* boxText = nullptr)
{
    WhenModalShown([words, boxText](QWidget* modal) {
        if (boxText)
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                *boxText = box->text();
        for (QAbstractButton* button : modal->findChildren<QAbstractButton*>())
            if (button->text().remove(QLatin1Char('&')) == words) {
                button->click();
                return;
            }
        modal->close();  // no such button: the test sees the box closed otherwise
    });
}

}  // namespace vexa::test
