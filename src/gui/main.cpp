// dexorin: the desktop program.

#include "gui/Application.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return dexorin::gui::runProgram(app);
}
