// src/toolkit/ui/messages_window.h: the "Messages" window that shows (and consumes) a collected messages file.
#pragma once

#include <string>
#include <vector>

#include <QDialog>

class QListWidget;
class QPushButton;

namespace vexa {

/// Control ids of the window (objectName "id<N>").
inline constexpr int kMessagesListId = 101;
inline constexpr int kMessagesPrintId = 102;
inline constexpr int kMessagesSaveAsId = 103;
inline constexpr int kMessagesCloseId = 1;

/// The modal messages window: the lines of a file in a list, with Print (through the print job),
/// Save As and Close Window.
class MessagesWindow : public QDialog {
    Q_OBJECT
public:
    /// |title| empty gives "Messages"; |heading| is the subtitle of printed pages.
    MessagesWindow(QWidget* parent, const std::string& title, const std::string& heading);

    /// One entry per line, trailing blanks removed; the window widens for the longest line.
    void SetLines(const std::vector<std::string>& lines);
    /// The lines as shown, as Windows-1252 text (what Print and Save As write).
    [[nodiscard]] std::vector<std::string> Lines() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildLayout();
    void OnPrint();
    void OnSaveAs();

    std::string heading_;
    QListWidget* list_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* saveAs_ = nullptr;
    QPushButton* close_ = nullptr;
};

/// Reads |path| line by line, trailing blanks removed; false when it cannot be opened.
[[nodiscard]] bool ReadMessageLines(const std::string& path, std::vector<std::string>& lines);

/// Shows the file |path| in the messages window (modal over |owner|) when it exists and is not empty;
/// the file itself is left alone. Answers 1 when the window was shown and closed, else 0.
[[nodiscard]] int ShowMessagesTextFile(QWidget* owner, const std::string& title, const std::string& heading,
                                       const std::string& path);

/// ShowMessagesTextFile for the work file at |path| (a log), which is deleted once shown. 0 for an
/// empty path.
[[nodiscard]] int ShowMessagesFile(QWidget* owner, const std::string& title, const std::string& heading,
                                   const std::string& path);

}  // namespace vexa
