#pragma once
// The Catalog Information window (frmCatalogInfo): the author, the creation date and the
// statistics on the General page, and the read-only protection with its password on the
// Protection page, which also says what each kind of catalog file gives (the kind of this
// catalog's file in bold). In read-only mode it only shows: the author cannot be edited, the Protection
// page is gone and OK changes nothing.

#include "core/catalog/Catalog.h"
#include "core/settings/MessageTable.h"

#include <QDialog>
#include <memory>

namespace Ui {
class frmCatalogInfo;
}

namespace dexorin::gui {

class CatalogInfoDialog : public QDialog {
    Q_OBJECT
public:
    CatalogInfoDialog(TCatalog& catalog, bool readOnly, const TMessageTable& messages,
                      QWidget* parent = nullptr);
    ~CatalogInfoDialog() override;

    // True once OK changed the catalog.
    [[nodiscard]] bool changedCatalog() const { return m_changed; }

    // OK checks the password first and stays open with a warning when it is refused.
    void done(int result) override;

private:
    std::unique_ptr<Ui::frmCatalogInfo> m_ui;
    TCatalog& m_catalog;
    const TMessageTable& m_messages;
    bool m_readOnly;
    bool m_changed = false;
};

} // namespace dexorin::gui
