// src/toolkit/ui/messages_window.cpp: the "Messages" window: list of lines, Print, Save As, Close Window.
#include "toolkit/ui/messages_window.h"

#include <algorithm>
#include <filesystem>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include "platform/file_stream.h"
#include "toolkit/guarded_file.h"
#include "toolkit/print_engine.h"
#include "toolkit/small_utilities.h"
#include "toolkit/ui/file_dialogs.h"
#include "toolkit/ui/print_job.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

constexpr int kWidestUnwrapped = 100;  // characters of a line shown on one line at the window's first size
constexpr const char* kSaveFilter = "Text Files\n*.txt\nAll Files\n*.*\n";

std::string TrimTrailingBlanks(std::string line)
{
    const size_t end = line.find_last_not_of(" \t\r\n");
    line.erase(end == std::string::npos ? 0 : end + 1);
    return line;
}

}  // namespace

MessagesWindow::MessagesWindow(QWidget* parent, const std::string& title, const std::string& heading)
    : QDialog(parent), heading_(heading)
{
    setWindowTitle(title.empty() ? QStringLiteral("Messages") : ShownToQt(title));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    BuildLayout();
    CenterWindowOnScreen(this);
}

// The list over the buttons, laid out so that each button shows its whole caption and resizing
// gives the list the room. The first size is 322 x 158 dialog units of the window's font, made wider
// by SetLines for longer lines.
void MessagesWindow::BuildLayout()
{
    const QFontMetrics metrics(font());
    const int baseX = std::max(1, metrics.averageCharWidth());
    const int baseY = std::max(1, metrics.height());
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("id%1").arg(kMessagesListId));
    // A line longer than the window is wide goes on over the next lines of its row: nothing is cut
    // and the window need not grow past the screen.
    list_->setWordWrap(true);
    list_->setTextElideMode(Qt::ElideNone);
    list_->setResizeMode(QListView::Adjust);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    print_ = new QPushButton(QStringLiteral("Print"), this);
    print_->setObjectName(QStringLiteral("id%1").arg(kMessagesPrintId));
    print_->setAutoDefault(false);
    saveAs_ = new QPushButton(QStringLiteral("Save As"), this);
    saveAs_->setObjectName(QStringLiteral("id%1").arg(kMessagesSaveAsId));
    saveAs_->setAutoDefault(false);
    close_ = new QPushButton(QStringLiteral("Close Window"), this);
    close_->setObjectName(QStringLiteral("id%1").arg(kMessagesCloseId));
    close_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(print_);
    buttons->addWidget(saveAs_);
    buttons->addStretch(1);
    buttons->addWidget(close_);
    auto* column = new QVBoxLayout(this);
    column->addWidget(list_, 1);
    column->addLayout(buttons);
    resize(322 * baseX / 4, 158 * baseY / 8);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    connect(print_, &QPushButton::clicked, this, &MessagesWindow::OnPrint);
    connect(saveAs_, &QPushButton::clicked, this, &MessagesWindow::OnSaveAs);
}

void MessagesWindow::SetLines(const std::vector<std::string>& lines)
{
    list_->clear();
    const QFontMetrics metrics(list_->font());
    int widest = 0;
    for (const std::string& line : lines) {
        const QString text = ShownToQt(TrimTrailingBlanks(line));
        widest = std::max(widest, metrics.horizontalAdvance(text));
        list_->addItem(text);
    }
    // Wide enough for the longest line up to about 100 characters (and the screen); longer lines wrap.
    const QMargins margins = layout()->contentsMargins();
    const int frame = margins.left() + margins.right() + 2 * list_->frameWidth();
    const int room = 2 * metrics.averageCharWidth() + list_->verticalScrollBar()->sizeHint().width();
    const QScreen* shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    const int screenRoom = shownOn ? shownOn->availableGeometry().width() - 40 : 1000;
    const int wanted = std::min({widest, kWidestUnwrapped * metrics.averageCharWidth(), screenRoom - frame - room});
    if (wanted + frame + room > width())
        resize(wanted + frame + room, height());
}

std::vector<std::string> MessagesWindow::Lines() const
{
    std::vector<std::string> lines;
    for (int i = 0; i < list_->count(); ++i)
        lines.push_back(FromQt(list_->item(i)->text()));
    return lines;
}

void MessagesWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();  // Esc leaves the window open; only Close Window and Enter end it
        return;
    }
    QDialog::keyPressEvent(event);
}

// Every line on the printed pages under the window's title and the heading; the first line that
// cannot be printed stops the printing, and the job ends with that outcome.
void MessagesWindow::OnPrint()
{
    if (BeginPrint(this) == 0)
        return;
    // The printed page is Windows-1252 text: a file name in the heading is printed as the window shows it.
    SetPrintTitles(FromQt(windowTitle()), FromQt(ShownToQt(heading_)));
    (void)SelectPrintFont("Arial", 10, 400);  // when it cannot be made, the job's own font prints
    bool printed = true;
    for (const std::string& line : Lines()) {
        printed = PrintPlainText(line + "\n");
        if (!printed)
            break;
    }
    (void)EndPrint(printed);
}

void MessagesWindow::OnSaveAs()
{
    std::string path;
    if (ChooseSaveFile(this, path, "Save Messages", kSaveFilter, 1, kFileHideReadOnly) == 0)
        return;
    QtUserInteraction ui(this);
    FileStream file = OpenFileGuarded(&ui, path, "w", 0);
    if (!file)
        return;
    bool written = true;
    for (const std::string& line : Lines())
        written = written && file.WriteLine(line);
    if (!file.Close() || !written)
        ui.ShowMessage("Unable To Save File", "Unable to write '" + path + "'.", kIconStop);
}

bool ReadMessageLines(const std::string& path, std::vector<std::string>& lines)
{
    FileStream file = FileStream::Open(path, "r");
    if (!file)
        return false;
    for (std::string line = ReadTextLine(file); !line.empty(); line = ReadTextLine(file))
        lines.push_back(TrimTrailingBlanks(std::move(line)));
    return true;
}

int ShowMessagesTextFile(QWidget* owner, const std::string& title, const std::string& heading,
                         const std::string& path)
{
    std::error_code error;
    if (path.empty() || std::filesystem::file_size(path, error) == 0 || error)
        return 0;
    std::vector<std::string> lines;
    if (!ReadMessageLines(path, lines))
        lines = {"Internal Error: Unable to display messages"};
    MessagesWindow window(owner, title, heading);
    window.SetLines(lines);
    window.exec();
    return 1;
}

int ShowMessagesFile(QWidget* owner, const std::string& title, const std::string& heading,
                     const std::string& path)
{
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error) || std::filesystem::file_size(path, error) == 0 ||
        error)
        return 0;
    const int shown = ShowMessagesTextFile(owner, title, heading, path);
    std::filesystem::remove(path, error);
    return shown;
}

}  // namespace vexa
