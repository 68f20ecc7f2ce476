#pragma once
// "Inserting the volume...": asks the user to insert the medium of a catalogued object, showing
// the volume's label, serial number and drive type. Retry (the default) looks again, Skip passes
// over the object, Cancel (also Escape) ends the command.

#include "core/browse/MediaPaths.h"
#include "core/settings/MessageTable.h"

#include <QDialog>
#include <memory>

namespace Ui {
class frmInsertVolume;
}

namespace dexorin::gui {

class InsertVolumeDialog : public QDialog {
    Q_OBJECT
public:
    enum Result { Cancelled = QDialog::Rejected, Retry = 1, Skip = 2 };

    explicit InsertVolumeDialog(QWidget* parent = nullptr);
    ~InsertVolumeDialog() override;

    // Fills the texts; call after the language was applied (the heading's "%s" is the caption).
    void fill(const TInsertVolumeRequest& request, const TMessageTable& messages);
    [[nodiscard]] TInsertVolumeAnswer answer() const;

private:
    std::unique_ptr<Ui::frmInsertVolume> m_ui;
};

} // namespace dexorin::gui
