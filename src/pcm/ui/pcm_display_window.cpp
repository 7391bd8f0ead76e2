// src/pcm/ui/pcm_display_window.cpp: the PCM Format Display window: grid, legends, label row, zoom, go-to and menu.
#include "pcm/ui/pcm_display_window.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QAction>
#include <QActionGroup>
#include <QGridLayout>
#include <QDragEnterEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app/ui/main_window.h"
#include "conversion/conversion_edit.h"
#include "conversion/conversion_store.h"
#include "conversion/ui/data_conversion_sheet.h"
#include "document/app_globals.h"
#include "document/irig_edition.h"
#include "document/messages.h"
#include "groups/ui/section_text_dialog.h"
#include "mdb/database_viewer.h"
#include "mdb/database_settings.h"
#include "mdb/ui/database_editor_dialog.h"
#include "mdb/ui/database_update_dialog.h"
#include "mdb/ui/database_viewer_window.h"
#include "mdb/ui/select_database_dialog.h"
#include "pcm/generate_measurements.h"
#include "pcm/id_counters.h"
#include "pcm/measurement_location.h"
#include "pcm/measurement_name_registry.h"
#include "pcm/pcm_class_rules.h"
#include "pcm/pcm_grid_commands.h"
#include "pcm/pcm_stream.h"
#include "pcm/ui/cell_creation_dialogs.h"
#include "pcm/ui/id_counter_dialog.h"
#include "pcm/ui/measurement_filter_dialog.h"
#include "pcm/ui/subframe_dialog.h"
#include "pcm/ui/tagged_data_dialog.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "reports/ui/report_generation_dialog.h"
#include "resources/string_table.h"
#include "toolkit/ui/cancel_window.h"
#include "toolkit/ui/enter_value_box.h"
#include "toolkit/ui/list_row_editor.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

// Shows the loaded PCM stream as a grid of frame word positions across and minor frames down, with
// strips beside it that scroll along. The grid owns the scroll position, cell width, selection and
// pressed cell; the strips ask it for their geometry and are repainted through its scrolled
// signal. Clicks, Enter, drops and menu commands end in methods of the window, which run an editor
// or a caller's hook over ThePcmStream(), note a change in changed_ and repaint. InitDialog must
// succeed before exec(). Closing stores the placement and answers 1 when something changed.
constexpr int kMsgFormatTooWide = 224;
constexpr int kMsgNameNotFound = 229;
constexpr int kMsgSyncPatternCell = 230;
constexpr int kMsgNumberBetween = 160;
constexpr int kMsgNumberAbove = 161;
constexpr int kMsgMoveOutsideBlock = 228;
constexpr int kHelpContextDisplay = 7;
constexpr const char* kKeyCellWidth = "PCMScroll";
constexpr const char* kKeyHighlight = "HLMesWEU";
constexpr const char* kKeyShowAll = "ShowAllCells";

// The "Change Default Attributes?" editor of generated measurements: six free fields.
EditGeneratedDefaults EditGeneratedDefaultsInDialog(QWidget* owner)
{
    // The callback works on field texts and rewrites |defaults| only when the editor answers 1, so
    // a cancelled edit leaves the caller's values as they were. It keeps |owner| as a plain
    // pointer and must not be called after that widget is gone.
    return [owner](GeneratedMeasurementDefaults& defaults) {
        const int count = static_cast<int>(std::size(kGeneratedDefaultsFields));
        ListRowEditor editor(owner, -count);
        editor.SetTitles("Change Default Attributes?", "", "");
        const std::vector<std::string> values = GeneratedDefaultsToFields(defaults);
        for (int field = 0; field < count; ++field) {
            const GeneratedDefaultsField& f = kGeneratedDefaultsFields[field];
            editor.SetFieldName(field, f.name);
            // Only a field with a choice list becomes a choice row; with a null |choices| the row
            // keeps the editor's default kind.
            if (f.choices != nullptr) {
                editor.SetValueKind(field, kRowValueChoice);
                editor.SetChoices(field, f.choices);
            }
            editor.SetValue(field, values[static_cast<size_t>(field)]);
        }
        // The binary formats depend on the document's edition, so this row gets its choices at run
        // time instead of from the constant field table. The number is a position in
        // kGeneratedDefaultsFields: if that table is reordered, it has to change too.
        constexpr int kBinaryFormatField = 4;
        editor.SetValueKind(kBinaryFormatField, kRowValueChoice);
        editor.SetChoiceArray(kBinaryFormatField, BinaryFormatList(Globals().documentEdition));
        // In IRIG 106 attribute text a semicolon ends a value, so none may be typed into a field.
        editor.SetForbiddenChars(-1, ";");
        if (editor.Run() != 1)
            return false;
        // The texts carry no field names, so they are collected in the order of
        // kGeneratedDefaultsFields, the same order in which the values were shown.
        std::vector<std::string> typed;
        for (int field = 0; field < count; ++field)
            typed.push_back(editor.GetValue(field));
        defaults = GeneratedDefaultsFromFields(typed);
        return true;
    };
}

const QColor kLegendFill(0, 128, 0);
const QColor kLegendText(255, 255, 0);
const QColor kLabelRowFill(192, 192, 192);
const QColor kCellLine(128, 128, 128);

int IniInt(const char* key, int defaultValue)
{
    return GetProfileInt(kSectionVexa, key, defaultValue, Globals().iniPath);
}

// The result of the write is dropped on purpose: a setting that cannot be stored does not stop the
// window from working or closing.
void WriteIniInt(const char* key, int value)
{
    (void)WriteProfileText(kSectionVexa, key, FormatText("%d", value).c_str(), Globals().iniPath);
}

// Two grid colours are markers rather than colours to paint. They are replaced by the widget's own
// button colour, so such cells follow the desktop's palette; other values are taken as they stand.
QColor ToColor(const GridRgb& rgb, const QWidget* widget)
{
    if (rgb == kGridButtonFace || rgb == kGridButtonFaceDark) {
        QColor face = widget->palette().color(QPalette::Button);
        // Each channel goes down by 32 but not below 0: a face of 240, 240, 240 becomes 208, 208,
        // 208, and a channel of 20 becomes 0.
        if (rgb == kGridButtonFaceDark)
            face.setRgb(std::max(face.red() - 32, 0), std::max(face.green() - 32, 0), std::max(face.blue() - 32, 0));
        return face;
    }
    return QColor(rgb.r, rgb.g, rgb.b);
}

QFont BoldFont(const QWidget* widget)
{
    QFont font = widget->font();
    font.setBold(true);
    return font;
}

// What a cell of |w| x |h| shows of |text|: the text when it fits, else "*" when that fits, else nothing.
QString ShownText(const QFontMetrics& metrics, const QString& text, int w, int h)
{
    // Both tests are strict: in a cell 40 pixels wide a text of 39 is shown and one of 40 is
    // replaced by "*". The height counts as well, so a cell no taller than the font stays blank at
    // any width.
    if (text.isEmpty() || (metrics.horizontalAdvance(text) < w && metrics.height() < h))
        return text;
    if (metrics.horizontalAdvance(QLatin1Char('*')) < w && metrics.height() < h)
        return QStringLiteral("*");
    return QString();
}

// One cell: a black frame with a white edge, two grey shadow lines, the fill and the centred text
// (already cut to what fits, see ShownText).
void DrawGridCell(QPainter& painter, const QRect& cell, const QString& shown, const QColor& textColour,
                  const QColor& fill, bool pressed, bool focus)
{
    const int x = cell.x();
    const int y = cell.y();
    const int w = cell.width();
    const int h = cell.height();
    painter.setPen(Qt::black);
    // drawRect fills its inside with the brush. White leaves the light edge round the fill, while
    // a pressed cell takes the fill colour right up to the black frame and so looks flat.
    painter.setBrush(pressed ? fill : QColor(Qt::white));
    painter.drawRect(x, y, w, h);
    painter.setPen(kCellLine);
    const QPoint shadow[] = {QPoint(x + 2, y + h - 2), QPoint(x + w - 2, y + h - 2), QPoint(x + w - 2, y + 2)};
    const QPoint inner[] = {QPoint(x + 3, y + h - 3), QPoint(x + w - 3, y + h - 3), QPoint(x + w - 3, y + 3)};
    painter.drawPolyline(shadow, 3);
    painter.drawPolyline(inner, 3);
    // The fill is 5 pixels smaller than the cell each way, so a cell of 5 pixels or less has no
    // room for one.
    if (w > 5 && h > 5)
        painter.fillRect(x + 3, y + 3, w - 5, h - 5, fill);
    // A pressed cell's text moves one pixel right and down. Its room shrinks by the same pixel, so
    // the far edges stay where they are; callers pass a text already cut for that smaller room.
    const int shift = pressed ? 1 : 0;
    if (!shown.isEmpty()) {
        painter.setPen(textColour);
        painter.drawText(QRect(x + shift, y + shift, w - shift, h - shift), Qt::AlignCenter, shown);
    }
    if (focus) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(x + 5, y + 5, w - 10, h - 10));
    }
}

