// src/app/ui/main_window.h: the editor's main window.
#pragma once

#include <QMainWindow>

namespace vexa {

/// The one main window of the program: menu, status bar and the tree of the open document.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

/// The window title of the main window.
inline constexpr const char* kMainWindowTitle = "Vexa-9 - TMATS Editor";

}  // namespace vexa
