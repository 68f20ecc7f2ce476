#pragma once
// The Properties dialog (frmProperties): General, File Info, Volume Info and Summary pages over
// the core's description of one object or several (document/Properties.h). It always opens on
// its first page; the pages an object has no data for are left out.

#include "core/document/Properties.h"

#include <QDialog>
#include <memory>

namespace Ui {
class frmProperties;
}

namespace dexorin::gui {

class PropertiesDialog : public QDialog {
    Q_OBJECT
public:
    PropertiesDialog(const TPropertiesView& view, const QIcon& icon, QWidget* parent = nullptr);
    ~PropertiesDialog() override;

    // The caption and comment as they stand, and whether the comment was edited.
    [[nodiscard]] TPropertiesEdit edit() const;

private:
    void fillSummary(const std::vector<TSummaryRow>& rows);

    std::unique_ptr<Ui::frmProperties> m_ui;
    bool m_commentEdited = false;
};

} // namespace dexorin::gui
