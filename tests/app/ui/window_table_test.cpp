// tests/app/ui/window_table_test.cpp: one table over every dialog and property sheet the program opens, each
// opened from its owner over a real document as a user opens it: where it opens, whether it lies on the
// screen with its whole title, and what Enter and Escape do in it. A second test reads the sources for the
// dialogs they make, so that a window the table does not list fails.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include "app/ui/about_box.h"
#include "app/ui/application.h"
#include "app/ui/main_window.h"
#include "app/ui/splash_window.h"
#include "app/ui/stream_editing.h"
#include "bus/ui/bus_list_dialog.h"
#include "bus/ui/bus_measurement_dialogs.h"
#include "bus/ui/bus_message_sheet.h"
#include "bus/ui/bus_sheet.h"
#include "conversion/ui/conversion_detail_window.h"
#include "conversion/ui/data_conversion_sheet.h"
#include "document/app_globals.h"
#include "document/work_folder.h"
#include "groups/ui/general_info_sheet.h"
#include "groups/ui/message_editor.h"
#include "groups/ui/multiplex_dialog.h"
#include "groups/ui/packet_editor.h"
#include "mdb/database_settings.h"
#include "mdb/database_table.h"
#include "mdb/measurement_db.h"
#include "mdb/ui/database_import_dialog.h"
#include "mdb/ui/database_update_dialog.h"
#include "pcm/cell_creation.h"
#include "pcm/ui/data_word_dialog.h"
#include "pcm/ui/pcm_display_window.h"
#include "pcm/ui/tagged_data_dialog.h"
#include "platform/ini_file.h"
#include "support/test_env.h"
#include "toolkit/ui/list_user_actions.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/messages_window.h"
#include "toolkit/ui/placement_checks.h"
#include "toolkit/ui/property_sheet.h"
#include "toolkit/ui/sheet_driver.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {
namespace {

using test::PlacedFrame;

// ---- What the table says of each window -------------------------------------------------------------------

// Where a window opens.
enum class Place {
    OverOwner,    // centred over the window it is opened from
    OverControl,  // centred over the page or panel of that window that opens it
    OnScreen,     // centred in the work area of the screen
    AtCursor,     // centred at the mouse cursor
    OwnPlace,     // where its own rule puts it (a remembered place, below its owner): only kept on the screen
};

// What the keys do: Enter presses the window's default button (its OK, button 1, unless the window has
// another default), Escape cancels it (closes it, as Cancel does).
struct Keys {
    bool enter = false;
    bool escape = false;
    int enterPresses = 1;  // the control id of the default button
};
constexpr Keys kOkAndCancel{true, true};
constexpr Keys kEscapeCancels{false, true};
constexpr Keys kEnterPressesOk{true, false};
constexpr Keys kNoKeys{};

class Route;

struct WindowRow {
    const char* kind;    // the window's class, unqualified ("QDialog" for a dialog a function builds)
    const char* title;   // the start of its title (its object name for a QDialog built in a function: "#name")
    const char* source;  // the file under src/ that makes it
    Place place;
    const char* owner;   // the start of the title of the window it goes over
    Keys keys;
    std::function<void(Route&)> route;  // how a user opens it; none: the table cannot open it, see |why|
    const char* why = "";               // why the table cannot open it, or what the keys do instead
};

// ---- Walking to a window --------------------------------------------------------------------------------------

// With VEXA_TABLE_TRACE set, each window met and each key pressed is told as it happens (to follow a
// route that goes astray).
void Trace(const std::string& what)
{
    if (std::getenv("VEXA_TABLE_TRACE"))
        std::fprintf(stderr, "%s\n", what.c_str());
}

// The class of |widget| as the program names it ("DataWordDialog", "QDialog").
std::string KindOf(const QWidget* widget)
{
    const char* mangled = typeid(*widget).name();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                          &std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    const size_t colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

// Whether |window| is the one |kind| and |title| name: the start of its title, or "#name" its object name;
// "|child" after either names a child it holds (a sheet's page).
bool Matches(const QWidget* window, const std::string& kind, const std::string& given)
{
    if (KindOf(window) != kind)
        return false;
    const size_t bar = given.find('|');
    if (bar != std::string::npos &&
        window->findChild<QWidget*>(QString::fromStdString(given.substr(bar + 1))) == nullptr)
        return false;
    const std::string title = given.substr(0, bar);
    if (!title.empty() && title[0] == '#')
        return window->objectName().toStdString() == title.substr(1);
    return window->windowTitle().startsWith(QString::fromStdString(title));
}

// A user's way to one window: |Start| does the first step from the main window (a menu command, or the
// editor a tree item opens), each |On| step acts on the next window it names once that window is the one in
// front; any other window on the way is answered as a user passing by answers it (a question with its
// default button, No to saving changes; any other window cancelled).
class Route {
public:
    explicit Route(MainWindow& mainWindow) : main(mainWindow) {}
    MainWindow& main;

    Route& Start(std::function<void()> first)
    {
        start_ = std::move(first);
        return *this;
    }
    // What the user does in the row's window once it is checked, before the key (a line chosen).
    Route& Prepare(std::function<void(QWidget*)> act)
    {
        prepare_ = std::move(act);
        return *this;
    }
    // What the user set up before the first step (a setting, a database).
    Route& Before(std::function<void()> setUp)
    {
        before_.push_back(std::move(setUp));
        return *this;
    }
    Route& On(const std::string& kind, const std::string& title, std::function<void(QWidget*)> act)
    {
        steps_.push_back({kind, title, std::move(act)});
        return *this;
    }

private:
    friend class WindowTableRun;
    struct Step {
        std::string kind;
        std::string title;
        std::function<void(QWidget*)> act;
    };
    std::function<void()> start_;
    std::vector<std::function<void()>> before_;
    std::function<void(QWidget*)> prepare_;
    std::vector<Step> steps_;
};


// The widget |window| goes over: its owner's window, or with |control| the page or panel of it that opens
// it; a window not shown yet has no place on the screen, and its own owner stands for it.
const QWidget* OverOf(const QWidget* window, bool control)
{
    const QWidget* over = window->parentWidget();
    if (over != nullptr && !control)
        over = over->window();
    while (over != nullptr && !over->isVisible())
        over = over->isWindow() ? (over->parentWidget() ? over->parentWidget()->window() : nullptr) : over->window();
    return over;
}

// A frame of |frame|'s size centred at |centre|, then kept 10 pixels inside the work area |area| where it
// runs off it (the rule every centred window follows).
QRect CentredWithin(const QRect& frame, const QPoint& centre, const QRect& area)
{
    const auto keep = [](int start, int length, int low, int high) {
        if (start < low)
            return low + 10;
        if (start + length > high)
            return high - 10 - length;
        return start;
    };
    return {keep(centre.x() - frame.width() / 2, frame.width(), area.left(), area.left() + area.width()),
            keep(centre.y() - frame.height() / 2, frame.height(), area.top(), area.top() + area.height()), frame.width(),
            frame.height()};
}

QRect ScreenRectOf(const QWidget* widget)
{
    return widget->isWindow() ? PlacedFrame(widget) : QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

std::string Text(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// Where the shown |window| of |row| lies, and whether its title shows whole: the faults a user sees.
std::vector<std::string> PlaceFaults(QWidget* window, const WindowRow& row)
{
    std::vector<std::string> faults;
    test::WaitUntilPlaced(window);
    const QRect area = window->screen()->availableGeometry();
    std::function<QRect(const QRect&)> wanted;
    std::string where;
    if (row.place == Place::OverOwner || row.place == Place::OverControl) {
        const QWidget* over = OverOf(window, row.place == Place::OverControl);
        if (over == nullptr) {
            faults.push_back("it has no owner shown");
        } else {
            const QString ownerTitle = over->window()->windowTitle();
            if (!ownerTitle.startsWith(QString::fromLatin1(row.owner)))
                faults.push_back("it opens over '" + ownerTitle.toStdString() + "', not over '" + row.owner + "'");
            wanted = [over, area](const QRect& frame) { return CentredWithin(frame, ScreenRectOf(over).center(), area); };
            where = "centred over its owner at " + Text(ScreenRectOf(over));
        }
    } else if (row.place == Place::OnScreen) {
        wanted = [area](const QRect& frame) { return CentredWithin(frame, area.center(), area); };
        where = "centred on the screen";
    } else if (row.place == Place::AtCursor) {
        const QPoint cursor = QCursor::pos();
        wanted = [cursor, area](const QRect& frame) { return CentredWithin(frame, cursor, area); };
        where = "centred at the cursor " + std::to_string(cursor.x()) + "," + std::to_string(cursor.y());
    }
    QRect frame = PlacedFrame(window);
    if (wanted) {
        frame = test::FrameOnceAt(window, wanted);
        const QRect at = wanted(frame);
        if ((frame.topLeft() - at.topLeft()).manhattanLength() > 4)
            faults.push_back("its frame is at " + Text(frame) + ", " + where + " it is at " + Text(at));
    }
    if (!area.contains(frame))
        faults.push_back("its frame " + Text(frame) + " runs off the work area " + Text(area));
    const int titleWidth = TitleBarWidth(window, window->windowTitle());
    if (titleWidth <= area.width() - 40 && window->width() < titleWidth)
        faults.push_back("it is " + std::to_string(window->width()) + " wide, its title needs " +
                         std::to_string(titleWidth));
    // A list that scrolls sideways is as wide as the screen lets its window be.
    for (QHeaderView* header : window->findChildren<QHeaderView*>()) {
        if (header->window() != window || !header->isVisibleTo(window) || header->orientation() != Qt::Horizontal ||
            header->length() <= header->viewport()->width())
            continue;
        if (frame.width() < area.width() - 80)
            faults.push_back("its list scrolls sideways (" + std::to_string(header->viewport()->width()) + " of " +
                             std::to_string(header->length()) + " shown) in a frame " + std::to_string(frame.width()) +
                             " wide, on a work area " + std::to_string(area.width()) + " wide");
    }
    for (std::string& fault : test::PlacementFaults(window))
        if (fault.find("runs off the work area") == std::string::npos)
            faults.push_back(std::move(fault));
    return faults;
}

// The control a user presses Enter in: the one that has the focus as the window opens, unless that is a
// push button (Enter presses a push button that has the focus, as it should); then the first field of the
// window, a check box too.
QWidget* EnterField(QWidget* window)
{
    QWidget* focus = window->focusWidget();
    if (focus != nullptr && qobject_cast<QPushButton*>(focus) == nullptr)
        return focus;
    const auto isField = [window](QWidget* w) {
        if (w->window() != window || !w->isVisibleTo(window) || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus)
            return false;
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            return !edit->isReadOnly();
        return qobject_cast<QComboBox*>(w) != nullptr || qobject_cast<QAbstractSpinBox*>(w) != nullptr ||
               qobject_cast<QAbstractItemView*>(w) != nullptr ||
               (qobject_cast<QAbstractButton*>(w) != nullptr && qobject_cast<QPushButton*>(w) == nullptr);
    };
    for (QWidget* w = window->nextInFocusChain(); w != nullptr && w != window; w = w->nextInFocusChain())
        if (isField(w))
            return w;
    return window;
}

// The button Enter is to press in |window|: its button |id| (a message box's default button, the OK of a Qt
// dialog's button box).
QAbstractButton* DefaultButton(QWidget* window, int id)
{
    if (auto* box = qobject_cast<QMessageBox*>(window))
        return box->defaultButton();
    if (auto* buttons = window->findChild<QDialogButtonBox*>(); buttons && buttons->button(QDialogButtonBox::Ok))
        return buttons->button(QDialogButtonBox::Ok);
    QPushButton* found = nullptr;
    for (QPushButton* button : window->findChildren<QPushButton*>(ControlName(id)))
        if (button->window() == window && button->isVisibleTo(window) && (found == nullptr || button->parentWidget() == window))
            found = button;
    return found;
}

// One opening of a row's window: runs the route while a timer answers the window in front, checks the
// row's window once it shows, then presses |key| in it (Escape or Enter; with none it is cancelled).
class WindowTableRun {
public:
    WindowTableRun(const WindowRow& row, Route& route, int key, bool checkPlace)
        : row_(row), route_(route), key_(key), checkPlace_(checkPlace), steps_(route.steps_.begin(), route.steps_.end())
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    }

    void Run()
    {
        for (const auto& setUp : route_.before_)
            setUp();
        timer_.start();
        if (route_.start_)
            route_.start_();
        // Windows the route left open beside the main window (a viewer, a detail window) are closed.
        for (int round = 0; round < 50; ++round) {
            bool open = false;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != &route_.main && w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip) {
                    if (!reached && Matches(w, row_.kind, row_.title))
                        Inspect(w);
                    open = true;
                    w->close();
                }
            if (!open)
                break;
            QTest::qWait(10);
        }
        timer_.stop();
        for (const Route::Step& step : steps_)
            faults.push_back("step not taken: on " + step.kind + " '" + step.title + "'");
    }

    std::vector<std::string> faults;
    std::vector<std::string> seen;  // the windows met, in order
    bool reached = false;
    bool okPressed = false;
    bool closedByKey = false;

private:
    void Tick()
    {
        if (queued_ || looking_)
            return;
        QWidget* front = QApplication::activeModalWidget();
        if (front != nullptr && !front->isVisible())
            front = nullptr;
        if (!reached)
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && Matches(w, row_.kind, row_.title) && inHand_.count(w) == 0 &&
                    (front == nullptr || front == w || !w->isModal())) {
                    Queue(w, [this](QWidget* target) { Inspect(target); });
                    return;
                }
        if (front == nullptr) {
            // A window that is not modal (a detail window beside its sheet) can be a step too.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != &route_.main && w->isVisible() && !steps_.empty() && inHand_.count(w) == 0 &&
                    Matches(w, steps_.front().kind, steps_.front().title)) {
                    TakeStep(w);
                    return;
                }
            return;
        }
        if (inHand_.count(front) != 0)
            return;
        if (!steps_.empty() && Matches(front, steps_.front().kind, steps_.front().title)) {
            TakeStep(front);
            return;
        }
        if (++attempts_[front] > 400) {
            faults.push_back("'" + front->windowTitle().toStdString() + "' does not close");
            front->hide();
            return;
        }
        Queue(front, [this](QWidget* w) { Answer(w); });
    }

