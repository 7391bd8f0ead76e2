// src/app/ui/main.cpp: entry point of the editor.
#include <QApplication>

#include "app/ui/main_window.h"
#include "platform/ini_file.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vexa-9"));
    vexa::MainWindow window;
    window.show();
    const int result = QApplication::exec();
    vexa::FlushAllProfiles();
    return result;
}
