// src/toolkit/ui/file_dialogs.cpp: open and save file dialogs (QFileDialog) with extension handling.
#include "toolkit/ui/file_dialogs.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

#include "platform/text_format.h"
#include "toolkit/guarded_file.h"
#include "toolkit/ui/qt_user_interaction.h"

namespace vexa {

namespace {

// Every extension of a patterns text ("*.tma;*.tmt" -> tma, tmt), those holding '*' left out.
QStringList PatternExtensions(const QString& patterns)
{
    QStringList extensions;
    for (const QString& pattern : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype dot = pattern.indexOf(QLatin1Char('.'));
        const QString extension = dot < 0 ? QString() : pattern.mid(dot + 1).trimmed();
        if (!extension.isEmpty() && !extension.contains(QLatin1Char('*')))
            extensions << extension;
    }
    return extensions;
}

QStringList PatternsOfEntries(std::string_view filter)
{
    QStringList patterns;
    const std::vector<std::string_view> texts = FilterTexts(filter);
    for (size_t i = 1; i < texts.size(); i += 2)
        patterns << ToQt(texts[i]);
    return patterns;
}

int SelectedEntry(QFileDialog& dialog)
{
    return static_cast<int>(dialog.nameFilters().indexOf(dialog.selectedNameFilter())) + 1;
}

// On a change of the file type the typed name takes the first extension of the new entry.
void ApplyTypeChange(QFileDialog& dialog, const QStringList& patterns, const QString& nameFilter)
{
    const qsizetype entry = dialog.nameFilters().indexOf(nameFilter);
    if (entry < 0 || entry >= patterns.size())
        return;
    const QStringList extensions = PatternExtensions(patterns[entry]);
    const QStringList selected = dialog.selectedFiles();
    QString name = selected.isEmpty() ? QString() : QFileInfo(selected.first()).fileName().trimmed();
    if (extensions.isEmpty() || name.isEmpty())
        return;
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0)
        name += QLatin1Char('.') + extensions.first();
    else if (!extensions.contains(name.mid(dot + 1)))
        name = name.left(dot + 1) + extensions.first();
    dialog.selectFile(name);
}

bool IsFolder(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A folder chosen by a name that is not UTF-8 cannot be entered: Qt looks for the name it shows.
void ReportUnlistedFolder(QWidget* owner, const QString& shown)
{
    QtUserInteraction ui(owner);
    (void)ui.ShowMessage("Vexa-9",
                         "The folder '" + PathFromQt(shown) +
                             "' cannot be opened here: its name holds bytes that are not UTF-8. Drop the file on the "
                             "window, or rename the folder.",
                         kButtonsOk | kIconInformation);
}

// The names in |folder| that Qt cannot show as they are (bytes that are not UTF-8): its dialog leaves them out.
int UnshownNames(const QString& folder)
{
    int count = 0;
    if (DIR* listing = ::opendir(PathFromQt(folder).c_str())) {
        while (const dirent* entry = ::readdir(listing))
            count += QFile::encodeName(QFile::decodeName(entry->d_name)) != QByteArray(entry->d_name) ? 1 : 0;
        ::closedir(listing);
    }
    return count;
}

// The file dialog of the program: a name the user chose resolved as the file system names it
// (PathFromQtChecked), the file of the folder that Qt shows under that name taken as a drop takes it, and a
// name that cannot be told from another said so, the dialog staying open. Names the dialog cannot list (Qt
// leaves out names that are not UTF-8) are said below the list, with what the user can do instead.
class ResolvingFileDialog : public QFileDialog {
public:
    ResolvingFileDialog(QWidget* owner, bool newName) : QFileDialog(owner), newName_(newName)
    {
        setOption(QFileDialog::DontUseNativeDialog);
        note_ = new QLabel(this);
        note_->setObjectName(QStringLiteral("unshownNames"));
        note_->setWordWrap(true);
        note_->hide();
        if (auto* grid = qobject_cast<QGridLayout*>(layout()))
            grid->addWidget(note_, grid->rowCount(), 0, 1, grid->columnCount());
        connect(this, &QFileDialog::directoryEntered, this, &ResolvingFileDialog::SayUnshownNames);
    }

    /// The path chosen, as the file system names it; empty before OK.
    [[nodiscard]] const std::string& Chosen() const { return chosen_; }

    /// Says below the list how many names of |folder| it leaves out, and why.
    void SayUnshownNames(const QString& folder)
    {
        const int count = UnshownNames(folder);
        note_->setText(ShownToQt(FormatText(
            "%d name%s in this folder cannot be shown here: %s bytes that are not UTF-8. Drop such a file on the "
            "window to open it, or rename it.",
            count, count == 1 ? "" : "s", count == 1 ? "it holds" : "they hold")));
        note_->setVisible(count > 0);
    }

protected:
    // Resolves |shown| into Chosen(); false (said, the dialog stays open) when it cannot be.
    bool Resolve(const QString& shown)
    {
        if (PathFromQtChecked(shown, chosen_, newName_))
            return true;
        ReportUnreachableName(this, shown);
        return false;
    }

    std::string chosen_;

private:
    bool newName_;
    QLabel* note_ = nullptr;
};

// The open dialog takes a name that is not UTF-8 itself: Qt's own check would look for the name it shows
// and say the file was not found.
class OpenFileDialog : public ResolvingFileDialog {
public:
    explicit OpenFileDialog(QWidget* owner) : ResolvingFileDialog(owner, false) {}

    void accept() override
    {
        const QStringList selected = selectedFiles();
        if (selected.size() != 1 || !selected.first().contains(QChar(0xFFFD))) {
            QFileDialog::accept();
            return;
        }
        if (!Resolve(selected.first()))
            return;
        if (IsFolder(chosen_)) {
            ReportUnlistedFolder(this, selected.first());
            return;
        }
        QDialog::accept();
    }
};

// The save dialog asks before it replaces a file under the name it answers: the typed name with the
// extension that OK appends. (The file dialog's own question would see the typed name only, so a
// name typed without extension would replace "name.tma" unasked.) A name that is not UTF-8 is the file
// of that name, not a new one under the name Qt shows.
class SaveFileDialog : public ResolvingFileDialog {
public:
    SaveFileDialog(QWidget* owner, std::string_view filter, bool confirmOverwrite)
        : ResolvingFileDialog(owner, true), filter_(filter), confirmOverwrite_(confirmOverwrite)
    {
    }

    void accept() override
    {
        const QStringList selected = selectedFiles();
        if (selected.isEmpty() || QFileInfo(selected.first()).isDir()) {
            QFileDialog::accept();  // into the folder
            return;
        }
        std::string folder;
        if (selected.first().contains(QChar(0xFFFD)) && PathFromQtChecked(selected.first(), folder) &&
            IsFolder(folder)) {
            ReportUnlistedFolder(this, selected.first());
            return;
        }
        if (!Resolve(SaveDialogName(*this, filter_)))
            return;
        struct stat info {};
        if (confirmOverwrite_ && ::stat(chosen_.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) &&
            !ConfirmReplace(chosen_))
            return;  // the dialog stays open for another name
        QFileDialog::accept();
    }

private:
    bool ConfirmReplace(const std::string& target)
    {
        QtUserInteraction ui(this);
        const std::string text =
            PathFromQt(QFileInfo(PathToQt(target)).fileName()) + " already exists.\nDo you want to replace it?";
        return ui.ShowMessage(FromQt(windowTitle()), text, kButtonsYesNo | kIconExclamation | kDefaultButton2) ==
               Answer::Yes;
    }

    std::string filter_;
    bool confirmOverwrite_;
};

}  // namespace

QStringList QtNameFilters(std::string_view filter)
{
    QStringList filters;
    const std::vector<std::string_view> texts = FilterTexts(filter);
    for (size_t i = 0; i + 1 < texts.size(); i += 2) {
        QString description = ToQt(texts[i]);
        if (description.endsWith(QLatin1Char(')')) && description.contains(QLatin1Char('(')))
            description = description.left(description.lastIndexOf(QLatin1Char('('))).trimmed();
        QString patterns = ToQt(texts[i + 1]);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return filters;
}

int ChooseOpenFile(QWidget* owner, std::string& path, std::string_view title, std::string_view filter,
                   int filterIndex, int flags)
{
    OpenFileDialog dialog(owner);
    dialog.setWindowTitle(ToQt(title));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode((flags & kFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    std::string folder;
    SplitPath(path, nullptr, &folder, nullptr, nullptr);
    if (!folder.empty())
        dialog.setDirectory(PathToQt(folder));
    const QStringList filters = QtNameFilters(filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters[std::clamp(filterIndex, 1, static_cast<int>(filters.size())) - 1]);
    }
    dialog.SayUnshownNames(dialog.directory().absolutePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        path.clear();
        return 0;
    }
    // A name Qt shows like another (bytes that are not UTF-8) is never taken for that other file.
    if (!dialog.Chosen().empty())
        path = dialog.Chosen();
    else if (!PathFromQtChecked(dialog.selectedFiles().first(), path)) {
        ReportUnreachableName(owner, dialog.selectedFiles().first());
        return 0;
    }
    return filters.isEmpty() ? 1 : std::max(SelectedEntry(dialog), 1);
}

int PrepareSaveDialog(QFileDialog& dialog, const std::string& path, std::string_view title, std::string_view filter,
                      int filterIndex)
{
    dialog.setWindowTitle(ToQt(title));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    std::string folder, name, extension;
    const int parts = SplitPath(path, nullptr, &folder, &name, &extension);
    if (!folder.empty())
        dialog.setDirectory(PathToQt(folder));
    int entry = filterIndex < 1 ? 1 : filterIndex;
    if ((parts & kSplitPathExtension) && !extension.empty()) {
        std::string wanted = extension;
        if (const int found = FilterExtension(wanted, filter, 0); found > 0)
            entry = found;
    }
    const QStringList filters = QtNameFilters(filter);
    if (!filters.isEmpty()) {
        entry = std::min(entry, static_cast<int>(filters.size()));
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters[entry - 1]);
    }
    if (!name.empty())
        dialog.selectFile(PathToQt(extension.empty() ? name : name + "." + extension));
    const QStringList patterns = PatternsOfEntries(filter);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, patterns](const QString& nameFilter) { ApplyTypeChange(dialog, patterns, nameFilter); });
    return entry;
}

