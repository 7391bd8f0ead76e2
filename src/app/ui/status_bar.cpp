// src/app/ui/status_bar.cpp: status parts fitted to their texts, the progress bar and the file panes.
#include "app/ui/status_bar.h"

#include <algorithm>

#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>

#include "document/app_globals.h"
#include "document/irig_edition.h"
#include "platform/text_format.h"
#include "toolkit/guarded_file.h"

namespace vexa {

namespace {

// The room a label needs around its text.
constexpr int kPartPadding = 8;

}  // namespace

StatusBar& TheStatusBar()
{
    static StatusBar bar;
    return bar;
}

void StatusBar::CreateStatusBar(QMainWindow* parent, int controlId, int partCount)
{
    if (bar_ || parent == nullptr)
        return;
    bar_ = new QStatusBar(parent);
    bar_->setObjectName(QStringLiteral("id%1").arg(controlId));
    bar_->setSizeGripEnabled(true);
    parent->setStatusBar(bar_);
    parts_.clear();
    for (int i = 0; i < partCount; ++i) {
        auto* label = new QLabel(bar_);
        label->setObjectName(QStringLiteral("statusPart%1").arg(i));
        label->setTextFormat(Qt::PlainText);
        // The part before the last stretches; the others are as wide as their texts.
        bar_->addWidget(label, i == partCount - 2 ? 1 : 0);
        parts_.push_back(label);
    }
    minWidths_.fill(0);
    maxWidths_.fill(0);
    FitStatusParts();
}

void StatusBar::DestroyStatusBar()
{
    delete progress_.data();
    progress_ = nullptr;
    parts_.clear();
    bar_ = nullptr;
}

void StatusBar::SetStatusPartLimits(int part, int minChars, int maxChars)
{
    if (!bar_ || part < 0 || part >= static_cast<int>(minWidths_.size()))
        return;
    const int average = QFontMetrics(bar_->font()).averageCharWidth();
    minWidths_[static_cast<size_t>(part)] = minChars * average;
    maxWidths_[static_cast<size_t>(part)] = maxChars * average;
    FitStatusParts();
}

int StatusBar::TextWidth(int part) const
{
    const QLabel* label = parts_[static_cast<size_t>(part)];
    if (label->text().isEmpty())
        return 0;
    return QFontMetrics(label->font()).horizontalAdvance(label->text()) + kPartPadding;
}

int StatusBar::ClampStatusPartWidth(int part, int width) const
{
    const int minimum = minWidths_[static_cast<size_t>(part)];
    const int maximum = maxWidths_[static_cast<size_t>(part)];
    int result = width;
    if (width < minimum)
        result = minimum;
    else if (maximum > minimum && width > maximum)
        result = maximum;
    if (progress_ && part == progressPart_ && result == 0)
        result = maximum >= kStatusProgressWidth + 1 ? maximum : kStatusProgressWidth;
    return result;
}

void StatusBar::FitStatusParts()
{
    const int count = static_cast<int>(parts_.size());
    if (!bar_ || count <= 1)
        return;
    for (int i = 0; i < count; ++i) {
        QLabel* label = parts_[static_cast<size_t>(i)];
        if (i == count - 2) {
            // The stretching part takes the room that is left; its text never widens the window.
            label->setMinimumWidth(0);
            label->setMaximumWidth(QWIDGETSIZE_MAX);
            label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
            continue;
        }
        const int width = ClampStatusPartWidth(i, TextWidth(i));
        label->setFixedWidth(width);
        label->setVisible(width > 0);
    }
    if (progress_)
        progress_->setGeometry(parts_[static_cast<size_t>(progressPart_)]->rect());
}

int StatusBar::SetStatusText(int part, std::string_view text)
{
    if (!bar_ || part < 0 || part >= static_cast<int>(parts_.size()))
        return 0;
    parts_[static_cast<size_t>(part)]->setText(ShownToQt(text));
    FitStatusParts();
    return StatusTextFits(part, text) ? 1 : 0;
}

std::string StatusBar::PartText(int part) const
{
    if (!bar_ || part < 0 || part >= static_cast<int>(parts_.size()))
        return {};
    return FromQt(parts_[static_cast<size_t>(part)]->text());
}

void StatusBar::StatusProgress(int part, int percent)
{
    if (!bar_ || parts_.empty())
        return;
    if (percent < 0) {
        delete progress_.data();
        progress_ = nullptr;
        FitStatusParts();
        return;
    }
    if (!progress_) {
        progressPart_ = std::clamp(part, 0, static_cast<int>(parts_.size()) - 1);
        QLabel* host = parts_[static_cast<size_t>(progressPart_)];
        progress_ = new QProgressBar(host);
        progress_->setRange(0, 100);
        progress_->setTextVisible(false);
        FitStatusParts();
        host->setVisible(true);
        progress_->show();
    }
    progress_->setValue(std::min(percent, 100));
}

int StatusBar::ProgressValue() const
{
    return progress_ ? progress_->value() : -1;
}

int StatusBar::GetStatusPartWidth(int part) const
{
    if (!bar_ || part < 0 || part >= static_cast<int>(parts_.size()))
        return 0;
    const QLabel* label = parts_[static_cast<size_t>(part)];
    if (!label->isVisibleTo(bar_))
        return 0;
    // Parts of fixed width are known before the bar is laid out; the stretching part is not.
    return label->minimumWidth() == label->maximumWidth() ? label->minimumWidth() : label->width();
}

int StatusBar::GetStatusBarHeight() const
{
    return bar_ ? bar_->sizeHint().height() : 0;
}

bool StatusBar::StatusTextFits(int part, std::string_view text) const
{
    if (!bar_ || part < 0 || part >= static_cast<int>(parts_.size()))
        return false;
    const QLabel* label = parts_[static_cast<size_t>(part)];
    const int width = QFontMetrics(label->font()).horizontalAdvance(ShownToQt(text)) + kPartPadding;
    return width <= GetStatusPartWidth(part) || text.empty();
}

void UpdateStatusFileInfo()
{
    StatusBar& bar = TheStatusBar();
    if (!bar.Exists())
        return;
    const AppGlobals& globals = Globals();
    std::string fileText = "File: None";
    if (globals.fileOpen) {
        fileText = globals.newFile ? "New File Being Created" : "File: " + globals.currentFile;
        bar.SetStatusText(kStatusPartEdition, FormatText("IRIG 106-%2.2d %s", YearToIrigRev(globals.documentEdition),
                                                         globals.readOnly ? "(Read Only)" : ""));
    } else {
        bar.SetStatusText(kStatusPartEdition, "");
    }
    if (bar.SetStatusText(kStatusPartFile, fileText) == 0 && globals.fileOpen && !globals.newFile) {
        std::string drive, folder, name, extension;
        const int parts = SplitPath(globals.currentFile, &drive, &folder, &name, &extension);
        std::string shortened = "File: " + drive;
        if (parts & kSplitPathFolder)
            shortened += "/.../";
        shortened += name;
        if (parts & kSplitPathExtension)
            shortened += "." + extension;
        bar.SetStatusText(kStatusPartFile, shortened);
    }
}

}  // namespace vexa
