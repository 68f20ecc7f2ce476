#pragma once
// What the add, synchronise and open-on-media commands of the main window need from outside the
// window: the machine's volumes, the desktop, the file choosers, the insert-volume question and
// the sound player. The window makes the real ones on first use; tests replace any of them.

#include "core/browse/MediaPaths.h"
#include "core/scan/pipeline/ScanPipeline.h"
#include "gui/platform/DesktopServices.h"
#include "platform/Volumes.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace dexorin::gui {

class ScanProgressDialog;

struct ScanServices {
    std::shared_ptr<IVolumeTable> Volumes;
    std::shared_ptr<DesktopServices> Desktop;
    TPluginFolders Plugins;
    // Add Folder: a folder, or "" when the user cancelled.
    std::function<QString(QWidget* parent, const QString& title)> ChooseFolder;
    // Add File: the chosen files, none when the user cancelled.
    std::function<QStringList(QWidget* parent)> ChooseFiles;
    // "Inserting the volume...": Retry, Skip or Cancel.
    std::function<TInsertVolumeAnswer(QWidget* parent, const TInsertVolumeRequest& request)> AskInsertVolume;
    // Sees each progress window after its scan is set up and before it starts (tests hold the walk
    // here). Empty: nothing.
    std::function<void(ScanProgressDialog& dialog)> BeforeScan;
};

} // namespace dexorin::gui
