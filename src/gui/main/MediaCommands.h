#pragma once
// The main window's commands that reach the media: Add Volume, Add Folder and Add File with the
// steps after a scan and the batch addition loop, Synchronize, Execute and Open In Explorer.

#include "core/browse/CommandStates.h"
#include "core/scan/pipeline/ScanPipeline.h"
#include "gui/main/ScanServices.h"

#include <QObject>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dexorin {
class TFSScanner;
struct TSyncChanges;
} // namespace dexorin

namespace dexorin::gui {

class Command;
class WindowContext;
enum class CommandPlace;

class MediaCommands : public QObject {
    Q_OBJECT
public:
    // properties: the command that shows the new disk's or folder's properties after a scan.
    MediaCommands(WindowContext& context, Command* properties);
    ~MediaCommands() override;

    struct Actions {
        Command *AddVolume, *AddFolder, *AddFile, *Sync, *Execute, *OpeninExplorer;
    };
    [[nodiscard]] const Actions& actions() const { return m_act; }

    // The services those commands use, made on first use; tests replace them before a command.
    [[nodiscard]] ScanServices& services();

private:
    enum class AddKind { Volume, Folder, File };

    void applyStates(const TCommandStates& s);
    [[nodiscard]] TBrowseSelection scanSelection(CommandPlace place) const;
    TTreeNode* startAddCommand();
    void addVolumes();
    void addFolders();
    void addFiles();
    // Scans paths in the progress window; nullopt when the user cancelled.
    std::optional<TOwnedObjects> scanInDialog(std::vector<std::string> paths, const TScanOptions& options);
    void reportScanTrouble(const TFSScanner& scanner);
    bool addScanned(std::vector<std::string> paths, const TScanOptions& options, TTreeNode* target);
    bool afterScan(AddKind kind, const TVolume* volume);
    void showTreeChanges(TTreeNode* select);
    void synchronize(CommandPlace place);
    void showSyncSummary(const TSyncChanges& changes);
    void openOnMedia(bool explore, CommandPlace place);
    TInsertVolumeAnswer askInsertVolume(const TInsertVolumeRequest& request);

    WindowContext& m_ctx;
    Command* m_properties;
    Actions m_act{};
    std::unique_ptr<ScanServices> m_services;
};

} // namespace dexorin::gui