    void TakeStep(QWidget* window)
    {
        Route::Step step = std::move(steps_.front());
        steps_.pop_front();
        Queue(window, [this, act = std::move(step.act)](QWidget* w) {
            // A user looks at a window before working in it: it has opened where it opens.
            test::WaitUntilPlaced(w);
            seen.push_back("step: " + w->windowTitle().toStdString());
            Trace(seen.back());
            act(w);
        });
    }

    // Acts from the event loop, not from the timer's slot: an act that opens another modal window runs
    // that window's loop, in which the timer must go on. The window acted on is left alone meanwhile.
    void Queue(QWidget* window, std::function<void(QWidget*)> act)
    {
        queued_ = true;
        inHand_.insert(window);
        QTimer::singleShot(0, &timer_, [this, window = QPointer<QWidget>(window), act = std::move(act)] {
            queued_ = false;
            if (window && window->isVisible())
                act(window);
            inHand_.erase(window.data());
        });
    }

    // The row's window: checked where it shows, then the key.
    void Inspect(QWidget* window)
    {
        if (reached)
            return;
        reached = true;
        seen.push_back("row: " + window->windowTitle().toStdString());
        Trace(seen.back());
        {
            // Nothing else is answered while the user looks at the window.
            const QScopedValueRollback<bool> looking(looking_, true);
            if (checkPlace_)
                for (std::string& fault : PlaceFaults(window, row_))
                    faults.push_back(std::move(fault));
            else
                (void)QTest::qWaitForWindowExposed(window);
        }
        if (key_ == 0)
            return;
        QPointer<QWidget> guard(window);
        if (route_.prepare_)
            route_.prepare_(window);
        if (QAbstractButton* ok = DefaultButton(window, row_.keys.enterPresses))
            QObject::connect(ok, &QAbstractButton::clicked, &timer_, [this] { okPressed = true; });
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window);
        QWidget* field = EnterField(window);
        field->setFocus(Qt::TabFocusReason);
        Trace("key " + std::to_string(key_) + " in " + KindOf(field) + " " + field->objectName().toStdString());
        QTest::keyClick(field, static_cast<Qt::Key>(key_));
        if (key_ == Qt::Key_Escape)
            closedByKey = QTest::qWaitFor([&guard] { return !guard || !guard->isVisible(); }, 3000);
    }

    // A window met on the way, answered as a user passing by answers it.
    void Answer(QWidget* window)
    {
        seen.push_back(KindOf(window) + ": " + window->windowTitle().toStdString());
        Trace(seen.back());
        if (auto* box = qobject_cast<QMessageBox*>(window)) {
            seen.back() += " - " + box->text().left(80).toStdString();
            QAbstractButton* answer = box->defaultButton();
            if (box->button(QMessageBox::No) != nullptr && box->text().contains(QStringLiteral("changes")))
                answer = box->button(QMessageBox::No);  // nothing is saved on the way
            if (answer != nullptr)
                answer->click();
            else
                box->close();
        } else if (auto* dialog = qobject_cast<QDialog*>(window)) {
            dialog->reject();
        } else {
            window->close();
        }
    }

    const WindowRow& row_;
    Route& route_;
    int key_;
    bool checkPlace_;
    std::deque<Route::Step> steps_;
    QTimer timer_;
    bool queued_ = false;
    bool looking_ = false;
    std::set<QWidget*> inHand_;
    std::map<QWidget*, int> attempts_;
};