// Takes the colour as it stands. The button face markers are not resolved here; a fill that may
// hold one has to go through ToColor.
QColor ToQColor(const GridRgb& rgb) { return QColor(rgb.r, rgb.g, rgb.b); }

// The word position legend, the frame number legend and the subframe label row: strips that scroll
// with the grid.
class GridStrip : public QWidget {
public:
    // Only the label row answers the mouse; the two legends just paint.
    enum class Kind { WordLegend, FrameLegend, LabelRow };
    GridStrip(Kind kind, PcmDisplayDialog& display, QWidget* parent) : QWidget(parent), kind_(kind), display_(display)
    {
        // Tells Qt not to clear the background first. Each paint method therefore has to fill the
        // whole exposed area before drawing, or old pixels would stay on the strip.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The strips keep no scroll position of their own. Asking the grid keeps them in step with it,
    // provided that strip and grid start at the same left edge, as BuildLayout places them.
    [[nodiscard]] int ColumnAt(int x) const { return display_.Grid()->GridColumnFromX(x); }
    void PaintWordLegend(QPainter& painter, const QRect& area);
    void PaintFrameLegend(QPainter& painter, const QRect& area);
    void PaintLabelRow(QPainter& painter, const QRect& area);

    Kind kind_;
    PcmDisplayDialog& display_;
    // The label held down by the left button, or -1 when there is none.
    int pressedColumn_ = -1;
};

void GridStrip::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    switch (kind_) {
    case Kind::WordLegend: PaintWordLegend(painter, event->rect()); break;
    case Kind::FrameLegend: PaintFrameLegend(painter, event->rect()); break;
    case Kind::LabelRow: PaintLabelRow(painter, event->rect()); break;
    }
}

// Starts at the column under the exposed left edge and stops at the first one beyond the right
// edge. With cells 60 wide and the grid scrolled to column 5, an area starting at x = 130 begins
// with column 130 / 60 + 5 = 7, drawn from x = 120. Column 0 gets no number, and a number too wide
// for its cell is left out while the dividing line stays.
void GridStrip::PaintWordLegend(QPainter& painter, const QRect& area)
{
    painter.fillRect(area, kLegendFill);
    painter.setFont(BoldFont(this));
    const PcmGridView& grid = *display_.Grid();
    const int words = ThePcmStream().wordsPerMinorFrame;
    for (int column = std::max(ColumnAt(area.left()), 0); column < words; ++column) {
        const int x = grid.GridXFromColumn(column);
        if (x > area.right())
            break;
        const QRect cell(x, 0, grid.CellWidth(), height());
        const QString number = QString::number(column);
        if (column >= 1 && painter.fontMetrics().horizontalAdvance(number) < grid.CellWidth()) {
            painter.setPen(kLegendText);
            painter.drawText(cell, Qt::AlignHCenter | Qt::AlignBottom, number);
        }
        painter.setPen(Qt::black);
        if (x > 0)
            painter.drawLine(x, 0, x, height());
    }
}

// Frames count from 1 and run down to the stream's last minor frame. Numbers disappear once the
// cells are no taller than the font, but the line under each row is still drawn, so the legend
// keeps matching the grid.
void GridStrip::PaintFrameLegend(QPainter& painter, const QRect& area)
{
    painter.fillRect(area, kLegendFill);
    painter.setFont(BoldFont(this));
    const PcmGridView& grid = *display_.Grid();
    const int frames = ThePcmStream().minorFrameCount;
    for (int frame = std::max(grid.GridRowFromY(area.top()), 1); frame <= frames; ++frame) {
        const int y = grid.GridYFromRow(frame);
        if (y > area.bottom())
            break;
        const QRect row(0, y, width() - 2, grid.CellHeight());
        if (grid.CellHeight() > painter.fontMetrics().height()) {
            painter.setPen(kLegendText);
            painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter, QString::number(frame));
        }
        painter.setPen(Qt::black);
        painter.drawLine(0, y + grid.CellHeight(), width(), y + grid.CellHeight());
    }
}

void GridStrip::PaintLabelRow(QPainter& painter, const QRect& area)
{
    painter.fillRect(area, kLabelRowFill);
    const PcmGridView& grid = *display_.Grid();
    const int words = ThePcmStream().wordsPerMinorFrame;
    for (int column = std::max(ColumnAt(area.left()), 0); column < words; ++column) {
        const int x = grid.GridXFromColumn(column);
        if (x > area.right())
            break;
        const GridCellLook look = GetLabelCell(column);
        const bool pressed = column == pressedColumn_;
        // The last argument of GetPressedFill tells a label from a grid cell: true here, false in
        // the grid's paintEvent.
        const QColor fill = pressed ? ToQColor(GetPressedFill(column, 1, true)) : ToColor(look.fill, this);
        const int shift = pressed ? 1 : 0;
        // The cell is one pixel less tall than the strip because its lower frame line falls on y +
        // h. In a strip of 24 pixels a cell of 23 puts that line on row 23, the last one visible.
        DrawGridCell(painter, QRect(x, 0, grid.CellWidth(), height() - 1),
                     ShownText(painter.fontMetrics(), ToQt(look.text), grid.CellWidth() - shift, height() - 1 - shift),
                     Qt::black, fill, pressed, false);
    }
}

// A press only marks the label; mouseReleaseEvent opens it if the pointer is still over the same
// column. Points outside the stream's words mark nothing.
void GridStrip::mousePressEvent(QMouseEvent* event)
{
    if (kind_ != Kind::LabelRow || event->button() != Qt::LeftButton)
        return;
    const int column = ColumnAt(event->position().toPoint().x());
    if (column >= 0 && column < ThePcmStream().wordsPerMinorFrame) {
        pressedColumn_ = column;
        update();
    }
}

void GridStrip::mouseMoveEvent(QMouseEvent* event)
{
    // Leaving the column drops the press for good: coming back with the button still down does not
    // mark the label again, so this is how a click is called off.
    if (pressedColumn_ >= 0 && ColumnAt(event->position().toPoint().x()) != pressedColumn_) {
        pressedColumn_ = -1;
        update();
    }
}

void GridStrip::mouseReleaseEvent(QMouseEvent* event)
{
    // The pressed state is cleared before the label is opened. An editor runs its own event loop,
    // during which the strip would otherwise go on showing the label as pressed.
    const int column = pressedColumn_;
    pressedColumn_ = -1;
    update();
    if (column >= 0 && ColumnAt(event->position().toPoint().x()) == column)
        display_.OpenLabelCell(column);
}

}  // namespace

// ---- The grid ------------------------------------------------------------------------------------

