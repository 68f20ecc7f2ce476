#pragma once
// "Scan Parameters": the options of one addition on four pages (General, Archives, Descriptions,
// Plugins). It edits a copy of the options it is given, plug-in list included, so Cancel leaves
// every record as it was; OK makes the copy the result. Plug-in files found in the plug-in
// folders that the list does not name yet are offered enabled.

#include "core/scan/ScanTypes.h"
#include "core/scan/pipeline/ScanPipeline.h"
#include "core/settings/MessageTable.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QListWidget;

namespace Ui {
class frmScanParams;
}

namespace dexorin::gui {

class ScanParamsDialog : public QDialog {
    Q_OBJECT
public:
    ScanParamsDialog(const TScanOptions& options, const TPluginFolders& folders,
                     const TMessageTable& messages, QWidget* parent = nullptr);
    ~ScanParamsDialog() override;

    // The options as the dialog shows them; after OK, as the user left them.
    [[nodiscard]] const TScanOptions& options() const { return m_options; }

    void accept() override;

private:
    void fill();
    void store();
    void fillPluginLists();
    void updateEnabled();

    std::unique_ptr<Ui::frmScanParams> m_ui;
    TScanOptions m_options;
};

} // namespace dexorin::gui