// ---- A user's steps -------------------------------------------------------------------------------------------

// Clicks the button |id| of |window| (a dialog or a sheet) as a user does.
void Click(QWidget* window, int id)
{
    auto* button = qobject_cast<QAbstractButton*>(ControlById(window, id));
    ASSERT_NE(button, nullptr) << "no button " << id << " in " << window->windowTitle().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

// Points at the middle of |widget|'s |point| (the mouse cursor goes there, as a user's hand moves it) and
// clicks there.
void PointAndClick(QWidget* widget, const QPoint& point)
{
    QCursor::setPos(widget->mapToGlobal(point));
    QTest::mouseClick(widget, Qt::LeftButton, {}, point);
}

// Clicks the cell of word |fwp| in minor frame |frame| of the PCM format display |window|.
void ClickCell(QWidget* window, int fwp, int frame)
{
    auto* display = dynamic_cast<PcmDisplayDialog*>(window);
    ASSERT_NE(display, nullptr);
    PcmGridView& grid = *display->Grid();
    PointAndClick(grid.viewport(), {grid.GridXFromColumn(fwp) + grid.CellWidth() / 2,
                                    grid.GridYFromRow(frame) + grid.CellHeight() / 2});
}

// Clicks the subframe label of word |fwp| of the PCM format display |window|.
void ClickLabel(QWidget* window, int fwp)
{
    auto* display = dynamic_cast<PcmDisplayDialog*>(window);
    ASSERT_NE(display, nullptr);
    QWidget* labels = display->findChild<QWidget*>(ControlName(kSubframeLabelRowId));
    ASSERT_NE(labels, nullptr);
    PointAndClick(labels, {display->Grid()->GridXFromColumn(fwp) + 5, labels->height() / 2});
}

// The steps to the PCM format display of |link|: its attributes sheet from the Edit menu's stream
// editor (titled "Edit Packet Attributes" for a packet link), then "View/Edit Stream".
Route& ToPcmDisplay(Route& route, const char* link)
{
    return route
        .Start([&main = route.main, link] { (void)EditStreamFormat(&main, main.Interaction(), link); })
        .On("PropertySheetDialog", "Edit P|PCM_FORMAT_INFO1", [](QWidget* sheet) { Click(sheet, 357); });
}

// Clicks line |row| of the list |id| of |window| (a list view or a plain list).
void ClickLine(QWidget* window, int id, int row)
{
    QWidget* control = ControlById(window, id);
    ASSERT_NE(control, nullptr) << "no list " << id << " in " << window->windowTitle().toStdString();
    if (auto* tree = qobject_cast<QTreeWidget*>(control)) {
        ASSERT_LT(row, tree->topLevelItemCount());
        test::ClickRow(tree, row);
    } else if (auto* list = qobject_cast<QListWidget*>(control)) {
        ASSERT_LT(row, list->count());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
}

// Double-clicks |item| of its tree, as a user opens a node.
void DoubleClickItem(QTreeWidgetItem* item)
{
    ASSERT_NE(item, nullptr);
    QTreeWidget* tree = item->treeWidget();
    tree->scrollToItem(item);
    test::DoubleClickAt(tree, tree->visualItemRect(item).center());
}

// Turns |sheet| to page |n| (1-based), as a click on its tab does.
void Page(QWidget* sheet, int n) { test::ClickTab(qobject_cast<QDialog*>(sheet), n); }

// Runs the command |id| of |window|: its menu entry, else its button.
void Command(QWidget* window, int id)
{
    for (QAction* action : window->findChildren<QAction*>(ControlName(id)))
        if (action->isEnabled()) {
            action->trigger();
            return;
        }
    Click(window, id);
}

// Answers a message box with the button whose caption holds |caption|.
void Answer(QWidget* window, const char* caption)
{
    auto* box = qobject_cast<QMessageBox*>(window);
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* button : box->buttons())
        if (button->text().remove(QLatin1Char('&')).contains(QLatin1String(caption))) {
            button->click();
            return;
        }
    ADD_FAILURE() << "no button " << caption;
}

// The measurement database holds |count| sample records (it is made with the settings at the start).
void FillDatabase(int count)
{
    const AppGlobals& globals = Globals();
    MeasurementDb db(globals.databaseVersion);
    ASSERT_TRUE(db.Open(nullptr, globals.databasePath));
    for (int k = 1; k <= count; ++k) {
        MeasurementRecord record = SampleRecord(k);
        ASSERT_TRUE(db.Put(record));
    }
    ASSERT_TRUE(db.Save());
}

// The steps to the bus list of BUS1 and on to its only bus.
Route& ToBusSheet(Route& route)
{
    return route
        .Start([&main = route.main] { (void)EditStreamFormat(&main, main.Interaction(), "BUS1"); })
        .On("BusListDialog", "Edit Bus Attributes", [](QWidget* w) {
            ClickLine(w, kBusListId, 0);
            Click(w, kBusEditId);
        });
}

// ... and on to its only message.
Route& ToBusMessageSheet(Route& route)
{
    return ToBusSheet(route).On("PropertySheetDialog", "Edit Bus", [](QWidget* w) {
        Page(w, 2);
        ClickLine(PropertySheetPage(2), kBusMessageListId, 0);
        Click(PropertySheetPage(2), kBusMessageEditId);
    });
}

// The steps to the data word editor of a new measurement at word 19 of the first minor frame of LINK1.
Route& ToNewDataWord(Route& route)
{
    return ToPcmDisplay(route, "LINK1")
        .On("PcmDisplayDialog", "PCM Format Display", [](QWidget* w) { ClickCell(w, 19, 1); })
        .On("QDialog", "#CREATE_NEW_CELL", [](QWidget* w) { Click(w, 285); });
}

// The steps to the data conversion sheet of |name| through Edit > Data Conversion Information.
Route& ToConversionSheet(Route& route, const char* name)
{
    return route.Start([&main = route.main] { main.RunCommand(kCmdDataConversion); })
        .On("ConversionListDialog", "Edit Data Conversion Information", [name](QWidget* w) {
            auto* list = ListViewById(w, 806);
            ASSERT_NE(list, nullptr);
            const auto found = list->findItems(QString::fromLatin1(name), Qt::MatchExactly);
            ASSERT_FALSE(found.isEmpty());
            test::ClickRow(list, list->indexOfTopLevelItem(found.front()));
            Click(w, 1);
        });
}

// ... and on to its detail window (page 2, "Show Conversion Details").
Route& ToConversionDetails(Route& route, const char* name, std::function<void(QWidget*)> act)
{
    return ToConversionSheet(route, name)
        .On("PropertySheetDialog", "Data Conversion Attributes", [act = std::move(act)](QWidget* sheet) {
            Page(sheet, kConversionPageTelemetry);
            Click(sheet, 384);
            QWidget* details = TheConversionDetailWindow();
            ASSERT_NE(details, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(details));
            act(details);
        });
}

// ---- The table ------------------------------------------------------------------------------------------------

constexpr const char* kDocument2007 = "app/windows/every_window_2007.tma";
// 106-11: message data, tagged data, measurement filter lists and a format of two ID counters.
constexpr const char* kDocument2011 = "app/windows/every_window_2011.tma";

struct TableRow {
    WindowRow row;
    const char* document = kDocument2007;
};

const std::vector<TableRow>& Table()
{
    using P = Place;
    const auto menu = [](int id) { return [id](Route& r) { r.Start([&main = r.main, id] { main.RunCommand(id); }); }; };
    static const std::vector<TableRow> table = {
        // The program's own windows.
        {{"SelectPickerDialog", "Select Data Link", "app/ui/data_source_pickers.cpp", P::OverOwner, "Vexa-9",
          kOkAndCancel, menu(kCmdStreamFormat)}},
        {{"SelectPickerDialog", "Select Data Source", "app/ui/data_source_pickers.cpp", P::OverOwner, "Vexa-9",
          kOkAndCancel, menu(kCmdEditMultiplex)}},
        {{"EditIrigVersionDialog", "", "app/ui/edit_irig_version_dialog.cpp", P::OverOwner, "Vexa-9", kOkAndCancel,
          menu(kCmdIrigVersions)}},
        {{"TranslatorConfigurationDialog", "", "app/ui/translator_configuration_dialog.cpp", P::OverOwner, "Vexa-9",
          kOkAndCancel, menu(kCmdWyleDefaults)}},
        {{"BannerBox", "Vexa-9", "app/ui/about_box.cpp", P::OnScreen, "", Keys{true, false, kBannerOkId},
          menu(kCmdAbout), "Escape does nothing in it: only OK closes it"}},
        // Boxes, file dialogs and lists every editor uses.
        {{"QMessageBox", "Vexa-9 Help", "toolkit/ui/qt_user_interaction.cpp", P::OverOwner, "Vexa-9", kOkAndCancel,
          menu(kCmdHelpIndex)}},
        {{"QInputDialog", "Enter Data Link Name", "toolkit/ui/qt_user_interaction.cpp", P::OverOwner,
          "Multiplex/Modulation", kOkAndCancel,
          [](Route& r) {
              r.Start([&main = r.main] { main.RunCommand(kCmdEditMultiplex); })
                  .On("SelectPickerDialog", "Select Data Source", [](QWidget* w) {
                      ClickLine(w, 806, 0);
                      Click(w, 1);
                  })
                  .On("MultiplexDialog", "Multiplex/Modulation", [](QWidget* w) { Click(w, kBasebandNameButtonId); });
          }}},
        {{"EnterValueBox", "Enter Binary Bitmask", "toolkit/ui/enter_value_box.cpp", P::OwnPlace, "", kOkAndCancel,
          [](Route& r) {
              ToNewDataWord(r).On("DataWordDialog", "Edit Data Word", [](QWidget* w) { Click(w, kDataWordMaskId); });
          }}},
        {{"SelectionDialogWindow", "", "toolkit/ui/selection_dialog.cpp", P::OverOwner, "Data Conversion Attributes",
          kOkAndCancel,
          [](Route& r) {
              ToConversionSheet(r, "ALT").On("PropertySheetDialog", "Data Conversion Attributes", [](QWidget* w) {
                  Page(w, kConversionPageTelemetry);
                  Click(w, 385);
              });
          }}},
        {{"TableRowDialog", "", "toolkit/ui/table_row_dialog.cpp", P::OverOwner, "", kOkAndCancel, {},
          "no window of the program asks for a row of a table with it (ChooseTableRow has no caller)"}},
        {{"RowEditorDialog", "", "toolkit/ui/list_row_editor.cpp", P::AtCursor, "", kEscapeCancels,
          [](Route& r) {
              r.Start([&main = r.main] { main.RunCommand(kCmdEditGeneral); })
                  .On("PropertySheetDialog", "Edit General Information", [](QWidget* w) {
                      QWidget* add = ControlById(w, kGeneralContactAddId);
                      ASSERT_NE(add, nullptr);
                      for (int page = 1; page <= 8 && !add->isVisible(); ++page)
                          Page(w, page);
                      PointAndClick(add, add->rect().center());
                  });
          },
          "Enter in its list edits the selected line; its OK is pressed by a click or by Enter on the button"}},
        {{"MessagesWindow", "", "toolkit/ui/messages_window.cpp", P::OnScreen, "", kEnterPressesOk,
          [](Route& r) {
              r.Start([&main = r.main] {
                  const std::string path = WorkFilePath("%s", "unread.tma");
                  test::WriteFileBytes(path, "G\\106:07;\r\nG\\PN:Unread;\r\nX-1\\UNKNOWN:1;\r\nP-1\\DLN:NOWHERE;\r\n");
                  Globals().changed = false;
                  (void)main.OpenDroppedFiles({QUrl::fromLocalFile(QString::fromStdString(path))});
              });
          },
          "Escape does nothing in it: Enter and its Close Window button close it"}},
        {{"OpenFileDialog", "Open TMATS File", "toolkit/ui/file_dialogs.cpp", P::OverOwner, "Vexa-9", kEscapeCancels,
          [](Route& r) {
              r.Start([&main = r.main] {
                  Globals().changed = false;
                  main.RunCommand(kCmdOpenFile);
              });
          }}},
        {{"SaveFileDialog", "", "toolkit/ui/file_dialogs.cpp", P::OverOwner, "Vexa-9", kEscapeCancels,
          menu(kCmdSaveFileAs)}},
        {{"QPrintDialog", "", "toolkit/ui/print_job.cpp", P::OverOwner, "Edit Data Conversion Information",
          kEscapeCancels,
          [](Route& r) {
              r.Start([&main = r.main] { main.RunCommand(kCmdDataConversion); })
                  .On("ConversionListDialog", "Edit Data Conversion Information", [](QWidget* w) {
                      // The calibration report of a pair set conversion is printed.
                      auto* list = ListViewById(w, 806);
                      ASSERT_NE(list, nullptr);
                      const auto found = list->findItems(QStringLiteral("RPM"), Qt::MatchExactly);
                      ASSERT_FALSE(found.isEmpty());
                      test::ClickRow(list, list->indexOfTopLevelItem(found.front()));
                      Click(w, 809);
                  });
          }}},
        // The bus editor.
        {{"BusListDialog", "Edit Bus Attributes", "bus/ui/bus_list_dialog.cpp", P::OverOwner, "Vexa-9", kOkAndCancel,
          [](Route& r) { r.Start([&main = r.main] { (void)EditStreamFormat(&main, main.Interaction(), "BUS1"); }); }}},
        {{"PropertySheetDialog", "Edit Bus", "bus/ui/bus_sheet.cpp", P::OverOwner, "Edit Bus Attributes", kOkAndCancel,
          [](Route& r) { ToBusSheet(r); }}},
        {{"PropertySheetDialog", "Edit Bus Message", "bus/ui/bus_message_sheet.cpp", P::OverControl, "Edit Bus",
          kOkAndCancel, [](Route& r) { ToBusMessageSheet(r); }}},
        {{"RtRtDialog", "Edit RT/RT Receive Command", "bus/ui/bus_message_sheet.cpp", P::OverControl,
          "Edit Bus Message", kOkAndCancel,
          [](Route& r) {
              ToBusMessageSheet(r).On("PropertySheetDialog", "Edit Bus Message", [](QWidget* w) {
                  Page(w, 3);
                  ClickLine(PropertySheetPage(3), kReceiveListId, 0);
                  Click(PropertySheetPage(3), kReceiveEditId);
              });
          }}},
        {{"BusMeasurementDialog", "Edit Bus Measurement", "bus/ui/bus_measurement_dialogs.cpp", P::OverControl,
          "Edit Bus Message", kOkAndCancel,
          [](Route& r) {
              ToBusMessageSheet(r).On("PropertySheetDialog", "Edit Bus Message", [](QWidget* w) {
                  Page(w, 2);
                  ClickLine(PropertySheetPage(2), kMeasurementListId, 0);
                  Click(PropertySheetPage(2), kMeasurementEditId);
              });
          }}},
        {{"BusLocationDialog", "Edit Bus Measurement Location", "bus/ui/bus_measurement_dialogs.cpp", P::OverOwner,
          "Edit Bus Measurement", kOkAndCancel,
          [](Route& r) {
              ToBusMessageSheet(r)
                  .On("PropertySheetDialog", "Edit Bus Message", [](QWidget* w) {
                      Page(w, 2);
                      ClickLine(PropertySheetPage(2), kMeasurementListId, 0);
                      Click(PropertySheetPage(2), kMeasurementEditId);
                  })
                  .On("BusMeasurementDialog", "Edit Bus Measurement", [](QWidget* w) {
                      ClickLine(w, kBusLocationListId, 0);
                      Click(w, kBusLocationEditId);
                  });
          }}},
        // The PCM format editor.
        {{"PropertySheetDialog", "Edit PCM Attributes|PCM_FORMAT_INFO1", "pcm/ui/pcm_attributes_sheet.cpp", P::OverOwner, "Vexa-9",
          kOkAndCancel,
          [](Route& r) { r.Start([&main = r.main] { (void)EditStreamFormat(&main, main.Interaction(), "LINK1"); }); }}},
        {{"QDialog", "#SHOWPCM_OPTIONS_DIALOG", "pcm/ui/cell_creation_dialogs.cpp", P::OverOwner,
          "Edit PCM Attributes - Data Link: LINK2", kOkAndCancel,
          [](Route& r) {
              // The first opening of a format without measurements asks how they are placed.
              ToPcmDisplay(r, "LINK2").Before([] {
                  (void)WriteProfileText(kSectionVexa, kKeyWdFrCreation, nullptr, Globals().iniPath);
              });
          }}},
        {{"PcmDisplayDialog", "PCM Format Display", "pcm/ui/pcm_display_window.cpp", P::OverOwner,
          "Edit PCM Attributes", kEscapeCancels, [](Route& r) { ToPcmDisplay(r, "LINK1"); }}},
        {{"DataWordDialog", "Edit Data Word", "pcm/ui/data_word_dialog.cpp", P::AtCursor, "", kOkAndCancel,
          [](Route& r) { ToNewDataWord(r); }}},
        {{"EntryForm", "", "pcm/ui/data_word_dialog.cpp", P::OverControl, "Edit Data Word", kOkAndCancel,
          [](Route& r) {
              ToPcmDisplay(r, "LINK1")
                  .On("PcmDisplayDialog", "PCM Format Display", [](QWidget* w) { ClickCell(w, 15, 1); })
                  .On("MeasurementPicker", "Select Measurement", [](QWidget* w) { Click(w, 1); })
                  .On("DataWordDialog", "Edit Data Word", [](QWidget* w) { Click(w, kWordFrameAddId); });
          }}},
        {{"MeasurementPicker", "Select Measurement", "pcm/ui/measurement_picker.cpp", P::AtCursor, "", kOkAndCancel,
          [](Route& r) {
              ToPcmDisplay(r, "LINK1").On("PcmDisplayDialog", "PCM Format Display", [](QWidget* w) { ClickCell(w, 2, 1); });
          }}},
        {{"QDialog", "#CREATE_NEW_CELL", "pcm/ui/cell_creation_dialogs.cpp", P::AtCursor, "", kEscapeCancels,
          [](Route& r) {
              ToPcmDisplay(r, "LINK1").On("PcmDisplayDialog", "PCM Format Display", [](QWidget* w) { ClickCell(w, 19, 1); });
          }}},
        {{"QDialog", "#GET_NEW_SUBFRAME_TYPE", "pcm/ui/cell_creation_dialogs.cpp", P::AtCursor, "", kEscapeCancels,
          [](Route& r) {
              ToPcmDisplay(r, "LINK1").On("PcmDisplayDialog", "PCM Format Display", [](QWidget* w) { ClickLabel(w, 19); });
          }}},
        {{"IdCounterDialog", "Create New ID Counter Definition", "pcm/ui/id_counter_dialog.cpp", P::AtCursor, "",
          kOkAndCancel,
          [](Route& r) {
              ToPcmDisplay(r, "LINK1")
                  .On("PcmDisplayDialog", "PCM Format Display", [](QWidget* w) { ClickLabel(w, 19); })
                  .On("QDialog", "#GET_NEW_SUBFRAME_TYPE", [](QWidget* w) { Click(w, 342); });
          }}},
        {{"SubframeDialog", "Subframe Definition", "pcm/ui/subframe_dialog.cpp", P::AtCursor, "", kOkAndCancel,
          [](Route& r) {
              ToPcmDisplay(r, "LINK1").On("PcmDisplayDialog", "PCM Format Display", [](QWidget* w) { ClickLabel(w, 10); });
          }}},
        {{"SuperComWindow", "Location Definition", "pcm/ui/subframe_dialog.cpp", P::OwnPlace, "", kNoKeys,
          [](Route& r) {
              ToPcmDisplay(r, "LINK1").On("PcmDisplayDialog", "PCM Format Display", [](QWidget* w) { ClickLabel(w, 12); });
          }}},
        {{"FrameSyncPatternDialog", "Frame Sync Pattern Definition", "pcm/ui/frame_sync_dialog.cpp", P::AtCursor, "",
          kOkAndCancel,
          [](Route& r) {
              ToPcmDisplay(r, "LINK1").On("PcmDisplayDialog", "PCM Format Display", [](QWidget* w) { ClickLabel(w, 0); });
          }}},
        {{"PropertySheetDialog", "Edit Async Embedded Format", "pcm/ui/async_format_sheet.cpp", P::OverOwner,
          "PCM Format Display", kOkAndCancel,
          [](Route& r) {
              ToPcmDisplay(r, "LINK1")
                  .On("PcmDisplayDialog", "PCM Format Display", [](QWidget* w) { ClickCell(w, 19, 1); })
                  .On("QDialog", "#CREATE_NEW_CELL", [](QWidget* w) { Click(w, 286); })
                  .On("QMessageBox", "Create New Async Stream", [](QWidget* w) { Answer(w, "Embedded"); });
          }}},
        {{"ReportGenerationDialog", "Report Generation", "reports/ui/report_generation_dialog.cpp", P::OverOwner,
          "Edit PCM Attributes", kEscapeCancels,
          [](Route& r) {
              r.Start([&main = r.main] { (void)EditStreamFormat(&main, main.Interaction(), "LINK1"); })
                  .On("PropertySheetDialog", "Edit PCM Attributes", [](QWidget* w) { Click(w, 270); });
          }}},
        {{"PropertySheetDialog", "Report Options", "reports/ui/report_options_sheet.cpp", P::OverOwner, "Vexa-9",
          kOkAndCancel, menu(kCmdReportOptions)}},
        // The measurement database.
        {{"DatabaseEditorDialog", "Edit Measurement Database", "mdb/ui/database_editor_dialog.cpp", P::OverOwner,
          "Vexa-9", kOkAndCancel,
          [](Route& r) {
              r.Start([&main = r.main] {
                  FillDatabase(20);
                  main.RunCommand(kCmdEditDatabase);
              });
          }}},
        {{"SelectDatabaseDialog", "Select Measurement Database", "mdb/ui/select_database_dialog.cpp", P::OverOwner,
          "Vexa-9", kOkAndCancel, menu(kCmdSelectDatabase)}},
        {{"DatabaseImportDialog", "Import External File Into VEXA Database", "mdb/ui/database_import_dialog.cpp",
          P::OverOwner, "Vexa-9", Keys{true, true, kIdImportClose}, menu(kCmdImportIntoDatabase),
          "Close Window is its default button"}},
        {{"LoadImportProfileDialog", "Load Database Profile", "mdb/ui/database_import_dialog.cpp", P::OverOwner,
          "Import External File Into VEXA Database", kOkAndCancel,
          [](Route& r) {
              // A profile saved before, so that Load has one to load.
              r.Before([] {
                   IniFile profiles(ImportProfilesPath());
                   ASSERT_TRUE(profiles.WriteText("Flight Sheet", "ImpFileInType", "0"));
                   ASSERT_TRUE(profiles.Flush());
               })
                  .Start([&main = r.main] { main.RunCommand(kCmdImportIntoDatabase); })
                  .On("DatabaseImportDialog", "Import External File", [](QWidget* w) { Command(w, kCmdImportLoadProfile); })
                  .Prepare([](QWidget* w) { ClickLine(w, kIdProfileList, 0); });  // Load is offered for a chosen line
          }}},
        {{"SaveImportProfileDialog", "Save Database Profile", "mdb/ui/database_import_dialog.cpp", P::OverOwner,
          "Import External File Into VEXA Database", kOkAndCancel,
          [](Route& r) {
              r.Start([&main = r.main] { main.RunCommand(kCmdImportIntoDatabase); })
                  .On("DatabaseImportDialog", "Import External File", [](QWidget* w) { Command(w, kCmdImportSaveProfile); });
          }}},
        {{"DatabaseUpdateDialog", "Update All Measurements From Database", "mdb/ui/database_update_dialog.cpp",
          P::OverOwner, "PCM Format Display", kOkAndCancel,
          [](Route& r) {
              ToPcmDisplay(r, "LINK1")
                  .Before([&main = r.main] {
                      FillDatabase(3);
                      main.RunCommand(kCmdEnableDatabase);
                  })
                  .On("PcmDisplayDialog", "PCM Format Display", [](QWidget* w) { Command(w, kCmdUpdateFromDatabase); })
                  .Prepare([](QWidget* w) { Click(w, kIdUpdateSelectAll); });  // OK is offered once items are chosen
          }}},
        {{"SelectMeasurementDialog", "Select Measurement From Database", "mdb/ui/select_measurement_dialog.cpp",
          P::OverOwner, "Edit Data Word", kOkAndCancel,
          [](Route& r) {
              ToNewDataWord(r)
                  .Before([&main = r.main] {
                      FillDatabase(3);
                      main.RunCommand(kCmdEnableDatabase);
                  })
                  .On("DataWordDialog", "Edit Data Word", [](QWidget* w) { Click(w, kDataWordFromDatabaseId); });
          }}},
        // Data conversions and their plots.
        {{"ConversionListDialog", "Edit Data Conversion Information", "conversion/ui/data_conversion_sheet.cpp",
          P::OverOwner, "Vexa-9", kOkAndCancel,
          [](Route& r) {
              r.Start([&main = r.main] { main.RunCommand(kCmdDataConversion); }).Prepare([](QWidget* w) {
                  ClickLine(w, 806, 0);
              });
          },
          "its button 1 is Edit: Enter edits the selected measurement's conversion"}},
        {{"PropertySheetDialog", "Data Conversion Attributes", "conversion/ui/data_conversion_sheet.cpp", P::OverOwner,
          "Edit Data Conversion Information", kOkAndCancel, [](Route& r) { ToConversionSheet(r, "ALT"); }}},
        {{"BitWeightDialog", "Bit Weight Values", "conversion/ui/data_conversion_sheet.cpp", P::OverControl,
          "Data Conversion Attributes", kOkAndCancel,
          [](Route& r) {
              ToConversionSheet(r, "PRES").On("PropertySheetDialog", "Data Conversion Attributes", [](QWidget* w) {
                  Page(w, kConversionPageTelemetry);
                  Click(w, 350);
              });
          }}},
        {{"ConversionDetailWindow", "Pair Sets (RPM)", "conversion/ui/conversion_detail_window.cpp", P::OwnPlace, "",
          kNoKeys, [](Route& r) { ToConversionDetails(r, "RPM", [](QWidget*) {}); },
          "it opens over its sheet the first time in a run, then where it was left; it is closed by its sheet's "
          "Show Conversion Details button, not by a key"}},
        {{"ImportPairSetsDialog", "Import Pair Sets", "conversion/ui/conversion_detail_window.cpp", P::OverOwner,
          "Pair Sets (RPM)", kEscapeCancels,
          [](Route& r) { ToConversionDetails(r, "RPM", [](QWidget* w) { Command(w, 391); }); },
          "it is two columns of text: Enter in them starts a new line"}},
        {{"PairSetOptionsDialog", "Curve Fitting Options", "conversion/ui/pair_set_options_dialog.cpp", P::OverOwner,
          "Pair Sets (RPM)", kOkAndCancel,
          [](Route& r) { ToConversionDetails(r, "RPM", [](QWidget* w) { Command(w, 345); }); }}},
        {{"CurveOptionsDialog", "Global Curve Fitting Options", "conversion/ui/curve_options_dialog.cpp", P::OverOwner,
          "Pair Sets (RPM)", kOkAndCancel,
          [](Route& r) { ToConversionDetails(r, "RPM", [](QWidget* w) { Command(w, 344); }); }}},
        {{"GraphAttributesDialog", "Edit Plot Attributes", "conversion/ui/graph_attributes_dialog.cpp", P::OnScreen, "",
          kOkAndCancel,
          [](Route& r) { ToConversionDetails(r, "RPM", [](QWidget* w) { Command(w, 495); }); }}},
        {{"ViewPlotsWindow", "", "conversion/ui/view_plots_window.cpp", P::OverOwner, "Vexa-9", kNoKeys,
          menu(kCmdViewPlots)}},
        {{"CalibrationReportsDialog", "Print Calibration Reports", "conversion/ui/calibration_reports_dialog.cpp",
          P::OverOwner, "Vexa-9", kEscapeCancels, menu(kCmdPrintCalibrationReports)}},
        {{"EuCommentOptionsDialog", "", "conversion/ui/eu_comment_options_dialog.cpp", P::OverOwner, "Vexa-9",
          Keys{true, true, 2}, menu(kCmdCommentFieldOptions), "Cancel is its default button"}},
        {{"SampleRateOptionsDialog", "Sample Rate Options", "conversion/ui/sample_rate_options_dialog.cpp",
          P::OverOwner, "Vexa-9", kOkAndCancel, menu(kCmdSampleRateOptions)}},
        {{"UpdateOptionsDialog", "VEXA-Update Options", "conversion/ui/update_options_dialog.cpp", P::OverOwner,
          "Vexa-9", kOkAndCancel, menu(kCmdUpdateOptions)}},
        // The group editors.
        {{"PropertySheetDialog", "Edit General Information", "groups/ui/general_info_sheet.cpp", P::OverOwner,
          "Vexa-9", kOkAndCancel, menu(kCmdEditGeneral)}},
        {{"PropertySheetDialog", "Edit Transmission Attributes", "groups/ui/transmission_sheet.cpp", P::OverOwner,
          "Vexa-9", kOkAndCancel, menu(kCmdEditTransmission)}},
        {{"PropertySheetDialog", "Edit Recorder/Reproducer Attributes", "groups/ui/recorder_sheet.cpp", P::OverOwner,
          "Vexa-9", kOkAndCancel, menu(kCmdEditRecorder)}},
        {{"MultiplexDialog", "Multiplex/Modulation", "groups/ui/multiplex_dialog.cpp", P::OverOwner, "Vexa-9",
          kOkAndCancel,
          [](Route& r) {
              r.Start([&main = r.main] { main.RunCommand(kCmdEditMultiplex); })
                  .On("SelectPickerDialog", "Select Data Source", [](QWidget* w) {
                      ClickLine(w, 806, 0);
                      Click(w, 1);
                  });
          }}},
        {{"SectionTextDialog", "", "groups/ui/section_text_dialog.cpp", P::OverOwner, "Vexa-9", kEscapeCancels,
          menu(kCmdEditHardware)}},
        {{"PropertySheetDialog", "Edit Packet Attributes|Packet4", "groups/ui/packet_editor.cpp", P::OverOwner,
          "Edit Packet Attributes", kOkAndCancel, [](Route& r) { ToPcmDisplay(r, "PKT1"); }}},
        {{"QDialog", "#GenericEditDialog", "groups/ui/packet_editor.cpp", P::OverOwner, "Edit Packet Attributes",
          kEscapeCancels,
          [](Route& r) {
              ToPcmDisplay(r, "PKT1").On("PropertySheetDialog", "Edit Packet Attributes|Packet4", [](QWidget* w) {
                  Page(w, 4);
                  auto* tree = w->findChild<QTreeWidget*>(ControlName(kPacketTreeId));
                  ASSERT_NE(tree, nullptr);
                  tree->expandAll();
                  QTreeWidgetItem* packet = tree->topLevelItem(0) ? tree->topLevelItem(0)->child(0) : nullptr;
                  ASSERT_NE(packet, nullptr);
                  DoubleClickItem(packet->child(packet->childCount() - 1));
              });
          }}},
        // Windows of the 106-11 document.
        {{"PropertySheetDialog", "Edit Message Attributes", "groups/ui/message_editor.cpp", P::OverOwner, "Vexa-9",
          kOkAndCancel,
          [](Route& r) { r.Start([&main = r.main] { (void)EditStreamFormat(&main, main.Interaction(), "MSG1"); }); }},
         kDocument2011},
        {{"MessageStreamDialog", "Edit Message Stream", "groups/ui/message_editor.cpp", P::OverOwner,
          "Edit Message Attributes", kOkAndCancel,
          [](Route& r) {
              r.Start([&main = r.main] { (void)EditStreamFormat(&main, main.Interaction(), "MSG1"); })
                  .On("PropertySheetDialog", "Edit Message Attributes", [](QWidget* w) {
                      auto* tree = w->findChild<QTreeWidget*>(ControlName(kMessageTreeId));
                      ASSERT_NE(tree, nullptr);
                      tree->expandAll();
                      DoubleClickItem(tree->topLevelItem(0) ? tree->topLevelItem(0)->child(0) : nullptr);
                  });
          }},
         kDocument2011},
        {{"MeasurementFilterDialog", "Edit Measurement Filter List", "pcm/ui/measurement_filter_dialog.cpp",
          P::OverOwner, "PCM Format Display", kOkAndCancel,
          [](Route& r) {
              ToPcmDisplay(r, "LINK3").On("PcmDisplayDialog", "PCM Format Display", [](QWidget* w) {
                  Command(w, kCmdFilterOverwriteList);
              });
          }},
         kDocument2011},
        {{"TaggedDataDialog", "Tagged Data Definitions", "pcm/ui/tagged_data_dialog.cpp", P::OverOwner,
          "PCM Format Display", kOkAndCancel,
          [](Route& r) {
              ToPcmDisplay(r, "LINK3").On("PcmDisplayDialog", "PCM Format Display", [](QWidget* w) {
                  Command(w, kCmdTaggedDataDefinitions);
              });
          }},
         kDocument2011},
        {{"QDialog", "#EditEntry", "pcm/ui/tagged_data_dialog.cpp", P::OverOwner, "Tagged Data Definitions",
          kOkAndCancel,
          [](Route& r) {
              ToPcmDisplay(r, "LINK3")
                  .On("PcmDisplayDialog", "PCM Format Display", [](QWidget* w) { Command(w, kCmdTaggedDataDefinitions); })
                  .On("TaggedDataDialog", "Tagged Data Definitions", [](QWidget* w) {
                      ClickLine(w, kTaggedListId, 0);
                      Click(w, kTaggedEditId);
                  });
          }},
         kDocument2011},
        {{"ListChoiceDialog", "", "toolkit/ui/list_choice_dialog.cpp", P::OverOwner, "Vexa-9", kOkAndCancel,
          [](Route& r) {
              // File > Export TMATS File As XML of a format of two ID counters asks which one to use.
              r.Before([] {
                   std::filesystem::path xml(Globals().currentFile);
                   std::filesystem::remove(xml.replace_extension(".xml"));
               })
                  .Start([&main = r.main] { main.RunCommand(kCmdExportXml); })
                  .On("SaveFileDialog", "", [](QWidget* w) { QMetaObject::invokeMethod(w, "accept"); });
          }},
         kDocument2011},
    };
    return table;
}

// ---- The test -------------------------------------------------------------------------------------------------

class WindowTableTest : public ::testing::TestWithParam<const TableRow*> {
protected:
    void SetUp() override
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        if (area.width() < 1280 || area.height() < 760)
            GTEST_SKIP() << "the window table runs on a screen of 1280 x 800 or larger";
        set_ = true;
        ResetGlobals();
        ResetWorkFolder();
        ::setenv("XDG_DATA_HOME", dir_.File("data").c_str(), 1);
        InstallWindowPlacementRule();
        main_ = std::make_unique<MainWindow>();
        ASSERT_TRUE(InitApplication(*main_));
        (void)ShowSplash(main_.get(), kSplashBitmapId, 0);  // as the first click would
        // The main window off the middle of the screen, so that a window placed over it is told from one
        // placed in the middle of the screen.
        main_->setGeometry(area.left() + 40, area.top() + 40, 800, 600);
        main_->show();
        test::WaitUntilPlaced(main_.get());
        const std::string path = dir_.File("flight.tma");
        std::filesystem::copy_file(test::FixturePath(GetParam()->document), path);
        ASSERT_TRUE(main_->OpenDroppedFiles({QUrl::fromLocalFile(QString::fromStdString(path))}));
        ASSERT_TRUE(Globals().fileOpen);
    }
    void TearDown() override
    {
        if (!set_)
            return;
        if (main_) {
            // A window left over by a failed row is answered No or cancelled, so that the close ends.
            QTimer answer;
            answer.setInterval(20);
            QObject::connect(&answer, &QTimer::timeout, [] {
                QWidget* front = QApplication::activeModalWidget();
                if (auto* box = qobject_cast<QMessageBox*>(front); box && box->isVisible()) {
                    ADD_FAILURE() << "a box was left: " << box->text().toStdString();
                    if (QAbstractButton* no = box->button(QMessageBox::No))
                        no->click();
                    else
                        box->close();
                } else if (auto* dialog = qobject_cast<QDialog*>(front); dialog && dialog->isVisible()) {
                    ADD_FAILURE() << "a window was left: " << dialog->windowTitle().toStdString();
                    dialog->reject();
                }
            });
            answer.start();
            Globals().changed = false;
            (void)main_->close();
            main_.reset();
        }
        RemoveWindowPlacementRule();
        RemoveWorkFolder();
        ::setenv("XDG_DATA_HOME", savedData_.c_str(), 1);
        DiscardAllProfiles();
        ResetGlobals();
    }
    test::TempDir dir_;
    std::string savedData_ = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    std::unique_ptr<MainWindow> main_;
    bool set_ = false;  // set up: not skipped for the screen's size
};