PcmGridView::PcmGridView(PcmDisplayDialog& display, QWidget* parent) : QAbstractScrollArea(parent), display_(display)
{
    setObjectName(ControlName(kPcmGridId));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // The viewport is not cleared by Qt, so paintEvent has to cover the whole exposed area itself
    // and begins with the base colour.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // In a scroll area the drag and drop events arrive through the viewport, so that is the widget
    // that has to accept them.
    viewport()->setAcceptDrops(true);
    // With both bars always there, the viewport does not change size when a range grows or
    // shrinks, so the page sizes derived from it stay steady.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

int PcmGridView::GridColumnFromX(int x) const
{
    // Scroll values count columns, not pixels. C++ division rounds towards zero, so a negative x
    // is shifted first to round down: with cells 60 wide x = -1 gives -60 / 60 = -1 and x = -61
    // gives -120 / 60 = -2. Without the shift a point just left of the grid would count as the
    // first visible column. The result may lie past the last word; callers check it.
    return (x < 0 ? (x - cellWidth_ + 1) / cellWidth_ : x / cellWidth_) + horizontalScrollBar()->value();
}
int PcmGridView::GridRowFromY(int y) const
{
    const int h = CellHeight();
    // Rounds down like GridColumnFromX, then adds 1 because frames count from 1 while the bar
    // starts at 0. With rows 20 high and the bar at 4, y = 45 gives 4 + 2 + 1 = 7.
    return verticalScrollBar()->value() + (y < 0 ? (y - h + 1) / h : y / h) + 1;
}
int PcmGridView::GridXFromColumn(int fwp) const { return (fwp - horizontalScrollBar()->value()) * cellWidth_; }
// The inverse of GridRowFromY, giving the top edge of the row: frame 7 with the bar at 4 and rows
// 20 high is at (7 - 4 - 1) * 20 = 40. Frames scrolled off the top get a negative y.
int PcmGridView::GridYFromRow(int frame) const { return (frame - verticalScrollBar()->value() - 1) * CellHeight(); }

// Counts whole columns only: a viewport of 650 pixels with cells 60 wide holds 10. The floor of 1
// keeps paging and MakeVisible working when not even one cell fits.
int PcmGridView::PageColumns() const { return std::max(viewport()->width() / cellWidth_, 1); }
int PcmGridView::PageRows() const { return std::max(viewport()->height() / CellHeight(), 1); }

// Has to run again whenever the stream's words or frames, the cell size or the viewport change;
// the grid does so on resize and zoom, the window after its editors. A stream without words or
// frames gets the range 0 to 0.
void PcmGridView::UpdateRanges()
{
    const PcmStream& stream = ThePcmStream();
    // Any column can be scrolled to the left edge and any frame to the top, as the go-to commands need.
    horizontalScrollBar()->setRange(0, std::max(stream.wordsPerMinorFrame - 1, 0));
    horizontalScrollBar()->setPageStep(PageColumns());
    verticalScrollBar()->setRange(0, std::max(stream.minorFrameCount - 1, 0));
    verticalScrollBar()->setPageStep(PageRows());
}

void PcmGridView::SetCellWidth(int width)
{
    cellWidth_ = ClampCellWidth(width);
    UpdateRanges();
    viewport()->update();
    // Nothing need have scrolled, but the strips draw with the grid's cell width and are repainted
    // only through this signal.
    emit scrolled();
}

void PcmGridView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateRanges();
}

// Qt calls this when a scroll bar moves. The distances are ignored because the bars count columns
// and frames, not pixels, so the viewport is repainted instead of shifted.
void PcmGridView::scrollContentsBy(int, int)
{
    viewport()->update();
    emit scrolled();
}

void PcmGridView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect area = event->rect();
    painter.fillRect(area, palette().color(QPalette::Base));
    const PcmStream& stream = ThePcmStream();
    const GridViewOptions& options = display_.Options();
    // The exposed rectangle becomes a range of cells. The last column is held to the stream's
    // words; the last frame is not, as each column ends at its own depth in the loop below.
    const int firstColumn = std::max(GridColumnFromX(area.left()), 0);
    const int lastColumn = std::min(GridColumnFromX(area.right()), stream.wordsPerMinorFrame - 1);
    const int firstFrame = std::max(GridRowFromY(area.top()), 1);
    const int lastFrame = GridRowFromY(area.bottom());
    const bool focus = hasFocus();
    const QFontMetrics metrics(font());
    painter.setFont(font());
    // Columns of plain words repeat one name in every row: each text is converted and measured once.
    std::unordered_map<std::string, QString> shownTexts;
    // A pressed text is cut for a room one pixel smaller, so it goes past the map, whose entries
    // hold only for the full cell size.
    const auto shownText = [&](const std::string& text, bool pressed) {
        const int shift = pressed ? 1 : 0;
        if (pressed)
            return ShownText(metrics, ToQt(text), cellWidth_ - shift, CellHeight() - shift);
        auto found = shownTexts.find(text);
        if (found == shownTexts.end())
            found = shownTexts.emplace(text, ShownText(metrics, ToQt(text), cellWidth_, CellHeight())).first;
        return found->second;
    };
    // The cells are drawn in batches (white grounds, fills, then all frames and shadow lines, then
    // the texts), which keeps a screenful well within one frame; a pressed cell is drawn over it.
    const int w = cellWidth_;
    const int h = CellHeight();
    std::vector<QRect> frames;
    std::vector<QLine> shadows;
    struct Text {
        QRect room;
        QString text;
        QColor colour;
    };
    std::vector<Text> texts;
    GridCellLook look;
    bool pressedShown = false;
    GridCellLook pressedLook;
    for (int column = firstColumn; column <= lastColumn; ++column) {
        const int depth = GetDisplayDepth(column, options.showAll);
        // With all cells shown a column runs through the whole major frame, or to its depth if
        // that is more; otherwise it stops at its depth. In a stream of 64 minor frames a column
        // of depth 4 has 4 rows, or 64 with all shown. The exposed area then cuts this: with
        // lastFrame 30, at most 30 are drawn.
        const int drawn = std::min(lastFrame, options.showAll ? std::max(depth, stream.minorFrameCount) : depth);
        // A short column scrolled out at the top has nothing to draw, and the base colour stays
        // visible there.
        if (drawn < firstFrame)
            continue;
        const int x = GridXFromColumn(column);
        // One white ground is painted for the whole run of cells; the fills laid on it are smaller
        // and leave it showing as the light edge of each cell.
        painter.fillRect(x, GridYFromRow(firstFrame), w, (drawn - firstFrame + 1) * h, Qt::white);
        for (int frame = firstFrame; frame <= drawn; ++frame) {
            // The depth was looked up once for the column and is passed along, so it need not be
            // worked out again for each cell.
            if (!GetGridCellAtDepth(column, frame, depth, options, look))
                break;
            const int y = GridYFromRow(frame);
            if (GridCellPos{column, frame} == pressed_) {
                pressedShown = true;
                // The look has to be copied, because |look| is filled again for the next cell
                // while the pressed one is drawn only after the batches.
                pressedLook = look;
                continue;
            }
            if (w > 5 && h > 5)
                painter.fillRect(x + 3, y + 3, w - 5, h - 5, ToColor(look.fill, this));
            frames.emplace_back(x, y, w, h);
            // These four lines are the two polylines of DrawGridCell taken apart for drawLines. A
            // change to the shadow has to be made in both places, or a cell would change shape
            // when pressed.
            shadows.insert(shadows.end(), {QLine(x + 2, y + h - 2, x + w - 2, y + h - 2), QLine(x + w - 2, y + h - 2, x + w - 2, y + 2),
                                           QLine(x + 3, y + h - 3, x + w - 3, y + h - 3), QLine(x + w - 3, y + h - 3, x + w - 3, y + 3)});
            QString shown = shownText(look.text, false);
            if (!shown.isEmpty())
                texts.push_back({QRect(x, y, w, h), std::move(shown), ToQColor(look.textColour)});
        }
    }
    // drawRects would fill each frame with a set brush and so hide the cell fills painted just
    // before.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::black);
    // drawRect(x, y, w, h) covers w + 1 by h + 1 pixels with a 1-pixel pen, as the cells' frames do.
    painter.drawRects(frames.data(), static_cast<int>(frames.size()));
    painter.setPen(kCellLine);
    painter.drawLines(shadows.data(), static_cast<int>(shadows.size()));
    // Tracks the pen in use, so that it is set again only when the colour changes from one text to
    // the next.
    QColor pen = Qt::black;
    painter.setPen(pen);
    for (const Text& text : texts) {
        if (text.colour != pen) {
            pen = text.colour;
            painter.setPen(pen);
        }
        painter.drawText(text.room, Qt::AlignCenter, text.text);
    }
    if (pressedShown) {
        DrawGridCell(painter, QRect(GridXFromColumn(pressed_.column), GridYFromRow(pressed_.frame), w, h),
                     shownText(pressedLook.text, true), ToQColor(pressedLook.textColour),
                     ToQColor(GetPressedFill(pressed_.column, pressed_.frame, false)), true, false);
    }
    // The dotted mark comes last so that no cell covers it, and only with the focus, which is why
    // both focus events ask for a repaint. The cell is tested again because an edit or the
    // show-all option may have made it unselectable since it was chosen.
    if (focus && IsSelectableCell(selected_, options.showAll)) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(GridXFromColumn(selected_.column) + 5, GridYFromRow(selected_.frame) + 5, w - 10, h - 10));
    }
}

// A refused cell leaves the old selection in place. This does not scroll; MoveSelection calls
// MakeVisible first for that.
bool PcmGridView::SelectGridCell(GridCellPos cell)
{
    if (!IsSelectableCell(cell, display_.Options().showAll))
        return false;
    selected_ = cell;
    viewport()->update();
    return true;
}

