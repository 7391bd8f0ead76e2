// src/app/ui/main_window.cpp: the editor's main window.
#include "app/ui/main_window.h"

namespace vexa {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QString::fromLatin1(kMainWindowTitle));
    setObjectName(QStringLiteral("Vexa-9"));
    resize(800, 600);
}

}  // namespace vexa