std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += "  " + line + "\n";
    return all;
}

TEST_P(WindowTableTest, OpensOverItsOwnerWholeOnTheScreenAndTakesEnterAndEscape)
{
    const WindowRow& row = GetParam()->row;
    if (!row.route)
        GTEST_SKIP() << row.kind << " '" << row.title << "' is not opened by the table: " << row.why;
    std::vector<int> keys;
    if (row.keys.escape)
        keys.push_back(Qt::Key_Escape);
    if (row.keys.enter)
        keys.push_back(Qt::Key_Return);
    if (keys.empty())
        keys.push_back(0);
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i] == Qt::Key_Escape ? "Escape" : keys[i] == Qt::Key_Return ? "Enter" : "opened");
        Route route(*main_);
        row.route(route);
        WindowTableRun run(row, route, keys[i], i == 0);
        run.Run();
        ASSERT_TRUE(run.reached) << "the window did not open; the windows met:\n" << Joined(run.seen);
        EXPECT_TRUE(run.faults.empty()) << Joined(run.faults) << "the windows met:\n" << Joined(run.seen);
        if (keys[i] == Qt::Key_Escape) {
            EXPECT_TRUE(run.closedByKey) << "Escape did not close it";
        } else if (keys[i] == Qt::Key_Return) {
            EXPECT_TRUE(run.okPressed) << "Enter did not press its default button " << row.keys.enterPresses;
        }
    }
}