// Puts the cell in the top left corner. The bar for frames starts at 0, hence frame - 1, and
// QScrollBar holds values outside its range to the nearest end.
void PcmGridView::ScrollGridTo(int fwp, int frame)
{
    horizontalScrollBar()->setValue(fwp);
    verticalScrollBar()->setValue(frame - 1);
}

void PcmGridView::MakeVisible(GridCellPos cell)
{
    // Scrolls only as far as needed. With 10 columns to a page and the bar at 5, columns 5 to 14
    // are visible; column 17 moves the bar to 17 - 10 + 1 = 8, so that it becomes the last visible
    // one.
    QScrollBar* across = horizontalScrollBar();
    if (cell.column < across->value())
        across->setValue(cell.column);
    else if (cell.column >= across->value() + PageColumns())
        across->setValue(cell.column - PageColumns() + 1);
    // The same for frames, one less because the bar starts at 0: with 20 rows to a page, frame 30
    // moves the bar to 10, which shows frames 11 to 30.
    QScrollBar* down = verticalScrollBar();
    if (cell.frame - 1 < down->value())
        down->setValue(cell.frame - 1);
    else if (cell.frame - 1 >= down->value() + PageRows())
        down->setValue(cell.frame - PageRows());
}

void PcmGridView::MoveSelection(GridMove move)
{
    const GridCellPos target = MoveGridSelection(selected_, move, PageRows(), display_.Options().showAll);
    // Tested before scrolling, so a move that leads to no selectable cell changes neither the view
    // nor the selection.
    if (!IsSelectableCell(target, display_.Options().showAll))
        return;
    MakeVisible(target);
    (void)SelectGridCell(target);
}

void PcmGridView::keyPressEvent(QKeyEvent* event)
{
    // Combinations with Ctrl or Alt are left to Qt, so that shortcuts and menu keys still work.
    // Shift and the keypad flag are not tested, so the arrows of the number pad move the selection
    // too.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left: MoveSelection(GridMove::Left); break;
    case Qt::Key_Right: MoveSelection(GridMove::Right); break;
    case Qt::Key_Up: MoveSelection(GridMove::Up); break;
    case Qt::Key_Down: MoveSelection(GridMove::Down); break;
    case Qt::Key_Home: MoveSelection(GridMove::Home); break;
    case Qt::Key_End: MoveSelection(GridMove::End); break;
    case Qt::Key_PageUp: MoveSelection(GridMove::PageUp); break;
    case Qt::Key_PageDown: MoveSelection(GridMove::PageDown); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A negative column means that nothing has been selected yet.
        if (selected_.column >= 0)
            display_.OpenGridCell(selected_.column, selected_.frame);
        break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    // An accepted key goes no further, so Enter on a cell does not also reach the dialog.
    event->accept();
}

void PcmGridView::wheelEvent(QWheelEvent* event)
{
    // Qt counts 120 for one notch of the wheel: 240 moves two lines, while the 30 of a finer
    // device still moves one. A purely sideways turn has y = 0 and is passed on.
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        event->ignore();
        return;
    }
    // A turn away from the user is a line up; with the wheel held down it zooms out instead.
    const int lines = delta / 120 != 0 ? delta / 120 : (delta > 0 ? 1 : -1);
    // The zoom goes through the window rather than the grid's own SetCellWidth, so that the zoom
    // bar and the percentage follow. One notch away from the user turns a cell width of 60 into
    // 59.
    if (event->buttons() & Qt::MiddleButton)
        display_.SetGridZoom(cellWidth_ - lines);
    else
        verticalScrollBar()->setValue(verticalScrollBar()->value() - lines);
    event->accept();
}

// A left press selects the cell and marks it as pressed; it is opened in mouseReleaseEvent. A
// press outside the selectable cells still takes the focus but keeps the selection.
void PcmGridView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    const QPoint point = event->position().toPoint();
    const GridCellPos cell{GridColumnFromX(point.x()), GridRowFromY(point.y())};
    (void)SelectGridCell(cell);
    if (IsSelectableCell(cell, display_.Options().showAll)) {
        pressed_ = cell;
        viewport()->update();
    }
}

void PcmGridView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // Moving off the pressed cell calls the click off, and returning to it with the button down
    // does not bring the press back.
    if (pressed_.column >= 0 && !(GridCellPos{GridColumnFromX(point.x()), GridRowFromY(point.y())} == pressed_))
        ReleaseGridCell();
}

void PcmGridView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const GridCellPos cell{GridColumnFromX(point.x()), GridRowFromY(point.y())};
    // Has to be worked out before ReleaseGridCell clears pressed_. The release in turn comes
    // before the opening, because an editor's event loop would otherwise repaint the cell as still
    // pressed.
    const bool open = pressed_.column >= 0 && cell == pressed_;
    ReleaseGridCell();
    if (open)
        display_.OpenGridCell(cell.column, cell.frame);
}

void PcmGridView::ReleaseGridCell()
{
    // The mouse handlers take a column of 0 or more as a press, so this relies on a default
    // GridCellPos having a negative column.
    pressed_ = GridCellPos();
    viewport()->update();
}

void PcmGridView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void PcmGridView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// |cell| is filled in even when the answer is false. The selectable test comes first, so
// GetFwpType is not asked about a column outside the stream; sync pattern words take no
// measurement.
bool PcmGridView::DropTarget(const QPoint& point, GridCellPos& cell) const
{
    cell = {GridColumnFromX(point.x()), GridRowFromY(point.y())};
    return IsSelectableCell(cell, display_.Options().showAll) && ThePcmStream().GetFwpType(cell.column) != kFwpSyncPattern;
}

// Only the kind of data is judged on entry. Whether the cell under the pointer takes the name is
// decided in dragMoveEvent, since that changes from cell to cell.
void PcmGridView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(kMeasurementNameMimeType)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void PcmGridView::dragMoveEvent(QDragMoveEvent* event)
{
    GridCellPos cell;
    if (event->mimeData()->hasFormat(QString::fromLatin1(kMeasurementNameMimeType)) &&
        DropTarget(event->position().toPoint(), cell))
        event->acceptProposedAction();
    else
        event->ignore();
}

