// src/toolkit/ui/window_helpers.cpp: window placement, the discard-changes question, control texts by id.
#include "toolkit/ui/window_helpers.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include <QAbstractButton>
#include <QAction>
#include <QCursor>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QWindow>

#include "platform/text_format.h"
#include "toolkit/ui/qt_user_interaction.h"

namespace vexa {

namespace {

constexpr int kScreenMargin = 10;

QRect WorkArea(const QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

int KeepInside(int start, int length, int areaStart, int areaEnd)
{
    if (start < areaStart)
        return areaStart + kScreenMargin;
    if (start + length > areaEnd)
        return areaEnd - kScreenMargin - length;
    return start;
}

std::string Cut(std::string text, int maximum)
{
    if (maximum > 0 && text.size() > static_cast<size_t>(maximum))
        text.resize(static_cast<size_t>(maximum));
    return text;
}

}  // namespace

QString ControlName(int id)
{
    return QStringLiteral("id%1").arg(id);
}

QAction* AddMenuCommand(QMenu* menu, const char* text, int id, QObject* context, std::function<void()> run)
{
    QAction* action = menu->addAction(QString::fromLatin1(text));
    action->setObjectName(ControlName(id));
    QObject::connect(action, &QAction::triggered, context, [run = std::move(run)] { run(); });
    return action;
}

QWidget* ControlById(const QWidget* dialog, int id)
{
    return dialog ? dialog->findChild<QWidget*>(ControlName(id)) : nullptr;
}

Answer ConfirmDiscardChanges(UserInteraction* ui, bool changed)
{
    if (!changed)
        return Answer::Yes;
    if (ui)
        ui->Beep();
    return ShowMessage(ui, "Cancel Dialog",
                       "Items have changed. If you close this window, all changes will be lost!\n\n"
                       "Save changes before closing?",
                       kButtonsYesNoCancel | kIconQuestion);
}

Answer ConfirmDiscardChanges(QDialog* dialog, UserInteraction* ui, int saveCommandId, bool changed)
{
    const Answer answer = ConfirmDiscardChanges(ui, changed);
    if (saveCommandId == 0 || dialog == nullptr)
        return answer;
    if (answer == Answer::No || !changed) {
        dialog->done(0);
    } else if (answer == Answer::Yes) {
        QPointer<QDialog> target(dialog);
        QMetaObject::invokeMethod(dialog, [target, saveCommandId] {
            if (!target)
                return;
            if (auto* button = qobject_cast<QAbstractButton*>(ControlById(target, saveCommandId)))
                button->click();
            else
                target->accept();
        }, Qt::QueuedConnection);
    }
    return answer;
}

namespace {
std::function<void(QWidget*)>& AboutBoxHandler()
{
    static std::function<void(QWidget*)> handler;
    return handler;
}
}  // namespace

void ShowAboutBox(QWidget* owner)
{
    if (AboutBoxHandler())
        AboutBoxHandler()(owner);
}

void SetAboutBoxHandler(std::function<void(QWidget*)> handler) { AboutBoxHandler() = std::move(handler); }

void ShowHelpTopic(UserInteraction* ui, int topic)
{
    const std::string text = topic > 0 ? FormatText("No help viewer is available.\n\nHelp topic: %d", topic)
                                       : std::string("No help viewer is available.\n\nHelp topic: Index");
    (void)ShowMessage(ui, "Vexa-9 Help", text, kButtonsOk | kIconInformation);
}

namespace {

constexpr const char* kCentreRequestName = "vexaCentreRequest";

// Where a window is to be centred: over a widget (a window's frame, or a control's place on the screen),
// at a point of the screen (the cursor when it was asked), or, with neither, in the middle of the work
// area. Left on the window until it has opened: the rule centres it there as it shows, and again each
// time the program resizes it before the user works in it (a message box wraps its text as it shows, a
// list widens to its columns once laid out), so that it is placed at the size it is seen at.
class CentreRequest : public QObject {
public:
    CentreRequest(QWidget* window, const QWidget* over, std::optional<QPoint> point)
        : QObject(window), over_(const_cast<QWidget*>(over)), point_(point)
    {
        setObjectName(QString::fromLatin1(kCentreRequestName));
    }
    [[nodiscard]] const QWidget* Over() const { return over_.data(); }
    [[nodiscard]] const std::optional<QPoint>& Point() const { return point_; }
    bool shown = false;  // the window has shown: resizes by the program place it again
    std::optional<std::pair<QPoint, QPoint>> last;  // the frame's top-left placed last, and the move() for it

private:
    QPointer<QWidget> over_;
    std::optional<QPoint> point_;
};

CentreRequest* FindCentreRequest(const QWidget* window)
{
    QObject* found = window->findChild<QObject*>(QString::fromLatin1(kCentreRequestName), Qt::FindDirectChildrenOnly);
    return dynamic_cast<CentreRequest*>(found);
}

// The request of |window|, made (or made anew) with |over| and |point|.
CentreRequest* SetCentreRequest(QWidget* window, const QWidget* over, std::optional<QPoint> point)
{
    delete FindCentreRequest(window);
    return new CentreRequest(window, over, point);
}

// Leaves the request on a window that has not opened yet (a shown one that still has its request takes
// the new one): a window still opening is placed at its final size.
void RequestCentre(QWidget* window, const QWidget* over, std::optional<QPoint> point)
{
    if (window->isVisible() && FindCentreRequest(window) == nullptr)
        return;
    SetCentreRequest(window, over, point)->shown = window->isVisible();
}

// The frame of the top-level |window| as the window system has placed it. QWidget keeps its own copy of the
// frame's margins, brought up to date only when the window moves: a window manager that frames a window
// after its last move leaves that copy without the frame.
QRect FrameOf(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    return handle != nullptr ? handle->frameGeometry() : window->frameGeometry();
}

// The frame around |window|'s client area: its own once it has been framed, else that of its nearest framed
// owner (the same window system frames them alike), else none.
QMargins FrameMargins(const QWidget* window)
{
    // A window the window system has not made yet has no frame.
    const auto marginsOf = [](const QWidget* widget) {
        const QWindow* handle = widget->windowHandle();
        return handle != nullptr ? handle->frameMargins() : QMargins();
    };
    QMargins margins = marginsOf(window);
    for (const QWidget* owner = window->parentWidget(); margins.isNull() && owner != nullptr;
         owner = owner->window()->parentWidget())
        margins = marginsOf(owner->window());
    return margins;
}

bool IsPlacedWindow(const QWidget* widget)
{
    if (!widget->isWindow() || (widget->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return false;
    switch (widget->windowType()) {
    case Qt::Popup: case Qt::ToolTip: case Qt::Desktop: case Qt::SubWindow: case Qt::ForeignWindow:
        return false;
    default:
        return true;
    }
}

// What a window centred over |over| goes over: |over| once it is shown. One not shown yet has no place on
// the screen (a window whose dialog asks a question before it opens): its owner stands for it, and that
// one's owner in turn; none when no owner is shown.
const QWidget* ShownPlaceOf(const QWidget* over)
{
    while (over != nullptr && !over->isVisible())
        over = over->isWindow() ? (over->parentWidget() ? over->parentWidget()->window() : nullptr) : over->window();
    return over;
}

// The point of the screen over which a window centred over |over| goes: the centre of a window's frame,
// or of a control's place on the screen (a tab page, a panel: not its place in its parent).
QPoint CentreOf(const QWidget* over)
{
    if (over->isWindow())
        return FrameOf(over).center();
    return QRect(over->mapToGlobal(QPoint(0, 0)), over->size()).center();
}

// Where the frame of |window|, framed as it will be, goes for the centre of its frame to be at |centre|
// (in the middle of the work area without one), kept 10 pixels inside the work area.
QPoint FrameTopLeftFor(const QWidget* window, std::optional<QPoint> centre)
{
    const QRect area = WorkArea(window);
    const QSize size = window->size().grownBy(FrameMargins(window));
    const QPoint middle = centre ? *centre : area.center();
    return {KeepInside(middle.x() - size.width() / 2, size.width(), area.left(), area.left() + area.width()),
            KeepInside(middle.y() - size.height() / 2, size.height(), area.top(), area.top() + area.height())};
}

// Moves |window| so that its frame's top-left corner is at |frameTopLeft|; answers the point given to
// move().
QPoint MoveFrameTo(QWidget* window, QPoint frameTopLeft)
{
    const QMargins frame = FrameMargins(window);
    // move() places the frame only once the window system has framed the window; before that it
    // places the client area, which the frame then surrounds.
    const QPoint framed = window->geometry().topLeft() - window->pos();
    const QPoint moveTo = frameTopLeft + QPoint(frame.left(), frame.top()) - framed;
    window->move(moveTo);
    return moveTo;
}

void MoveFrameCentreTo(QWidget* window, std::optional<QPoint> centre)
{
    (void)MoveFrameTo(window, FrameTopLeftFor(window, centre));
}

// Places |window| as |request| asks, with the size the window has now. Placed once already, it moves
// by as much as its frame's place changes, with the same meaning of move() as then (the window system
// may have framed it since).
void PlaceAsRequested(QWidget* window, CentreRequest& request)
{
    std::optional<QPoint> centre;
    const QWidget* over = ShownPlaceOf(request.Over());
    if (over == nullptr && window->parentWidget())
        over = ShownPlaceOf(window->parentWidget()->window());
    if (request.Point())
        centre = request.Point();
    else if (over != nullptr)
        centre = CentreOf(over);
    const QPoint frameTopLeft = FrameTopLeftFor(window, centre);
    QPoint moveTo;
    if (request.last) {
        moveTo = request.last->second + (frameTopLeft - request.last->first);
        window->move(moveTo);
    } else {
        moveTo = MoveFrameTo(window, frameTopLeft);
    }
    request.last = std::make_pair(frameTopLeft, moveTo);
}

// A dialog as wide as its whole title needs in the title bar, where its screen has the room: one laid out
// narrower than its title (a short form under a long caption) would show the title cut. A message box
// sizes itself for its title; a window that cannot grow keeps its width.
void WidenForTitle(QWidget* window)
{
    if (qobject_cast<QDialog*>(window) == nullptr || qobject_cast<QMessageBox*>(window) != nullptr)
        return;
    const int wanted = std::min(TitleBarWidth(window, window->windowTitle()), WorkArea(window).width() - 40);
    if (window->width() < wanted && window->maximumWidth() >= wanted)
        window->resize(wanted, window->height());
}

// The rule on the application: each top-level window is placed as it shows. A dialog no one placed
// is centred over its owner here, as Qt would centre it: Qt's own centring comes after this filter
// (a move here cancels it) and puts the client area where the frame should go, so that under a
// window manager the title bar lands above the centre. A window that the program resizes while it
// opens is placed again at its new size; one that grows later is kept on the screen. A dialog is made
// wide enough for its title as it shows and as the program resizes it.
class PlacementRule : public QObject {
public:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            if (!event->spontaneous() && target->isWidgetType())
                Shown(static_cast<QWidget*>(target));
            break;
        case QEvent::Resize:
            if (!event->spontaneous() && target->isWidgetType() && !placing_)
                Resized(static_cast<QWidget*>(target));
            break;
        case QEvent::Hide:
            if (target->isWidgetType() && static_cast<QWidget*>(target)->isWindow())
                delete FindCentreRequest(static_cast<QWidget*>(target));
            break;
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::Wheel:
            // The user works in the window: from now on it stays where it is.
            if (target->isWidgetType())
                if (CentreRequest* request = FindCentreRequest(static_cast<QWidget*>(target)->window());
                    request && request->shown)
                    delete request;
            break;
        default:
            break;
        }
        return false;
    }

private:
    void Shown(QWidget* window)
    {
        if (!IsPlacedWindow(window))
            return;
        CentreRequest* request = FindCentreRequest(window);
        if (request == nullptr && qobject_cast<QDialog*>(window) != nullptr && !window->testAttribute(Qt::WA_Moved))
            request = SetCentreRequest(window, nullptr, std::nullopt);
        Place(window, request);
        if (request)
            request->shown = true;
    }
    void Resized(QWidget* window)
    {
        if (!window->isWindow() || !window->isVisible() || !IsPlacedWindow(window))
            return;
        CentreRequest* request = FindCentreRequest(window);
        Place(window, request && request->shown ? request : nullptr);
    }
    void Place(QWidget* window, CentreRequest* request)
    {
        const QScopedValueRollback<bool> placing(placing_, true);
        WidenForTitle(window);
        if (request)
            PlaceAsRequested(window, *request);
        KeepWindowOnScreen(window);
    }
    bool placing_ = false;
};

PlacementRule*& ThePlacementRule()
{
    static PlacementRule* rule = nullptr;
    return rule;
}

}  // namespace

void CenterWindow(QWidget* window, const QWidget* over)
{
    if (window == nullptr)
        return;
    if (over == nullptr && window->parentWidget())
        over = window->parentWidget()->window();
    RequestCentre(window, over, std::nullopt);
    // A window not shown yet is placed by the rule as it shows: a move now would make the window system
    // take the position for the frame's, and the rule's own move then for the frame's too.
    if (!window->isVisible() && ThePlacementRule() != nullptr)
        return;
    over = ShownPlaceOf(over);
    MoveFrameCentreTo(window, over ? std::optional<QPoint>(CentreOf(over)) : std::nullopt);
}

int TitleBarWidth(const QWidget* window, const QString& title)
{
    QFont captionFont = window->font();
    captionFont.setBold(true);
    const QFontMetrics metrics(captionFont);
    // The icon on the left and three buttons on the right, each about a caption line square, and the bar's
    // paddings around the title and between the buttons, about two more (a window manager of a smaller
    // caption font still wants them: a short title is cut first).
    const int button = std::max(metrics.height() + 4, window->style()->pixelMetric(QStyle::PM_TitleBarHeight));
    return metrics.horizontalAdvance(title) + 6 * button;
}

void CenterWindowAtCursor(QWidget* window)
{
    if (window == nullptr)
        return;
    const QPoint cursor = QCursor::pos();
    RequestCentre(window, nullptr, cursor);
    if (!window->isVisible() && ThePlacementRule() != nullptr)
        return;
    MoveFrameCentreTo(window, cursor);
}

void CenterWindowOnScreen(QWidget* window)
{
    if (window == nullptr)
        return;
    const QPoint middle = WorkArea(window).center();
    RequestCentre(window, nullptr, middle);
    if (!window->isVisible() && ThePlacementRule() != nullptr)
        return;
    MoveFrameCentreTo(window, middle);
}

void PlaceBelowOwner(QWidget* window)
{
    const QWidget* owner = window && window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (owner == nullptr)
        return;
    const QRect frame = FrameOf(owner);
    window->move(frame.left() + (frame.width() - window->width()) / 2 - 4, frame.top() + frame.height());
}

void KeepWindowsInWorkArea(QWidget* window, const QWidget* first, const QWidget* second)
{
    if (window == nullptr || first == nullptr)
        return;
    const QRect area = WorkArea(window);
    QPoint position = window->pos();
    for (const QWidget* related : {first, second}) {
        if (related == nullptr)
            continue;
        const QRect frame = FrameOf(related);
        if (frame.top() + frame.height() > area.top() + area.height())
            position.ry() -= frame.top() + frame.height() - (area.top() + area.height()) + kScreenMargin;
        if (frame.left() < area.left())
            position.rx() += std::abs(frame.left()) + area.left() + kScreenMargin;
    }
    window->move(position);
}

QRect KeepRectInArea(const QRect& rect, const QRect& area)
{
    const int width = std::min(rect.width(), area.width());
    const int height = std::min(rect.height(), area.height());
    // Pulled back from the right and bottom first, then from the left and top: a window larger than
    // the area keeps its top-left corner on it.
    const int x = std::max(std::min(rect.x(), area.left() + area.width() - width), area.left());
    const int y = std::max(std::min(rect.y(), area.top() + area.height() - height), area.top());
    return {x, y, width, height};
}

QRect FitFrameInArea(const QRect& frame, const QSize& minimum, const QRect& area)
{
    const int width = std::max(std::min(frame.width(), area.width()), std::min(minimum.width(), frame.width()));
    const int height = std::max(std::min(frame.height(), area.height()), std::min(minimum.height(), frame.height()));
    // Pulled back from the right and bottom first, then from the left and top: a window that cannot
    // shrink to the area keeps its top-left corner (title bar, menus) on it.
    const int x = std::max(std::min(frame.x(), area.left() + area.width() - width), area.left());
    const int y = std::max(std::min(frame.y(), area.top() + area.height() - height), area.top());
    return {x, y, width, height};
}

void KeepWindowOnScreen(QWidget* window)
{
    if (window == nullptr || !window->isWindow())
        return;
    const QMargins frame = FrameMargins(window);
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QRect outer = window->geometry().marginsAdded(frame);
    const QRect kept = FitFrameInArea(outer, window->minimumSize() + frameSize, WorkAreaFor(outer));
    if (kept == outer)
        return;
    window->setGeometry(kept.marginsRemoved(frame));
}

void InstallWindowPlacementRule()
{
    if (ThePlacementRule() != nullptr || QCoreApplication::instance() == nullptr)
        return;
    ThePlacementRule() = new PlacementRule;
    QCoreApplication::instance()->installEventFilter(ThePlacementRule());
}

void RemoveWindowPlacementRule()
{
    delete ThePlacementRule();  // an event filter removes itself as it goes
    ThePlacementRule() = nullptr;
}

QRect WorkAreaFor(const QRect& rect)
{
    const QScreen* screen = QGuiApplication::screenAt(rect.center());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void ClampToMaximizedArea(int& x, int& y, int& width, int& height)
{
    const QRect kept = KeepRectInArea(QRect(x, y, width, height), WorkAreaFor(QRect(x, y, width, height)));
    x = kept.x();
    y = kept.y();
    width = kept.width();
    height = kept.height();
}

void ClampRectToMaximizedArea(int* rect)
{
    if (rect != nullptr)
        ClampToMaximizedArea(rect[0], rect[1], rect[2], rect[3]);
}

int GetControlText(const QWidget* dialog, int id, std::string* text)
{
    const std::string value = ControlText(dialog, id);
    if (text)
        *text = value;
    return static_cast<int>(value.size());
}

std::string MenuItemText(const QWidget* window, int id)
{
    const QAction* action = window ? window->findChild<QAction*>(ControlName(id)) : nullptr;
    std::string text = action ? FromQt(action->text()) : std::string();
    if (text.size() > 99)
        text.resize(99);
    return text;
}

namespace {

// A document's raw text with its block, line and frame breaks as LF (what toPlainText does, less its
// turning U+00A0 into a blank).
QString RawTextWithLineBreaks(const QTextDocument* document)
{
    QString text = document->toRawText();
    for (QChar& c : text) {
        switch (c.unicode()) {
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
        case 0xFDD0:  // the start and end of a frame
        case 0xFDD1:
            c = QLatin1Char('\n');
            break;
        default:
            break;
        }
    }
    return text;
}

}  // namespace

QString MultiLineText(const QPlainTextEdit* edit)
{
    return edit ? RawTextWithLineBreaks(edit->document()) : QString();
}

QString MultiLineText(const QTextEdit* edit)
{
    return edit ? RawTextWithLineBreaks(edit->document()) : QString();
}

std::string ControlText(const QWidget* dialog, int id)
{
    return WindowText(ControlById(dialog, id));
}

std::string WindowText(const QWidget* control)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return FromQt(edit->text());
    if (auto* text = qobject_cast<const QPlainTextEdit*>(control))
        return FromQt(MultiLineText(text));
    if (auto* rich = qobject_cast<const QTextEdit*>(control))
        return FromQt(MultiLineText(rich));
    if (auto* combo = qobject_cast<const QComboBox*>(control))
        return FromQt(combo->currentText());
    if (auto* label = qobject_cast<const QLabel*>(control))
        return FromQt(label->text());
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return FromQt(button->text());
    return control ? FromQt(control->windowTitle()) : std::string();
}

bool SetControlText(QWidget* dialog, int id, std::string_view text)
{
    QWidget* control = ControlById(dialog, id);
    const QString value = ToQt(text);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(value);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        plain->setPlainText(value);
    else if (auto* rich = qobject_cast<QTextEdit*>(control))
        rich->setPlainText(value);
    else if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->isEditable())
        combo->setEditText(value);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(value);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(value);
    else
        return false;
    return true;
}

int GetComboText(const QWidget* dialog, int id, int fromList, std::string& text, int maximum)
{
    text.clear();
    auto* combo = qobject_cast<const QComboBox*>(ControlById(dialog, id));
    if (combo == nullptr)
        return -1;
    if (fromList >= 0 && combo->currentIndex() < 0)
        return -1;
    text = Cut(FromQt(fromList >= 0 ? combo->itemText(combo->currentIndex()) : combo->currentText()), maximum);
    return static_cast<int>(text.size());
}

int GetComboTextBuf(const QWidget* dialog, int id, int fromList, char* buffer, int bufferSize)
{
    std::string text;
    const int length = GetComboText(dialog, id, fromList, text, 0);
    if (buffer != nullptr && bufferSize > 0) {
        const size_t kept = std::min(text.size(), static_cast<size_t>(bufferSize - 1));
        text.copy(buffer, kept);
        buffer[kept] = '\0';
    }
    return length;
}

int GetListText(const QWidget* dialog, int id, int index, std::string& text, int maximum)
{
    text.clear();
    auto* list = qobject_cast<const QListWidget*>(ControlById(dialog, id));
    if (list == nullptr)
        return -1;
    const int row = index < 0 ? list->currentRow() : index;
    if (row < 0 || row >= list->count() || (index < 0 && list->selectedItems().isEmpty()))
        return -1;
    const std::string whole = FromQt(list->item(row)->text());
    text = Cut(whole, maximum);
    return static_cast<int>(whole.size());
}

int ComboAddStrings(QWidget* dialog, int id, const std::vector<std::string>& texts)
{
    auto* combo = qobject_cast<QComboBox*>(ControlById(dialog, id));
    if (combo == nullptr)
        return 0;
    for (const std::string& text : texts) {
        if (text.empty())
            break;
        combo->addItem(ToQt(text));
    }
    return combo->count();
}

int ComboAddStringArray(QWidget* dialog, int id, const std::vector<std::string>& texts)
{
    auto* combo = qobject_cast<QComboBox*>(ControlById(dialog, id));
    if (combo == nullptr)
        return 0;
    for (const std::string& text : texts)
        combo->addItem(ToQt(text));
    return combo->count();
}

int ListBoxAddStrings(QWidget* dialog, int id, const std::vector<std::string>& texts)
{
    auto* list = qobject_cast<QListWidget*>(ControlById(dialog, id));
    if (list == nullptr)
        return 0;
    for (const std::string& text : texts) {
        if (text.empty())
            break;
        list->addItem(ToQt(text));
    }
    return list->count();
}

int ComboSelectString(QWidget* dialog, int id, std::string_view text)
{
    auto* combo = qobject_cast<QComboBox*>(ControlById(dialog, id));
    if (combo == nullptr)
        return -1;
    const int index = combo->findText(ToQt(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        combo->setCurrentIndex(index);
    return index;
}

void LimitEditText(QWidget* dialog, int id, int maximum)
{
    if (auto* edit = qobject_cast<QLineEdit*>(ControlById(dialog, id)); edit && maximum > 0)
        edit->setMaxLength(maximum);
}

void LimitEditTexts(QWidget* dialog, const std::vector<std::pair<int, int>>& limits)
{
    for (const auto& [id, maximum] : limits) {
        if (id == 0 || maximum <= 0)
            break;
        LimitEditText(dialog, id, maximum);
    }
}

void EnableOwnerButtons(QWidget* window, bool enable)
{
    const QWidget* owner = window && window->parentWidget() ? window->parentWidget()->window() : nullptr;
    for (int id : {1, 2, 802})
        if (QWidget* button = ControlById(owner, id))
            button->setEnabled(enable);
}

void EnableListButtons(QWidget* dialog, int listId, int addId, int editId, int deleteId, int maximum)
{
    auto* list = qobject_cast<QListWidget*>(ControlById(dialog, listId));
    const bool selected = list && !list->selectedItems().isEmpty();
    for (int id : {editId, deleteId})
        if (QWidget* button = id == -1 ? nullptr : ControlById(dialog, id))
            button->setEnabled(selected);
    if (QWidget* add = addId == -1 ? nullptr : ControlById(dialog, addId))
        add->setEnabled(!(maximum > 0 && list && list->count() >= maximum));
}

bool IsNameUniqueInList(const QWidget* dialog, int listId, int exceptIndex, std::string_view name)
{
    auto* list = qobject_cast<const QListWidget*>(ControlById(dialog, listId));
    if (list == nullptr)
        return true;
    const QString wanted = ToQt(name);
    for (int i = 0; i < list->count(); ++i)
        if (i != exceptIndex && list->item(i)->text() == wanted)
            return false;
    return true;
}

std::string SystemErrorText(const char* format, ...)
{
    const int error = errno;
    std::string text;
    if (format != nullptr) {
        va_list arguments;
        va_start(arguments, format);
        text = FormatTextV(format, arguments) + "\n\n";
        va_end(arguments);
    }
    std::string reason = error != 0 ? std::strerror(error) : "";
    const size_t end = reason.find_last_not_of(" \r\n");
    reason.resize(end == std::string::npos ? 0 : end + 1);
    return text + reason;
}

}  // namespace vexa