std::vector<const TableRow*> TableRows()
{
    std::vector<const TableRow*> rows;
    for (const TableRow& row : Table())
        rows.push_back(&row);
    return rows;
}

std::string RowName(const ::testing::TestParamInfo<const TableRow*>& param)
{
    const WindowRow& row = param.param->row;
    return test::ReadableTestName(std::string(row.kind) + " " + row.title) + "_" + std::to_string(param.index);
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowTableTest, ::testing::ValuesIn(TableRows()), RowName);

// ---- The table against the sources -----------------------------------------------------------------------------

// What the sources make: every class that is a dialog (Qt's or one of ours, at any depth), and per file
// the plain QDialogs it builds in a function, the Qt dialogs it builds as they are, and whether it runs a
// property sheet.
struct SourceWindows {
    std::map<std::string, std::string> classes;      // class -> its base
    std::map<std::string, std::string> classFiles;   // class -> the file that declares it
    std::map<std::string, int> plainDialogs;         // file -> QDialogs built in its functions
    std::set<std::pair<std::string, std::string>> qtDialogs;  // (file, Qt dialog class) built as it is
    std::set<std::string> sheetFiles;                // files that run a property sheet
};

SourceWindows ReadSourceWindows(const std::filesystem::path& root)
{
    const std::set<std::string> qtBases = {"QDialog",       "QMessageBox", "QInputDialog", "QFileDialog", "QPrintDialog",
                                           "QProgressDialog", "QColorDialog", "QFontDialog", "QErrorMessage", "QWizard"};
    const std::regex classDecl(R"(class\s+(\w+)\s*(?:final\s*)?:\s*public\s+(\w+))");
    const std::regex built(R"(\b(Q\w+)\s+\w+\s*\(|\bnew\s+(Q\w+)\s*\(|\b(Q\w+)::(?:information|question|warning|critical|about|get\w+)\s*\()");
    const std::regex sheet(R"(\bShowPropertySheet\s*\()");
    SourceWindows found;
    std::map<std::string, std::pair<std::string, std::string>> declared;  // class -> (base, file)
    std::vector<std::pair<std::string, std::string>> texts;
    // Windows are made in the ui folders only: no other folder sees Qt.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h") ||
            entry.path().parent_path().filename() != "ui")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        texts.emplace_back(std::filesystem::relative(entry.path(), root).generic_string(), text.str());
    }
    for (const auto& [file, text] : texts)
        for (std::sregex_iterator it(text.begin(), text.end(), classDecl), end; it != end; ++it)
            declared[(*it)[1]] = {(*it)[2], file};
    // A class is a dialog when its base is one, at any depth.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [name, baseAndFile] : declared)
            if (found.classes.count(name) == 0 &&
                (qtBases.count(baseAndFile.first) != 0 || found.classes.count(baseAndFile.first) != 0)) {
                found.classes[name] = baseAndFile.first;
                found.classFiles[name] = baseAndFile.second;
                grew = true;
            }
    }
    for (const auto& [file, text] : texts) {
        for (std::sregex_iterator it(text.begin(), text.end(), built), end; it != end; ++it) {
            const std::string qt = (*it)[1].matched ? (*it)[1] : (*it)[2].matched ? (*it)[2] : (*it)[3];
            if (qtBases.count(qt) == 0)
                continue;
            if (qt == "QDialog")
                ++found.plainDialogs[file];
            else
                found.qtDialogs.insert({file, qt});
        }
        if (file != "toolkit/ui/property_sheet.cpp" && file.find(".cpp") != std::string::npos &&
            std::regex_search(text, sheet))
            found.sheetFiles.insert(file);
    }
    return found;
}

