// src/toolkit/ui/file_dialogs.h: the open and save file dialogs with the program's filter lists.
#pragma once

#include <string>
#include <string_view>

#include <QStringList>

class QFileDialog;
class QWidget;

namespace vexa {

/// Dialog flags (the classic open-file flags that the program passes).
enum FileDialogFlags : int {
    kFileReadOnly = 0x1,
    kFileOverwritePrompt = 0x2,
    kFileHideReadOnly = 0x4,
    kFilePathMustExist = 0x800,
    kFileMustExist = 0x1000,
};

/// Qt name filters of a filter list (description and patterns texts in turn, each ended by a NUL or a
/// line feed): "TMATS Files (*.tma;*.tmt)" with "*.tma;*.tmt" gives "TMATS Files (*.tma *.tmt)".
[[nodiscard]] QStringList QtNameFilters(std::string_view filter);

/// The open-file dialog over |owner|: starts in the folder of |path|; OK stores the chosen file's full
/// path in |path| and answers the 1-based filter entry finally selected (1 without a filter); Cancel
/// empties |path| and answers 0. A |filterIndex| below 1 selects entry 1.
[[nodiscard]] int ChooseOpenFile(QWidget* owner, std::string& path, std::string_view title, std::string_view filter,
                                 int filterIndex, int flags);

/// The save-file dialog over |owner|: starts in the folder of |path| with its file name; an extension
/// that a filter entry has selects that entry. Changing the type gives the name the new entry's first
/// extension; OK appends the selected entry's extension to a name without one. With
/// kFileOverwritePrompt in |flags|, OK on a name whose file exists (after that append) asks whether to
/// replace it; No keeps the dialog open. Answers the entry selected and stores the name in |path|, or 0
/// on Cancel (|path| unchanged).
[[nodiscard]] int ChooseSaveFile(QWidget* owner, std::string& path, std::string_view title, std::string_view filter,
                                 int filterIndex, int flags);

/// Sets up |dialog| as ChooseSaveFile does, without running it (for the dialog's own tests and callers
/// that run it themselves). Answers the entry selected at the start.
int PrepareSaveDialog(QFileDialog& dialog, const std::string& path, std::string_view title, std::string_view filter,
                      int filterIndex);

/// The name |dialog| shows for OK: the selected file with the selected entry's extension appended when it
/// has none.
[[nodiscard]] QString SaveDialogName(QFileDialog& dialog, std::string_view filter);
/// The path |dialog| answers for OK: SaveDialogName as the file system names it (a name that is not
/// UTF-8 is the file Qt shows under it, PathFromQtChecked); empty when that cannot be told.
[[nodiscard]] std::string SaveDialogResult(QFileDialog& dialog, std::string_view filter);

}  // namespace vexa