void PcmGridView::dropEvent(QDropEvent* event)
{
    GridCellPos cell;
    const QByteArray name = event->mimeData()->data(QString::fromLatin1(kMeasurementNameMimeType));
    // The target is tested again at the drop itself; an empty name counts as no data and is
    // refused.
    if (name.isEmpty() || !DropTarget(event->position().toPoint(), cell)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // toStdString copies the bytes of the name as they are, without changing their encoding.
    display_.DropOnCell(cell.column, cell.frame, name.toStdString());
}

// ---- The window ----------------------------------------------------------------------------------

PcmDisplayDialog::PcmDisplayDialog(UserInteraction& ui, PcmDisplayHooks hooks, QWidget* parent)
    : QDialog(parent), ui_(ui), hooks_(std::move(hooks))
{
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    // The layout has to come first, because BuildMenu hangs its menu bar on it.
    BuildLayout();
    BuildMenu();
}

void PcmDisplayDialog::BuildLayout()
{
    setWindowTitle(QStringLiteral("PCM Display"));
    auto* layout = new QGridLayout(this);
    layout->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("FRAME WORD POSITION"), this);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title, 0, 1);
    auto* side = new QLabel(QStringLiteral("F\nR\nA\nM\nE\n\nN\nU\nM\nB\nE\nR"), this);
    side->setAlignment(Qt::AlignCenter);
    layout->addWidget(side, 3, 0);

    // The word legend, the label row and the grid share column 2 of the layout, and the frame
    // legend shares the grid's row. That gives the strips the same left or top edge as the grid,
    // on which the shared coordinate conversions depend.
    grid_ = new PcmGridView(*this, this);
    wordLegend_ = WithId(new GridStrip(GridStrip::Kind::WordLegend, *this, this), kWordLegendId);
    wordLegend_->setFixedHeight(20);
    labelRow_ = WithId(new GridStrip(GridStrip::Kind::LabelRow, *this, this), kSubframeLabelRowId);
    labelRow_->setFixedHeight(24);
    frameLegend_ = WithId(new GridStrip(GridStrip::Kind::FrameLegend, *this, this), kFrameLegendId);
    frameLegend_->setFixedWidth(40);
    layout->addWidget(wordLegend_, 1, 2);
    layout->addWidget(labelRow_, 2, 2);
    layout->addWidget(frameLegend_, 3, 1);
    layout->addWidget(grid_, 3, 2);
    // Only the grid's column and row take up extra room; the strips keep their fixed width or
    // height.
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(3, 1);
    // Scrolling and changes of the cell width both reach the strips and the go-to buttons through
    // this one signal.
    connect(grid_, &PcmGridView::scrolled, this, &PcmDisplayDialog::ShowScrollPositions);

    auto* controls = new QVBoxLayout;
    auto* goTo = new QGroupBox(QStringLiteral("Go To"), this);
    auto* goToLayout = new QGridLayout(goTo);
    fwpButton_ = WithId(new QPushButton(QStringLiteral("0"), goTo), kGoToFwpButtonId);
    frameButton_ = WithId(new QPushButton(QStringLiteral("1"), goTo), kGoToFrameButtonId);
    goToLayout->addWidget(new QLabel(QStringLiteral("FWP:"), goTo), 0, 0);
    goToLayout->addWidget(fwpButton_, 0, 1);
    goToLayout->addWidget(new QLabel(QStringLiteral("FN:"), goTo), 1, 0);
    goToLayout->addWidget(frameButton_, 1, 1);
    controls->addWidget(goTo);
    auto* zoom = new QGroupBox(QStringLiteral("Zoom"), this);
    auto* zoomLayout = new QVBoxLayout(zoom);
    zoomBar_ = WithId(new QScrollBar(Qt::Vertical, zoom), kZoomBarId);
    // The bar's value is the cell width itself. Setting the range can move the value, so
    // valueChanged is connected only further down: SetGridZoom needs zoomPercent_, which does not
    // exist yet at this point.
    zoomBar_->setRange(kMinCellWidth, kMaxCellWidth);
    zoomBar_->setFocusPolicy(Qt::StrongFocus);
    zoomPercent_ = WithId(new QLabel(zoom), kZoomPercentId);
    zoomLayout->addWidget(new QLabel(QStringLiteral("Out"), zoom), 0, Qt::AlignHCenter);
    zoomLayout->addWidget(zoomBar_, 1, Qt::AlignHCenter);
    zoomLayout->addWidget(new QLabel(QStringLiteral("In"), zoom), 0, Qt::AlignHCenter);
    zoomLayout->addWidget(zoomPercent_, 0, Qt::AlignHCenter);
    controls->addWidget(zoom, 1);
    auto* close = WithId(new QPushButton(QStringLiteral("Close"), this), kCloseButtonId);
    auto* help = WithId(new QPushButton(QStringLiteral("Help"), this), kHelpButtonId);
    // Push buttons in a dialog are auto-default unless told otherwise and would then answer to
    // Enter, the key that opens a cell in the grid.
    for (QPushButton* button : {fwpButton_, frameButton_, close, help})
        button->setAutoDefault(false);
    controls->addWidget(close);
    controls->addWidget(help);
    layout->addLayout(controls, 0, 3, 4, 1);

    connect(zoomBar_, &QScrollBar::valueChanged, this, [this](int width) { SetGridZoom(width); });
    connect(fwpButton_, &QPushButton::clicked, this, [this] { GoToFromButton(kGoToFwpButtonId); });
    connect(frameButton_, &QPushButton::clicked, this, [this] { GoToFromButton(kGoToFrameButtonId); });
    connect(close, &QPushButton::clicked, this, &PcmDisplayDialog::ClosePcmDisplay);
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(&ui_, kHelpContextDisplay); });
    // Tab goes round the grid, the two go-to buttons, the zoom bar, Close and Help.
    QWidget::setTabOrder(grid_, fwpButton_);
    QWidget::setTabOrder(fwpButton_, frameButton_);
    QWidget::setTabOrder(frameButton_, zoomBar_);
    QWidget::setTabOrder(zoomBar_, close);
    QWidget::setTabOrder(close, help);
    // The size for a first opening; InitDialog replaces it when a usable size was stored.
    resize(800, 600);
}

void PcmDisplayDialog::BuildMenu()
{
    auto* bar = new QMenuBar(this);
    static_cast<QGridLayout*>(layout())->setMenuBar(bar);
    // Other methods find an action again with findChild under ControlName(id). InitDialog,
    // SetOption, ShowDatabaseState and ShowDuplicateNameChoice rely on finding theirs, so those
    // items have to be added for every edition.
    const auto add = [this](QMenu* menu, int id, const char* text, bool enabled) {
        QAction* action = AddMenuCommand(menu, text, id, this, [this, id] { RunCommand(id); });
        action->setEnabled(enabled);
        return action;
    };
    // Commands whose editors are not part of this window yet are shown disabled.
    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    add(edit, kCmdGenerateMeasurements, "&Initialize Undefined Measurements", true);
    add(edit, kCmdMeasurementComment, "Measurement Section Comment Field", true);
    // The edition decides the items once, while the window is built. With 2007 neither the filter
    // list nor tagged data is offered, with 2009 only the filter list, with 2011 both; the
    // definition options appear only before 2011.
    const int edition = Globals().documentEdition;
    if (edition >= 2009)
        add(edit, kCmdFilterOverwriteList, "Measurement Selected Filter/Overwrite List", true);
    if (edition >= 2011)
        add(edit, kCmdTaggedDataDefinitions, "&Tagged Data Definitions", true);
    add(edit, kCmdPcmDataConversion, "Data Conversion Information", true);
    add(edit, kCmdInsertFwps, "I&nsert New FWPs", true);
    add(edit, kCmdDeleteFwps, "&Delete FWPs", true);
    add(edit, kCmdMoveFwps, "Move &FWPs", true);
    QMenu* search = bar->addMenu(QStringLiteral("&Search"));
    add(search, kCmdGoToFwpFn, "Go To &FWP/FN", true);
    add(search, kCmdGoToMeasurementName, "Go To &Measurement Name", true);
    add(search, kCmdGoToSubframeName, "Go To &Subframe Name", true);
    QMenu* zoom = bar->addMenu(QStringLiteral("&Zoom"));
    add(zoom, kCmdZoom25, "Zoom 25%", true);
    add(zoom, kCmdZoom50, "Zoom 50%", true);
    add(zoom, kCmdZoom75, "Zoom 75%", true);
    add(zoom, kCmdZoom100, "Zoom 100%", true);
    add(zoom, kCmdZoomIn, "Zoom In By 10%", true);
    add(zoom, kCmdZoomOut, "Zoom Out By 10%", true);
    optionsMenu_ = bar->addMenu(QStringLiteral("&Options"));
    // Each option is a pair of checkable items with opposite meanings. Qt flips the mark of a
    // clicked item by itself, so choosing the one already marked would clear it if SetOption did
    // not set both marks again.
    for (const auto& [id, text] : {std::pair{kCmdHighlightEu, "Highlight Measurement Names With EU Definitions"},
                                   std::pair{kCmdNoHighlightEu, "Don't Highlight Measurement Names With EU Definitions"},
                                   std::pair{kCmdShowAllCells, "Show All Cells In Major Frame"},
                                   std::pair{kCmdShowDepthCells, "Only Show Cells To Depth Of Word Location"}})
        add(optionsMenu_, id, text, true)->setCheckable(true);
    if (edition < 2011)
        add(optionsMenu_, kCmdDefinitionOptions, "Measurement Definition Options", true);
    QMenu* duplicates = optionsMenu_->addMenu(QStringLiteral("D&uplicate Measurement Name Options"));
    add(duplicates, kCmdAllowSharedNames, "&Allow the same measurement name in different streams", true)
        ->setCheckable(true);
    add(duplicates, kCmdNoSharedNames, "&Do not allow the same measurement name in different streams", true)
        ->setCheckable(true);
    QMenu* database = bar->addMenu(QStringLiteral("&Measurement Database"));
    add(database, kCmdViewDatabase, "&View Measurement Database", Globals().databaseEnabled);
    add(database, kCmdUpdateFromDatabase, "&Update All Measurements In Stream From Measurement Database",
        Globals().databaseEnabled);
    add(database, kCmdSaveToDatabase, "&Add Measurements From Stream To Measurement Database", Globals().databaseEnabled);
    database->addSeparator();
    add(database, kCmdDbEdit, "&Edit Measurement Database", Globals().databaseEnabled);
    add(database, kCmdDbSelect, "&Change Measurement Database Version/Location", true);
    add(database, kCmdDbEnable, "E&nable Measurement Database", true)->setCheckable(true);
    add(database, kCmdDbDisable, "&Disable Measurement Database", true)->setCheckable(true);
    QMenu* reports = bar->addMenu(QStringLiteral("&Reports"));
    add(reports, kCmdGenerateReports, "&Generate Reports", true);
    QMenu* close = bar->addMenu(QStringLiteral("&Close"));
    add(close, kCloseButtonId, "Close Window", true);
    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    add(help, kHelpButtonId, "Index", true);
    add(help, kCmdAboutProgram, "&About Vexa-9", true);
}

