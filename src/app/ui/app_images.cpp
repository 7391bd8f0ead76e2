// src/app/ui/app_images.cpp: the program's icon and the tree's bitmaps, painted with simple shapes.
#include "app/ui/app_images.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace vexa {

namespace {

const QColor kInk(40, 40, 40);
const QColor kLinkBlue(20, 90, 200);

QPen Pen(const QColor& colour, qreal width = 1.5)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A square-wave trace across the bitmap: the picture of a PCM stream.
void DrawSquareWave(QPainter& p, const QRectF& box, const QColor& colour)
{
    const qreal low = box.bottom(), high = box.top(), step = box.width() / 4;
    const QPointF points[] = {{box.left(), low},          {box.left() + step, low},     {box.left() + step, high},
                              {box.left() + 2 * step, high}, {box.left() + 2 * step, low}, {box.left() + 3 * step, low},
                              {box.left() + 3 * step, high}, {box.right(), high}};
    p.setPen(Pen(colour, 2));
    p.drawPolyline(points, 8);
}

void DrawBranchHead(QPainter& p)
{
    // A folder.
    QPainterPath folder;
    folder.moveTo(2, 5);
    folder.lineTo(8, 5);
    folder.lineTo(10, 7);
    folder.lineTo(18, 7);
    folder.lineTo(18, 16);
    folder.lineTo(2, 16);
    folder.closeSubpath();
    p.setPen(Pen(QColor(150, 110, 20), 1));
    p.setBrush(QColor(245, 200, 80));
    p.drawPath(folder);
}

void DrawGeneral(QPainter& p)
{
    // A page with text lines.
    p.setPen(Pen(kInk, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 2, 12, 16));
    p.setPen(Pen(QColor(70, 70, 160), 1.2));
    for (qreal y : {6.0, 9.0, 12.0, 15.0})
        p.drawLine(QPointF(6.5, y), QPointF(13.5, y));
}

void DrawRfSource(QPainter& p)
{
    // An antenna mast with two radio waves.
    p.setPen(Pen(kInk, 1.8));
    p.drawLine(QPointF(10, 8), QPointF(10, 18));
    p.drawLine(QPointF(6, 18), QPointF(14, 18));
    p.setBrush(QColor(200, 30, 30));
    p.drawEllipse(QPointF(10, 7), 1.8, 1.8);
    p.setBrush(Qt::NoBrush);
    p.setPen(Pen(QColor(200, 30, 30), 1.4));
    for (qreal r : {4.0, 7.0}) {
        const QRectF arc(10 - r, 7 - r, 2 * r, 2 * r);
        p.drawArc(arc, 30 * 16, 120 * 16);
    }
}

void DrawTapeSource(QPainter& p)
{
    // A tape cassette with two reels.
    p.setPen(Pen(kInk, 1));
    p.setBrush(QColor(90, 90, 100));
    p.drawRoundedRect(QRectF(1.5, 4.5, 17, 11), 1.5, 1.5);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(6.5, 10), 2.6, 2.6);
    p.drawEllipse(QPointF(13.5, 10), 2.6, 2.6);
    p.setPen(Pen(Qt::white, 1));
    p.drawLine(QPointF(6.5, 12.6), QPointF(13.5, 12.6));
}

void DrawMultiplex(QPainter& p)
{
    // Three lines merged into one.
    p.setPen(Pen(QColor(0, 120, 90), 1.6));
    for (qreal y : {4.0, 10.0, 16.0})
        p.drawLine(QPointF(2, y), QPointF(10, 10));
    p.drawLine(QPointF(10, 10), QPointF(18, 10));
    p.setBrush(QColor(0, 120, 90));
    p.drawEllipse(QPointF(10, 10), 2, 2);
}

void DrawPcmLink(QPainter& p)
{
    DrawSquareWave(p, QRectF(2, 5, 16, 10), kLinkBlue);
}

void DrawEmbeddedLink(QPainter& p)
{
    // A small stream inside a frame: a format carried in another.
    p.setPen(Pen(kInk, 1));
    p.setBrush(QColor(225, 235, 255));
    p.drawRect(QRectF(1.5, 2.5, 17, 15));
    DrawSquareWave(p, QRectF(5, 7, 10, 6), QColor(120, 60, 180));
}