QString SaveDialogName(QFileDialog& dialog, std::string_view filter)
{
    const QStringList selected = dialog.selectedFiles();
    if (selected.isEmpty())
        return {};
    QString name = selected.first();
    std::string extension;
    if (SplitPath(PathFromQt(name), nullptr, nullptr, nullptr, nullptr) & kSplitPathExtension)
        return name;
    if (FilterExtension(extension, filter, SelectedEntry(dialog)) > 0 && !extension.empty())
        name += QLatin1Char('.') + ToQt(extension);
    return name;
}

std::string SaveDialogResult(QFileDialog& dialog, std::string_view filter)
{
    if (auto* resolving = dynamic_cast<ResolvingFileDialog*>(&dialog); resolving && !resolving->Chosen().empty())
        return resolving->Chosen();
    std::string result;
    return PathFromQtChecked(SaveDialogName(dialog, filter), result, true) ? result : std::string();
}

int ChooseSaveFile(QWidget* owner, std::string& path, std::string_view title, std::string_view filter,
                   int filterIndex, int flags)
{
    SaveFileDialog dialog(owner, filter, (flags & kFileOverwritePrompt) != 0);
    PrepareSaveDialog(dialog, path, title, filter, filterIndex);
    // Without the flag the caller's guarded opening asks; with it, SaveFileDialog asks itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.SayUnshownNames(dialog.directory().absolutePath());
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    path = SaveDialogResult(dialog, filter);
    return path.empty() ? 0 : std::max(SelectedEntry(dialog), 1);
}

}  // namespace vexa
