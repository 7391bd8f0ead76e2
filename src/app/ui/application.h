// src/app/ui/application.h: the program from start-up to exit: server switches, settings, work folder.
#pragma once

namespace vexa {

class MainWindow;

/// The whole program: a server switch on the command line ends it at once with 0 (no window, no
/// work folder, nothing else read); otherwise the main window runs until it is closed. Answers the
/// exit code.
[[nodiscard]] int RunVexa9(int argc, char** argv);

/// The start-up sequence on |window|: support folder and settings, placement, splash, work folder,
/// status panes, start-up notice. False (after closing the application) when the program cannot run.
[[nodiscard]] bool InitApplication(MainWindow& window);

/// Reads the user INI file into the globals and the menu; false stops the start-up (the support
/// folder could not be made, or the user refused a screen below 800 x 600).
[[nodiscard]] bool LoadSettings(MainWindow& window);

/// Closes the open document (|ask|: with the save question; the user may keep it, then the program
/// stays and 0 is answered), writes the settings that change at exit, removes the work folder and
/// closes the About box. Answers 1 when the application may end.
[[nodiscard]] int CloseApplication(MainWindow& window, bool ask);

/// The end of the desktop session asks whether it may go on: refused, with the "still active" box,
/// while a command or editor runs (its work files must stay); otherwise unsaved changes are asked
/// about (the document is closed, or the user keeps it and the session end is refused).
[[nodiscard]] bool QueryEndSession(MainWindow& window);

/// Shows the start-up notice "welcome.txt", when there is one with text, in a plain box.
void ShowWelcomeText(MainWindow& window);

}  // namespace vexa
