// src/app/ui/splash_window.cpp: the splash window, closed by its timer or a click.
#include "app/ui/splash_window.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include "toolkit/ui/qt_user_interaction.h"

namespace vexa {

namespace {

QPointer<QWidget>& Splash()
{
    static QPointer<QWidget> splash;
    return splash;
}

// The splash picture, drawn here since the program carries no bitmap files.
QPixmap SplashPicture()
{
    QPixmap picture(360, 160);
    picture.fill(QColor(0, 0, 128));
    QPainter painter(&picture);
    QFont font(QStringLiteral("Times"), 36, QFont::Bold, true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 10, 360, 90), Qt::AlignCenter, QStringLiteral("Vexa-9"));
    painter.setFont(QFont(QStringLiteral("Sans"), 12));
    painter.drawText(QRect(0, 100, 360, 40), Qt::AlignCenter, QStringLiteral("TMATS Editor"));
    return picture;
}

class SplashLabel : public QLabel {
public:
    explicit SplashLabel(QWidget* owner)
        : QLabel(owner, Qt::SplashScreen | Qt::FramelessWindowHint)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName(QStringLiteral("Splash"));
        setPixmap(SplashPicture());
        setFixedSize(pixmap().size());
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            close();
    }
};

}  // namespace

int ShowSplash(QWidget* owner, int bitmapId, int milliseconds)
{
    if (owner == nullptr)
        return 0;
    if (milliseconds < 1) {
        if (Splash())
            Splash()->close();
        return 1;
    }
    if (Splash() || bitmapId != kSplashBitmapId) {
        QtUserInteraction ui(owner);
        ui.ShowMessage("Splash Screen Error", "Unable to display Splash Screen", kIconStop);
        return 0;
    }
    auto* splash = new SplashLabel(owner);
    Splash() = splash;
    const QRect area = owner->window()->frameGeometry();
    splash->move(area.center() - QPoint(splash->width() / 2, splash->height() / 2));
    splash->show();
    splash->repaint();
    QTimer::singleShot(milliseconds, splash, &QWidget::close);
    return 1;
}

QWidget* SplashWindow()
{
    return Splash();
}

}  // namespace vexa
