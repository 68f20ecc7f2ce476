#pragma once
// "Manage Stored Queries": the Templates window lists the stored queries of the settings file and
// deletes one or all of them. Every change is written to the file at once.

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class frmTemplates;
}

namespace dexorin::gui {

class TemplatesDialog : public QDialog {
    Q_OBJECT
public:
    // settingsPath: the settings file whose "Templates" section is listed.
    TemplatesDialog(std::string settingsPath, QWidget* parent = nullptr);
    ~TemplatesDialog() override;

    // "Delete": removes every key of the selected query and its row.
    void deleteSelected();
    // "Delete All": removes every stored query.
    void deleteAll();

private:
    void fill();
    void rowChanged();

    std::unique_ptr<Ui::frmTemplates> m_ui;
    std::string m_settingsPath;
};

} // namespace dexorin::gui
