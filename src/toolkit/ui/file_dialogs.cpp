// src/toolkit/ui/file_dialogs.cpp: open and save file dialogs (QFileDialog) with extension handling.
#include "toolkit/ui/file_dialogs.h"

#include <algorithm>
#include <vector>

#include <QFileDialog>
#include <QFileInfo>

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

// The save dialog asks before it replaces a file under the name it answers: the typed name with the
// extension that OK appends. (The file dialog's own question would see the typed name only, so a
// name typed without extension would replace "name.tma" unasked.)
class SaveFileDialog : public QFileDialog {
public:
    SaveFileDialog(QWidget* owner, std::string_view filter, bool confirmOverwrite)
        : QFileDialog(owner), filter_(filter), confirmOverwrite_(confirmOverwrite)
    {
    }

    void accept() override
    {
        const QStringList selected = selectedFiles();
        if (confirmOverwrite_ && !selected.isEmpty() && !QFileInfo(selected.first()).isDir()) {
            const QFileInfo target(PathToQt(SaveDialogResult(*this, filter_)));
            if (target.exists() && !target.isDir() && !ConfirmReplace(target))
                return;  // the dialog stays open for another name
        }
        QFileDialog::accept();
    }

private:
    bool ConfirmReplace(const QFileInfo& target)
    {
        QtUserInteraction ui(this);
        const std::string text = PathFromQt(target.fileName()) + " already exists.\nDo you want to replace it?";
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
    QFileDialog dialog(owner, ToQt(title));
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
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        path.clear();
        return 0;
    }
    // A name Qt shows like another (bytes that are not UTF-8) is never taken for that other file.
    if (!PathFromQtChecked(dialog.selectedFiles().first(), path)) {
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

std::string SaveDialogResult(QFileDialog& dialog, std::string_view filter)
{
    const QStringList selected = dialog.selectedFiles();
    if (selected.isEmpty())
        return {};
    std::string result = PathFromQt(selected.first());
    std::string extension;
    if (SplitPath(result, nullptr, nullptr, nullptr, nullptr) & kSplitPathExtension)
        return result;
    if (FilterExtension(extension, filter, SelectedEntry(dialog)) > 0 && !extension.empty())
        result += "." + extension;
    return result;
}

int ChooseSaveFile(QWidget* owner, std::string& path, std::string_view title, std::string_view filter,
                   int filterIndex, int flags)
{
    SaveFileDialog dialog(owner, filter, (flags & kFileOverwritePrompt) != 0);
    PrepareSaveDialog(dialog, path, title, filter, filterIndex);
    // Without the flag the caller's guarded opening asks; with it, SaveFileDialog asks itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    path = SaveDialogResult(dialog, filter);
    return path.empty() ? 0 : std::max(SelectedEntry(dialog), 1);
}

}  // namespace vexa