// The same file pair: "bus/ui/bus_sheet.h" and "bus/ui/bus_sheet.cpp".
bool SameFilePair(const std::string& a, const std::string& b)
{
    return a.substr(0, a.rfind('.')) == b.substr(0, b.rfind('.'));
}

// Every window the sources make has its row, and every row names a window its source makes: a new dialog
// class, a dialog built in a function, a Qt dialog or a property sheet that the table does not list fails.
TEST(WindowTable, ListsEveryDialogAndSheetTheSourcesMake)
{
    const std::filesystem::path root = std::filesystem::path(VEXA_FIXTURES_DIR).parent_path().parent_path() / "src";
    ASSERT_TRUE(std::filesystem::is_directory(root)) << root;
    const SourceWindows found = ReadSourceWindows(root);
    ASSERT_GT(found.classes.size(), 30u) << "the sources were not read";
    std::set<std::string> bases;  // a class others derive from is listed by its derived classes' rows
    for (const auto& [name, base] : found.classes)
        bases.insert(base);
    const auto rowsOf = [](const std::string& kind, const std::string& source) {
        int count = 0;
        for (const TableRow& row : Table())
            if (row.row.kind == kind && (source.empty() || row.row.source == source))
                ++count;
        return count;
    };
    for (const auto& [name, base] : found.classes) {
        if (bases.count(name) == 0 || name == "PropertySheetDialog") {
            EXPECT_GT(rowsOf(name, ""), 0) << "no row for the dialog class " << name << " (" << found.classFiles.at(name)
                                            << ")";
        }
    }
    for (const auto& [file, count] : found.plainDialogs)
        EXPECT_GE(rowsOf("QDialog", file), count) << file << " builds " << count << " QDialog(s)";
    for (const auto& [file, qt] : found.qtDialogs)
        EXPECT_GT(rowsOf(qt, file), 0) << "no row for the " << qt << " of " << file;
    for (const std::string& file : found.sheetFiles)
        EXPECT_GT(rowsOf("PropertySheetDialog", file), 0) << "no row for the property sheet of " << file;
    // And the other way: each row's window is made by its source.
    for (const TableRow& table : Table()) {
        const WindowRow& row = table.row;
        SCOPED_TRACE(std::string(row.kind) + " " + row.title);
        EXPECT_TRUE(std::filesystem::is_regular_file(root / row.source)) << row.source;
        const std::string kind = row.kind;
        if (kind == "QDialog") {
            EXPECT_GT(found.plainDialogs.count(row.source), 0u) << row.source << " builds no QDialog";
        } else if (kind == "PropertySheetDialog") {
            EXPECT_GT(found.sheetFiles.count(row.source), 0u) << row.source << " runs no property sheet";
        } else if (found.classes.count(kind) != 0) {
            EXPECT_TRUE(SameFilePair(found.classFiles.at(kind), row.source))
                << kind << " is declared in " << found.classFiles.at(kind) << ", not in " << row.source;
        } else {
            EXPECT_GT(found.qtDialogs.count({row.source, kind}), 0u) << row.source << " builds no " << kind;
        }
    }
}

}  // namespace
}  // namespace vexa
