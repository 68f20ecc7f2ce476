// Editing the catalog by hand from the window: Add Group, Rename, Remove, Properties, and moving
// objects by drag and drop in the tree and the contents list.

#include "main/MainWindow.h"

namespace dexorin::gui {

bool MainWindow::runEditingCommand(QAction*, int)
{
    return false;
}

void MainWindow::setupDragAndDrop() {}

} // namespace dexorin::gui
