#pragma once
// "Add New Volume": the machine's volumes as "type name (mount point)" with their images; the
// selected one's label, disk space and file system; "Change Parameters..." for the options of
// this addition (a copy of the program's). OK only for a volume that answers.

#include "core/scan/ScanTypes.h"
#include "core/scan/pipeline/ScanPipeline.h"
#include "core/settings/MessageTable.h"
#include "platform/Volumes.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Ui {
class frmAddVolume;
}

namespace dexorin::gui {

// The type name a volume is listed under ("Local Disk", "CD Drive", ...).
[[nodiscard]] QString volumeTypeName(std::uint8_t driveType);

class AddVolumeDialog : public QDialog {
    Q_OBJECT
public:
    // volumes must outlive the dialog. translate is applied to the dialogs it opens.
    AddVolumeDialog(IVolumeTable& volumes, const TScanOptions& options, TPluginFolders plugins,
                    const TMessageTable& messages, std::function<void(QWidget*)> translate,
                    QWidget* parent = nullptr);
    ~AddVolumeDialog() override;

    // The selected volume, when it is ready.
    [[nodiscard]] std::optional<TVolume> selectedVolume() const;
    // This addition's options (changed by "Change Parameters...").
    [[nodiscard]] const TScanOptions& options() const { return m_options; }

private:
    void fillVolumes();
    void volumeSelected();
    void changeParameters();

    std::unique_ptr<Ui::frmAddVolume> m_ui;
    IVolumeTable& m_volumes;
    TScanOptions m_options;
    TPluginFolders m_plugins;
    const TMessageTable& m_messages;
    std::function<void(QWidget*)> m_translate;
    std::vector<TVolume> m_list;
    bool m_ready = false;
};

} // namespace dexorin::gui