// Fills the built window from the stream and the stored settings. It has to run before exec();
// after false the message has already been shown and the window must not be opened.
bool PcmDisplayDialog::InitDialog()
{
    const PcmStream& stream = ThePcmStream();
    setWindowTitle(ToQt(FormatText("PCM Format Display - Data Link: %s", stream.dataLinkName.c_str())));
    // A format may have 2048 words, the sync word included: only a larger one cannot be shown.
    if (stream.wordsPerMinorFrame > kMaxWordsPerMinorFrame) {
        (void)DisplayErrorMessage(&ui_, kMsgFormatTooWide, kCaptionVexaError, kIconStop);
        return false;
    }
    options_.highlight = IniInt(kKeyHighlight, 0) != 0;
    options_.showAll = IniInt(kKeyShowAll, 0) != 0;
    // A lookup reads the conversion store: each name is looked up once until an editor may have changed it.
    options_.hasConversion = [this](const std::string& name) {
        // Names without a conversion are remembered as well, so they are not searched for at each
        // repaint. Methods that open editors able to change conversions clear the map.
        auto found = conversionCache_.find(name);
        if (found == conversionCache_.end())
            found = conversionCache_.emplace(name, FindConversionFile(name, nullptr)).first;
        return found->second;
    };
    ShowDuplicateNameChoice();
    ShowDatabaseState();
    for (const auto& [id, on] : {std::pair{kCmdHighlightEu, options_.highlight},
                                 std::pair{kCmdNoHighlightEu, !options_.highlight},
                                 std::pair{kCmdShowAllCells, options_.showAll},
                                 std::pair{kCmdShowDepthCells, !options_.showAll}})
        findChild<QAction*>(ControlName(id))->setChecked(on);
    // A stored width outside the allowed range is brought back into it by SetGridZoom.
    SetGridZoom(IniInt(kKeyCellWidth, kDefaultCellWidth));
    // SetGridZoom leaves the grid alone when its width is already right, and then the scroll
    // ranges would not have been set for this stream.
    grid_->UpdateRanges();
    ShowScrollPositions();
    int x = IniInt("PCMx", -1);
    int y = IniInt("PCMy", -1);
    // -1 stands for a value that was never stored. Only when both are missing is the window
    // centred; a single -1 beside another number counts as a real position.
    if (x == -1 && y == -1) {
        CenterWindow(this, parentWidget());
    } else {
        int placedWidth = IniInt("PCMdx", -1);
        int placedHeight = IniInt("PCMdy", -1);
        // Without a usable stored size the current one stands in for the clamping, which needs a
        // size, and the window is then moved but not resized.
        const bool keepSize = placedWidth < 1 || placedHeight < 1;
        if (keepSize) {
            placedWidth = width();
            placedHeight = height();
        }
        ClampToMaximizedArea(x, y, placedWidth, placedHeight);
        move(x, y);
        if (!keepSize)
            resize(placedWidth, placedHeight);
    }
    grid_->setFocus(Qt::OtherFocusReason);
    changed_ = false;
    // The viewer comes back when it was open at the last close.
    if (Globals().databaseEnabled && !Globals().iniPath.empty() &&
        IniFile(Globals().iniPath).GetText(kSectionViewMdb, kKeyViewMdbEnabled, "0") == "1")
        ShowDatabaseViewer(true);
    return true;
}

DatabaseViewerWindow* PcmDisplayDialog::DatabaseViewer() const
{
    return viewer_.data();
}

void PcmDisplayDialog::ShowDatabaseViewer(bool show)
{
    if (!show) {
        if (viewer_)
            viewer_->close();  // stores its placement and state, then the menu follows through Hidden
        return;
    }
    // A viewer that is already there is left as it is, so a second request to show does not open
    // another one.
    if (viewer_)
        return;
    viewer_ = new DatabaseViewerWindow(ui_, this);
    // Connected before the viewer is shown, so that the menu follows however the viewer is closed,
    // by its own controls or from here.
    connect(viewer_, &DatabaseViewerWindow::Hidden, this, [this] { SetViewerMenuState(false); });
    viewer_->show();
    viewer_->Fill();
    SetViewerMenuState(true);
    if (!Globals().iniPath.empty())
        IniFile(Globals().iniPath).WriteText(kSectionViewMdb, kKeyViewMdbEnabled, "1");
}

void PcmDisplayDialog::EnableDatabase(int command)
{
    AppGlobals& globals = Globals();
    std::unique_ptr<IniFile> ini;
    if (!globals.iniPath.empty())
        ini = std::make_unique<IniFile>(globals.iniPath);
    // The busy window lives in an optional outside the callback, so that it lasts from one call of
    // the callback to the next. The callback closes the old one before it opens another, and the
    // reset after the call covers a run that ended with it still open.
    std::optional<BusyScope> busy;
    (void)EnableMeasurementDatabase(&ui_, globals, ini.get(), command == kCmdDbEnable ? 32 : 33, [this, &busy](bool open) {
        busy.reset();
        if (open)
            busy.emplace(this, 1, false);
    });
    busy.reset();
    ShowDatabaseState();
}

// Items 267 to 269 and the editor follow the database's state and the viewer's; switched off, the viewer
// closes.
void PcmDisplayDialog::ShowDatabaseState()
{
    const bool enabled = Globals().databaseEnabled;
    // The viewer is closed before the items are set, because its closing changes them through
    // Hidden. The last call below then sets them from the state that remains.
    if (!enabled)
        ShowDatabaseViewer(false);
    for (const auto& [id, on] : {std::pair{kCmdDbEnable, enabled}, std::pair{kCmdDbDisable, !enabled}})
        findChild<QAction*>(ControlName(id))->setChecked(on);
    findChild<QAction*>(ControlName(kCmdViewDatabase))->setEnabled(enabled);
    SetViewerMenuState(viewer_ != nullptr && viewer_->isVisible());
}

void PcmDisplayDialog::SetViewerMenuState(bool shown)
{
    // The item works as a switch, and its text names what the next click does.
    if (QAction* view = findChild<QAction*>(ControlName(kCmdViewDatabase)))
        view->setText(shown ? QStringLiteral("&Hide Measurement Database") : QStringLiteral("&View Measurement Database"));
    // While the viewer shows the database, the database is neither edited nor exchanged under it.
    for (int id : {kCmdUpdateFromDatabase, kCmdSaveToDatabase, kCmdDbEdit})
        if (QAction* command = findChild<QAction*>(ControlName(id)))
            command->setEnabled(!shown && Globals().databaseEnabled);
    // Choosing a database stays possible while the database is switched off; only an open viewer
    // blocks it.
    if (QAction* select = findChild<QAction*>(ControlName(kCmdDbSelect)))
        select->setEnabled(!shown);
}

// The zoom bar, the menu, the wheel and the stored width all come through here, so that the bar,
// the percentage and the grid agree on one clamped width.
void PcmDisplayDialog::SetGridZoom(int width)
{
    const int clamped = ClampCellWidth(width);
    if (zoomBar_->value() != clamped) {
        // Without the blocker setValue would emit valueChanged, which is connected to this method,
        // and call it a second time.
        const QSignalBlocker block(zoomBar_);
        zoomBar_->setValue(clamped);
    }
    zoomPercent_->setText(ToQt(ZoomPercentText(clamped)));
    if (grid_->CellWidth() != clamped)
        grid_->SetCellWidth(clamped);
    RepaintAll();
}

void PcmDisplayDialog::RepaintAll()
{
    grid_->viewport()->update();
    for (QWidget* strip : {wordLegend_, frameLegend_, labelRow_})
        strip->update();
}

// The buttons show the leftmost column and the top frame. GoToFromButton reads these texts back as
// the current position, so they have to stay plain numbers.
void PcmDisplayDialog::ShowScrollPositions()
{
    fwpButton_->setText(QString::number(grid_->horizontalScrollBar()->value()));
    frameButton_->setText(QString::number(grid_->verticalScrollBar()->value() + 1));
    RepaintAll();
}

