// tests/app/ui/main_window_test.cpp: the main window as the user first sees it.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/ui/main_window.h"

namespace vexa {
namespace {

TEST(MainWindow, OpensWithItsTitleAndClosesCleanly)
{
    MainWindow window;
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(window.windowTitle().toStdString(), "Vexa-9 - TMATS Editor");
    EXPECT_FALSE(window.windowIcon().isNull());  // the About box shows it too
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace vexa
