// src/app/ui/about_box.cpp: the banner box: layout, etched frame, shadowed title, modal or timed.
#include "app/ui/about_box.h"

#include <algorithm>

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "document/app_globals.h"
#include "document/irig_edition.h"
#include "platform/text_format.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

constexpr const char* kContactBlock =
    "\nVexa-9 edits the TMATS files of IRIG 106 Chapter 9.\n"
    "Questions and reports: see the documentation that came with Vexa-9.\n";
constexpr const char* kCreditText = " Vexa-9 ";
constexpr int kIconSize = 32;
constexpr int kButtonRoom = 30;

QPointer<BannerBox>& Banner()
{
    static QPointer<BannerBox> banner;
    return banner;
}

QRect MeasureText(const QFont& font, const QString& text)
{
    if (text.isEmpty())
        return {};
    return QFontMetrics(font).boundingRect(QRect(0, 0, 4000, 4000), Qt::AlignHCenter | Qt::AlignTop, text);
}

// Shadow first, then the text one pixel up and left.
void DrawShadowedText(QPainter& painter, const QRect& rect, const QString& text, const QColor& shadow,
                      const QColor& colour)
{
    painter.setPen(shadow);
    painter.drawText(rect, Qt::AlignCenter, text);
    if (shadow == colour)
        return;
    painter.setPen(colour);
    painter.drawText(rect.translated(-1, -1), Qt::AlignCenter, text);
}

}  // namespace

std::string AboutText()
{
    return FormatText("Vexa-9\nTMATS Editor\n\nVersion 5.00 - January 2011\nSupporting IRIG 106-%2.2d\n"
                      "(Report Generator Installed)\n(Measurement Database Installed)\n"
                      "\nTelemetry Attributes Transfer Standard\n",
                      YearToIrigRev(kNewestEdition));
}

std::string AboutFooter()
{
    return "Vexa-9 TMATS Editor";
}

std::string BannerBodyText(const std::string& body)
{
    std::string text = body;
    if (text.empty() || text.back() != '\n')
        text += '\n';
    return text + kContactBlock;
}

BannerBox::BannerBox(QWidget* owner, const QIcon& icon, const std::string& title, const std::string& body,
                     const std::string& footer)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      icon_(icon), title_(ToQt(title)), body_(ToQt(BannerBodyText(body))), footer_(ToQt(footer))
{
    setWindowTitle(QStringLiteral("Vexa-9"));
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("id%1").arg(kBannerOkId));
    ok_->setDefault(true);
    ok_->setFixedSize(std::max(65, ok_->sizeHint().width()), 25);
    connect(ok_, &QPushButton::clicked, this, [this] { done(1); });
    LayoutBanner();
}

void BannerBox::LayoutBanner()
{
    titleFont_ = QFont(QStringLiteral("Times New Roman"));
    titleFont_.setBold(true);
    titleFont_.setItalic(true);
    titleFont_.setPixelSize(3 * QFontMetrics(font()).height());
    titleRect_ = MeasureText(titleFont_, title_);
    iconRect_ = icon_.isNull() ? QRect() : QRect(0, 0, kIconSize, kIconSize);
    bodyRect_ = MeasureText(font(), body_);
    footerRect_ = MeasureText(font(), footer_);
    const int contentHeight =
        std::max(titleRect_.height(), iconRect_.height()) + bodyRect_.height() + footerRect_.height();
    const int contentWidth =
        std::max({titleRect_.width() + 2 * iconRect_.width() + 16, bodyRect_.width(), footerRect_.width()});
    setFixedSize(contentWidth + 32, contentHeight + 32 + 35 + 10);
    const int room = contentWidth + 16;
    titleRect_.moveTopLeft(QPoint((room - titleRect_.width()) / 2 + 8, 8));
    if (!iconRect_.isNull()) {
        const int y = titleRect_.height() > kIconSize ? (titleRect_.height() - kIconSize) / 2 + 8 : titleRect_.bottom() + 8;
        iconRect_.moveTopLeft(QPoint(((room - titleRect_.width()) / 2 - kIconSize) / 2 + 8, y));
    }
    const int below = std::max(titleRect_.bottom(), iconRect_.isNull() ? 0 : iconRect_.bottom()) + 5;
    bodyRect_.moveTopLeft(QPoint((room - bodyRect_.width()) / 2 + 8, below));
    footerRect_.moveTopLeft(QPoint((room - footerRect_.width()) / 2 + 8,
                                   (body_.isEmpty() ? below : bodyRect_.bottom()) + 5));
    ok_->move((width() - ok_->width()) / 2, height() - kButtonRoom);
    CenterWindowOnScreen(this);
}

void BannerBox::DrawBannerFrame(QPainter& painter) const
{
    const QRect frame = rect().adjusted(8, 8, -8, -8 - kButtonRoom);
    const int gap = (frame.width() - QFontMetrics(font()).horizontalAdvance(QString::fromLatin1(kCreditText))) / 2;
    for (const auto& [pen, shift] : {std::pair{QColor(Qt::white), 0}, std::pair{QColor(128, 128, 128), -1}}) {
        painter.setPen(pen);
        const QRect r = frame.translated(shift, shift);
        const QPoint points[] = {{r.left() + gap - 1, r.bottom()}, r.bottomLeft(), r.topLeft(), r.topRight(),
                                 r.bottomRight(), {r.right() - gap, r.bottom()}};
        painter.drawPolyline(points, 6);
    }
    painter.setPen(QColor(128, 128, 128));
    const QRect credit(frame.left() + gap, frame.bottom() - 8, frame.width() - 2 * gap, 16);
    painter.drawText(credit, Qt::AlignCenter, QString::fromLatin1(kCreditText));
}

void BannerBox::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    DrawBannerFrame(painter);
    painter.setFont(titleFont_);
    DrawShadowedText(painter, titleRect_, title_, Qt::black, QColor(0, 0, 255));
    painter.setFont(font());
    painter.setPen(Qt::black);
    painter.drawText(bodyRect_, Qt::AlignHCenter | Qt::AlignTop, body_);
    DrawShadowedText(painter, footerRect_, footer_, Qt::white, QColor(128, 128, 128));
    if (!icon_.isNull())
        icon_.paint(&painter, iconRect_);
}

void BannerBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();  // only OK closes the banner
        return;
    }
    QDialog::keyPressEvent(event);
}

int ShowBanner(QWidget* owner, const QIcon& icon, const std::string& bitmapName, const std::string& title,
               const std::string& body, const std::string& footer, int timeoutMs)
{
    (void)bitmapName;
    if (title.empty() || Banner())
        return 0;
    auto* banner = new BannerBox(owner, icon, title, body, footer);
    Banner() = banner;
    if (timeoutMs < 1) {
        banner->exec();
        delete banner;
        return 0;
    }
    banner->setAttribute(Qt::WA_DeleteOnClose);
    banner->show();
    QTimer::singleShot(timeoutMs, banner, &QWidget::close);
    return 1;
}

void CloseBanner()
{
    BannerBox* banner = Banner();
    if (banner == nullptr)
        return;
    if (banner->testAttribute(Qt::WA_DeleteOnClose))
        banner->close();  // modeless: deleted on close
    else
        banner->done(1);  // modal: ShowBanner deletes it when exec returns
}

BannerBox* OpenBanner()
{
    return Banner();
}

}  // namespace vexa