// The menu items arrive here with their command number. Editors that report a change set changed_,
// which ClosePcmDisplay turns into the window's answer; commands that can alter conversions also
// clear conversionCache_ so that the highlighting is looked up afresh.
void PcmDisplayDialog::RunCommand(int command)
{
    switch (command) {
    case kCmdViewDatabase: ShowDatabaseViewer(!viewer_); break;
    case kCmdUpdateFromDatabase:
        if (UpdateMeasurementsFromDatabase(this, ui_) == 1) {
            changed_ = true;
            ThePcmStream().changed = true;
        }
        // Cleared whatever the answer was: it costs only new lookups, while an outdated entry
        // would highlight a name wrongly.
        conversionCache_.clear();
        RepaintAll();
        break;
    case kCmdSaveToDatabase: SaveStreamMeasurementsToDatabase(this, ui_); break;
    case kCmdGenerateReports: (void)ShowReportGeneration(this); break;
    case kCmdDbEdit:
        RunDatabaseEditor(this, ui_);
        conversionCache_.clear();
        RepaintAll();
        break;
    case kCmdDbSelect:
        // A newly chosen file is checked at once while the database is on.
        if (SelectMeasurementDatabase(this, ui_) == 1 && Globals().databaseEnabled)
            EnableDatabase(kCmdDbEnable);
        ShowDatabaseState();
        break;
    case kCmdDbEnable:
    case kCmdDbDisable: EnableDatabase(command); break;
    case kCmdZoom25:
    case kCmdZoom50:
    case kCmdZoom75:
    case kCmdZoom100:
    case kCmdZoomIn:
    // The current width goes along because the two 10% steps start from it.
    case kCmdZoomOut: SetGridZoom(ZoomCommandWidth(command, grid_->CellWidth())); break;
    case kCmdHighlightEu:
    case kCmdNoHighlightEu:
    case kCmdShowAllCells:
    case kCmdShowDepthCells: SetOption(command); break;
    case kCmdGoToFwpFn: {
        const PcmStream& stream = ThePcmStream();
        int fwp = 0;
        int frame = 0;
        // EnterInteger answers 0 on Cancel. Both numbers are asked for and checked before anything
        // scrolls, so stopping at either one leaves the view where it was.
        if (EnterInteger(this, 0, fwp, "Enter Frame Word Position") == 0)
            break;
        if (fwp < 0 || fwp > stream.wordsPerMinorFrame) {
            (void)DisplayErrorMessage(&ui_, kMsgNumberBetween, kCaptionIllegalValueEntered, kIconInformation, 0,
                                      stream.wordsPerMinorFrame);
            break;
        }
        if (EnterInteger(this, 0, frame, "Enter Frame Number") == 0)
            break;
        if (frame < 1 || frame > stream.minorFrameCount) {
            (void)DisplayErrorMessage(&ui_, kMsgNumberBetween, kCaptionIllegalValueEntered, kIconInformation, 1,
                                      stream.minorFrameCount);
            break;
        }
        GoToGridCell(fwp, frame);
        break;
    }
    case kCmdInsertFwps:
    case kCmdDeleteFwps:
    case kCmdMoveFwps:
        conversionCache_.clear();
        if (command == kCmdInsertFwps ? AddFwps() : command == kCmdDeleteFwps ? DeleteFwps() : MoveFwps()) {
            changed_ = true;
            // The number of words may have changed, so the scroll range has to follow before the
            // grid is painted again.
            grid_->UpdateRanges();
            RepaintAll();
        }
        break;
    case kCmdGenerateMeasurements: {
        conversionCache_.clear();
        // Declared outside the callback so that the busy window lasts between its calls; at the
        // latest it closes when this case ends.
        std::optional<BusyScope> busy;
        const auto showBusy = [this, &busy](bool open) {
            if (open)
                busy.emplace(this, 1, false);
            else
                busy.reset();
        };
        if (GenerateDataWordDefinitions(&ui_, EditGeneratedDefaultsInDialog(this), showBusy) != 0)
            changed_ = true;
        RepaintAll();
        break;
    }
    case kCmdNoSharedNames:
    case kCmdAllowSharedNames:
        SetCheckForDupMeasurements(command == kCmdNoSharedNames, true);
        // The marks are set by reading the choice back, not from the command, so they show what
        // was really kept.
        ShowDuplicateNameChoice();
        break;
    case kCmdMeasurementComment:
        if (EditMeasurementComment(this, ui_))
            changed_ = true;
        break;
    case kCmdPcmDataConversion:
        conversionCache_.clear();
        if (SelectDataConversionToEdit(this, ui_) == 1)
            changed_ = true;
        RepaintAll();
        break;
    case kCmdFilterOverwriteList:
        if (ShowMeasurementFilterList(this, ui_) != 0)
            changed_ = true;
        break;
    case kCmdTaggedDataDefinitions:
        if (EditTaggedDataDialog(this, ui_) != 0)
            changed_ = true;
        break;
    case kCmdDefinitionOptions: (void)ShowMeasurementDefinitionOptions(this, ui_, true); break;
    case kCmdGoToMeasurementName: FindMeasurementName(); break;
    case kCmdGoToSubframeName: FindSubframeName(); break;
    case kCloseButtonId: ClosePcmDisplay(); break;
    case kHelpButtonId: ShowHelpTopic(&ui_, kHelpContextDisplay); break;
    case kCmdAboutProgram: ShowAboutBox(this); break;
    default: break;
    }
}

// The marks show the user's stored choice: shared names found when the document was opened turn the
// check off for that document only, and the choice stays.
void PcmDisplayDialog::ShowDuplicateNameChoice()
{
    // Without an ini file the check now in force is all there is to show. With one, a choice never
    // stored counts as 1, that is, the check is on.
    const bool check = Globals().iniPath.empty()
                           ? CheckForDupMeasurements()
                           : GetProfileInt(kSectionVexa, kKeyCheckForDupMeasurements, 1, Globals().iniPath) != 0;
    findChild<QAction*>(ControlName(kCmdNoSharedNames))->setChecked(check);
    findChild<QAction*>(ControlName(kCmdAllowSharedNames))->setChecked(!check);
}

void PcmDisplayDialog::SetOption(int command)
{
    // The four commands come down to which option is meant and its new value. kCmdShowDepthCells
    // gives on = false and highlight = false, so showAll is switched off and "0" is stored under
    // kKeyShowAll.
    const bool on = command == kCmdHighlightEu || command == kCmdShowAllCells;
    const bool highlight = command == kCmdHighlightEu || command == kCmdNoHighlightEu;
    (highlight ? options_.highlight : options_.showAll) = on;
    (void)WriteProfileText(kSectionVexa, highlight ? kKeyHighlight : kKeyShowAll, on ? "1" : "0", Globals().iniPath);
    const int yes = highlight ? kCmdHighlightEu : kCmdShowAllCells;
    const int no = highlight ? kCmdNoHighlightEu : kCmdShowDepthCells;
    findChild<QAction*>(ControlName(yes))->setChecked(on);
    findChild<QAction*>(ControlName(no))->setChecked(!on);
    RepaintAll();
}

// Asks for a number of |low|..|high| starting from |value|; false after Cancel or a number out of range
// (message 160 with the bounds).
bool PcmDisplayDialog::AskNumber(const char* prompt, int& value, int low, int high)
{
    // The typed number lands in |value| even when it is then refused, so a caller must not use it
    // after false.
    if (EnterInteger(this, 0, value, prompt) == 0)
        return false;
    if (value >= low && value <= high)
        return true;
    (void)DisplayErrorMessage(&ui_, kMsgNumberBetween, kCaptionIllegalValueEntered, kIconInformation, low, high);
    return false;
}

bool PcmDisplayDialog::AddFwps()
{
    const int words = ThePcmStream().wordsPerMinorFrame;
    // 0 is allowed here, which puts the new words straight after word 0. With 100 words the range
    // is 0 to 99.
    int after = 1;
    if (!AskNumber("Add New FWPs After FWP:", after, 0, words - 1))
        return false;
    int count = 1;
    if (EnterInteger(this, 0, count, "How many FWP's to be added?") == 0)
        return false;
    if (count < 1) {
        (void)DisplayErrorMessage(&ui_, kMsgNumberAbove, kCaptionIllegalValueEntered, kIconInformation, 0);
        return false;
    }
    // The order matters and each step runs only if the one before it succeeded: first the test,
    // which comes before any change, then the longer minor frame, then the blank words. Adding 5
    // words to 100 sets the frame to 105 before the words are placed in it.
    return CanInsertBlankFwps(&ui_, after, count) && ApplyWordsPerMinorFrame(&ui_, words + count, true) &&
           InsertBlankFwps(&ui_, after, count);
}

