#pragma once
// What the desktop does for the program: open a file with its default application, show a folder
// or a file in the file manager, eject a medium. One small interface so tests record the calls
// instead of starting programs or talking to D-Bus.
//
// Paths come from catalogs and are untrusted: every implementation hands a path over as a single
// argument (a URI list, a D-Bus argument, one process argument), never through a shell, and never
// starts the file itself. A file or folder the desktop could not open (no program for it, or the
// program failed) is reported to OpenFailed while FailureContext lives; ejecting reports nothing.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

namespace dexorin::gui {

class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    // Opens path with the application the desktop associates with its type.
    virtual void openWithDefaultApplication(const std::string& path) = 0;
    // Shows folder in the file manager, pointing at item (a file inside it) when item is not empty.
    // A non-empty explorerProgram that names an existing file is started with the folder as its one
    // argument instead.
    virtual void showInFileManager(const std::string& folder, const std::string& item,
                                   const std::string& explorerProgram) = 0;
    // Unmounts the volume mounted at mountPoint from device and ejects its medium; without a known
    // device, the medium is found by its mount point.
    virtual void eject(const std::string& mountPoint, const std::string& device) = 0;

    // Set by the window that opens files: told the path (file or folder) nothing could open.
    QPointer<QObject> FailureContext;
    std::function<void(const std::string& path)> OpenFailed;
};

// The desktop of this session: "xdg-open" for files, watched to its end; the freedesktop
// file-manager D-Bus interface (ShowItems, ShowFolders), else "xdg-open" of the folder; udisks2 over the
// system bus (unmount, then eject the drive), else the "eject" program (with the device, or the mount point
// when the device is not known).
[[nodiscard]] std::unique_ptr<DesktopServices> makeSessionDesktopServices();

} // namespace dexorin::gui
