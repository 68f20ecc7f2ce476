#pragma once
// Start-up of the desktop program: the command line, the single-instance check and the main window.

#include "gui/main/MainWindow.h"

#include <QStringList>
#include <optional>

class QApplication;

namespace dexorin::gui {

// The command line without the program name: "/l" in any case followed by a language file, or a
// catalog path as the first argument.
[[nodiscard]] StartOptions parseCommandLine(const QStringList& arguments);

// The text "--help" (or "-h") and "--version" print instead of starting the program, or nullopt
// when the first argument is neither.
[[nodiscard]] std::optional<QString> informationRequested(const QStringList& arguments);

// Runs the program: ends at once when OneInstance is set and another copy answered (nothing is
// created or written), otherwise shows the main window until it closes. Gives the exit status.
int runProgram(QApplication& app);

} // namespace dexorin::gui