bool PcmDisplayDialog::DeleteFwps()
{
    PcmStream& stream = ThePcmStream();
    int first = 1;
    // Word 0 cannot be chosen, as the range starts at 1.
    if (!AskNumber("Delete FWPs Starting at:", first, 1, stream.wordsPerMinorFrame - 1))
        return false;
    int last = first;
    // The first word is offered as the last one and is also the lower bound, so the block holds at
    // least one word. Starting at 5 in a frame of 100 words, 5 to 99 are accepted.
    if (!AskNumber("Last FWP to delete:", last, first, stream.wordsPerMinorFrame - 1))
        return false;
    // The qualifier is needed: inside the class the plain name finds this member, which takes no
    // arguments, instead of the function that edits the stream.
    return vexa::DeleteFwps(&ui_, first, last);
}

bool PcmDisplayDialog::MoveFwps()
{
    const int words = ThePcmStream().wordsPerMinorFrame;
    int first = 1;
    if (!AskNumber("Starting FWP To Move:", first, 1, words - 1))
        return false;
    int last = first;
    if (!AskNumber("Ending FWP To Move:", last, first, words - 1))
        return false;
    int after = 1;
    // Asked without bounds, because whether the place is allowed depends on the block as well;
    // CanMoveFwps judges all three numbers together.
    if (EnterInteger(this, 0, after, "Insert After FWP:") == 0)
        return false;
    if (!CanMoveFwps(first, last, after)) {
        (void)DisplayErrorMessage(&ui_, kMsgMoveOutsideBlock, kCaptionIllegalValueEntered, kIconInformation,
                                  words - 1);
        return false;
    }
    return MoveFwpBlock(&ui_, first, last, after);
}

// The target is clamped first, so callers may pass numbers as typed. The positions are shown
// explicitly because bars that already stand at the target send no signal.
void PcmDisplayDialog::GoToGridCell(int fwp, int frame)
{
    const GridCellPos target = ClampScrollTarget(fwp, frame);
    grid_->ScrollGridTo(target.column, target.frame);
    ShowScrollPositions();
}

void PcmDisplayDialog::GoToFromButton(int id)
{
    QPushButton* button = id == kGoToFwpButtonId ? fwpButton_ : frameButton_;
    button->setFocus(Qt::OtherFocusReason);
    std::string text = FromQt(button->text());
    const char* prompt = id == kGoToFwpButtonId ? "Enter FWP (or \"fwp fn\")" : "Enter FN (or \"fwp fn\")";
    if (EnterString(this, -id, text, 20, prompt) == 0)
        return;
    // The position on show fills in what was not typed. On the FWP button "12 3" goes to word 12,
    // frame 3, while "7" on the FN button goes to frame 7 and keeps the column. Text with neither
    // one nor two numbers does nothing.
    int fwp = fwpButton_->text().toInt();
    int frame = frameButton_->text().toInt();
    int first = 0;
    int second = 0;
    const int count = ParseGoToText(text, first, second);
    if (count == 2) {
        fwp = first;
        frame = second;
    } else if (count == 1) {
        (id == kGoToFwpButtonId ? fwp : frame) = first;
    } else {
        return;
    }
    GoToGridCell(fwp, frame);
}

void PcmDisplayDialog::FindMeasurementName()
{
    std::string name;
    if (EnterString(this, 0, name, kMaxNameLength, "Find Measurement Name:") == 0)
        return;
    // Spaces at both ends are cut off: in "  ALT  " the first letter is at 2 and the last at 4, so
    // 3 characters are kept. A name of spaces only becomes empty, is not searched for and gets the
    // same message as an unknown one.
    const size_t first = name.find_first_not_of(' ');
    name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(' ') - first + 1);
    int fwp = 0;
    int frame = 0;
    if (!name.empty() && FindNextLocation(name.c_str(), nullptr, &fwp, &frame, 0) != nullptr)
        GoToGridCell(fwp, frame);
    else
        (void)DisplayErrorMessage(&ui_, kMsgNameNotFound, kCaptionVexaError, kIconInformation, "Measurement");
}

void PcmDisplayDialog::FindSubframeName()
{
    std::string name;
    if (EnterString(this, 0, name, kMaxNameLength, "Enter Subframe Name") == 0)
        return;
    const int fwp = FindSubframeNameColumn(name);
    // An answer below 1 means not found. A subframe is shown from its first frame.
    if (fwp >= 1)
        GoToGridCell(fwp, 1);
    else
        (void)DisplayErrorMessage(&ui_, kMsgNameNotFound, kCaptionVexaError, kIconInformation, "Subframe");
}

void PcmDisplayDialog::OpenGridCell(int fwp, int frame)
{
    // The editors opened from here can add or remove conversions, so the remembered answers are
    // dropped.
    conversionCache_.clear();
    if (ThePcmStream().GetFwpType(fwp) == kFwpSyncPattern) {
        (void)DisplayErrorMessage(&ui_, kMsgSyncPatternCell, kCaptionVexaError, kIconInformation);
        return;
    }
    // An ID counter word is passed on as row 1 whichever frame was clicked, so its cells all lead
    // to the same definition.
    const int row = ThePcmStream().GetFwpType(fwp) == kFwpIdCounterWord ? 1 : frame;
    // The hook is tested first because calling an empty std::function throws. The cell is
    // repainted in either case.
    if (hooks_.openCell && hooks_.openCell(this, fwp, row))
        changed_ = true;
    RepaintAll();
}

// Works like OpenGridCell with a name to place. Sync pattern words need no test of their own here,
// since DropTarget has refused them before the drop is passed on.
void PcmDisplayDialog::DropOnCell(int fwp, int frame, const std::string& name)
{
    conversionCache_.clear();
    const int row = ThePcmStream().GetFwpType(fwp) == kFwpIdCounterWord ? 1 : frame;
    if (hooks_.dropOnCell && hooks_.dropOnCell(this, fwp, row, name))
        changed_ = true;
    RepaintAll();
}

void PcmDisplayDialog::OpenLabelCell(int fwp)
{
    conversionCache_.clear();
    // Before 106-11 the label of a subframe the user defined opens its definition; every other label
    // goes to the caller's editors.
    if (ThePcmStream().GetFwpType(fwp) == kFwpSubframeColumn && !HasFrameTriples(Globals().documentEdition)) {
        // A missing or hidden definition opens nothing and does not go on to the hook, which
        // belongs to the outer test.
        const SubframeDefinition* subframe = GetSubframeEntry(fwp);
        if (subframe != nullptr && subframe->hidden == 0 &&
            EditSubframeDefinition(this, ui_, fwp, 1, [this](QWidget* dialog, int counterFwp) {
                // Lets the subframe dialog open the ID counter dialog over itself without knowing
                // this window; only an answer of 1 counts as a change.
                return ShowIdCounterDialog(dialog, ui_, counterFwp, false) == 1;
            }) != 0)
            changed_ = true;
    } else if (hooks_.openLabel && hooks_.openLabel(this, fwp)) {
        changed_ = true;
    }
    // A label's editor may have changed the layout of the stream, so the scroll ranges are taken
    // from it again.
    grid_->UpdateRanges();
    RepaintAll();
}

// There is no way to cancel here: edits went into the stream as they were made, and closing only
// stores the placement, marks the stream and reports.
void PcmDisplayDialog::ClosePcmDisplay()
{
    WriteIniInt(kKeyCellWidth, grid_->CellWidth());
    WriteIniInt("PCMx", x());
    WriteIniInt("PCMy", y());
    WriteIniInt("PCMdx", width());
    WriteIniInt("PCMdy", height());
    if (changed_) {
        PcmStream& stream = ThePcmStream();
        stream.changed = true;
        (void)stream.UpdateBitsPerMinorFrame();
    }
    // Ends exec(), whose answer ShowPcmDisplay hands to its caller.
    done(changed_ ? 1 : 0);
}

// Escape and the title bar's close button reach a dialog as reject(). Sending them through
// ClosePcmDisplay keeps the placement and the report of changes, which the plain reject would
// lose.
void PcmDisplayDialog::reject() { ClosePcmDisplay(); }

void PcmDisplayDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Minimising this window takes the main window along, so the main window is not left standing
    // alone behind a modal dialog.
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        MinimizeMainWindow();
}

int ShowPcmDisplay(QWidget* owner, UserInteraction& ui, const PcmDisplayHooks& hooks)
{
    PcmDisplayDialog dialog(ui, hooks, owner);
    // The 0 for a stream that cannot be shown is the same answer as for a window closed without
    // changes; the user has already had the message.
    if (!dialog.InitDialog())
        return 0;
    // How new measurements are placed is decided for as long as the window is open.
    DecideWdfrCreation(&dialog, ui);
    return dialog.exec();
}

}  // namespace vexa
