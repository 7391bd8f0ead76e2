// src/app/ui/splash_window.h: the splash window of start-up and of closing at exit.
#pragma once

class QWidget;

namespace vexa {

/// The program's splash picture.
inline constexpr int kSplashBitmapId = 1;
/// How long the splash shows at start-up and while a file is closed at exit.
inline constexpr int kSplashMilliseconds = 750;

/// Shows the splash picture |bitmapId| for |milliseconds| centred over |owner|; below 1 ms closes a
/// showing splash (answers 1). A click closes it too. Answers 1 on success; 0 with a null owner, and
/// after the message "Unable to display Splash Screen" when one is already showing or the id is not 1.
int ShowSplash(QWidget* owner, int bitmapId, int milliseconds);

/// The splash window while it shows, else null.
[[nodiscard]] QWidget* SplashWindow();

}  // namespace vexa