void DrawBusLink(QPainter& p)
{
    // A bus line with three stubs, each with its terminal.
    p.setPen(Pen(QColor(180, 90, 0), 2));
    p.drawLine(QPointF(1.5, 6), QPointF(18.5, 6));
    p.setBrush(QColor(180, 90, 0));
    for (qreal x : {4.5, 10.0, 15.5}) {
        p.drawLine(QPointF(x, 6), QPointF(x, 13));
        p.drawRect(QRectF(x - 2, 13, 4, 4));
    }
}

void DrawMeasurement(QPainter& p)
{
    // A calibration curve on axes.
    p.setPen(Pen(kInk, 1.2));
    p.drawLine(QPointF(3, 2), QPointF(3, 17));
    p.drawLine(QPointF(3, 17), QPointF(18, 17));
    QPainterPath curve;
    curve.moveTo(4, 15);
    curve.cubicTo(9, 15, 11, 4, 17, 3);
    p.setPen(Pen(QColor(0, 140, 60), 1.8));
    p.drawPath(curve);
}

void DrawHardware(QPainter& p)
{
    // A chip with its pins.
    p.setPen(Pen(kInk, 1.2));
    for (qreal x : {7.0, 10.0, 13.0}) {
        p.drawLine(QPointF(x, 2), QPointF(x, 18));
    }
    for (qreal y : {7.0, 10.0, 13.0}) {
        p.drawLine(QPointF(2, y), QPointF(18, y));
    }
    p.setBrush(QColor(60, 60, 60));
    p.drawRect(QRectF(5, 5, 10, 10));
}

void DrawVendor(QPainter& p)
{
    // A price tag.
    QPainterPath tag;
    tag.moveTo(2, 10);
    tag.lineTo(8, 3);
    tag.lineTo(18, 3);
    tag.lineTo(18, 17);
    tag.lineTo(8, 17);
    tag.closeSubpath();
    p.setPen(Pen(QColor(120, 70, 20), 1));
    p.setBrush(QColor(240, 170, 90));
    p.drawPath(tag);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 10), 1.6, 1.6);
}

void DrawPacketLink(QPainter& p)
{
    // A row of packets.
    p.setPen(Pen(kInk, 1));
    p.setBrush(QColor(100, 170, 240));
    for (qreal x : {1.5, 7.5, 13.5})
        p.drawRect(QRectF(x, 6.5, 5, 7));
    p.setBrush(QColor(30, 80, 160));
    for (qreal x : {1.5, 7.5, 13.5})
        p.drawRect(QRectF(x, 6.5, 1.5, 7));
}

void DrawMessageLink(QPainter& p)
{
    // An envelope.
    p.setPen(Pen(kInk, 1));
    p.setBrush(QColor(255, 250, 220));
    p.drawRect(QRectF(2, 5, 16, 11));
    p.setBrush(Qt::NoBrush);
    const QPointF flap[] = {{2, 5}, {10, 11.5}, {18, 5}};
    p.drawPolyline(flap, 3);
}

}  // namespace

QPixmap LoadTreeBitmap(int id)
{
    using Painter = void (*)(QPainter&);
    Painter draw = nullptr;
    switch (id) {
    case kBitmapBranchHead: draw = DrawBranchHead; break;
    case kBitmapGeneral: draw = DrawGeneral; break;
    case kBitmapRfSource: draw = DrawRfSource; break;
    case kBitmapTapeSource: draw = DrawTapeSource; break;
    case kBitmapMultiplex: draw = DrawMultiplex; break;
    case kBitmapPcmLink: draw = DrawPcmLink; break;
    case kBitmapEmbeddedLink: draw = DrawEmbeddedLink; break;
    case kBitmapBusLink: draw = DrawBusLink; break;
    case kBitmapMeasurement: draw = DrawMeasurement; break;
    case kBitmapHardware: draw = DrawHardware; break;
    case kBitmapVendor: draw = DrawVendor; break;
    case kBitmapPacketLink: draw = DrawPacketLink; break;
    case kBitmapMessageLink: draw = DrawMessageLink; break;
    default: return {};
    }
    QPixmap bitmap(kTreeBitmapSize, kTreeBitmapSize);
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return bitmap;
}

QIcon ApplicationIcon()
{
    // A blue tile with a white telemetry trace and the figure 9.
    QIcon icon;
    for (int size : {16, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 64.0, size / 64.0);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(25, 70, 150));
        p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
        DrawSquareWave(p, QRectF(8, 36, 48, 14), Qt::white);
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(30);
        p.setFont(font);
        p.setPen(QColor(255, 210, 60));
        p.drawText(QRectF(2, 2, 60, 34), Qt::AlignCenter, QStringLiteral("V9"));
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace vexa
