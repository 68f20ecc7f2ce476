/*
 * Lists the stored query names of a settings file and deletes one or all of them. Each deletion
 * reads the file anew, changes it and saves it, and only then does fill rebuild the list, so the
 * rows mirror the file. rowChanged keeps the Delete button and the filename label in step with the
 * current row.
 */
#include "gui/search/TemplatesDialog.h"

#include "core/search/StoredQueries.h"
#include "core/settings/SettingsFile.h"
#include "gui/LanguageApplier.h"
#include "gui/Prompter.h"
#include "gui/QtText.h"
#include "ui_TemplatesDialog.h"

namespace dexorin::gui {

TemplatesDialog::TemplatesDialog(std::string settingsPath, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmTemplates>()), m_settingsPath(std::move(settingsPath))
{
    m_ui->setupUi(this);
    m_ui->lbTemplates->setProperty(kRuntimeItems, true);
    connect(m_ui->lbTemplates, &QListWidget::currentRowChanged, this, &TemplatesDialog::rowChanged);
    connect(m_ui->btnDelete, &QPushButton::clicked, this, &TemplatesDialog::deleteSelected);
    connect(m_ui->btnDeleteAll, &QPushButton::clicked, this, &TemplatesDialog::deleteAll);
    connect(m_ui->btnClose, &QPushButton::clicked, this, &QDialog::accept);
    fill();
}

TemplatesDialog::~TemplatesDialog() = default;

void TemplatesDialog::fill()
{
    const TIniFile ini = ReadSettingsFile(m_settingsPath);
    m_ui->lbTemplates->clear();
    for (const std::string& name : StoredQueryNames(ini))
        m_ui->lbTemplates->addItem(toQ(name));
    // The first row is selected when there is one. rowChanged is also called directly, because
    // setting -1 on an empty list emits no currentRowChanged.
    m_ui->lbTemplates->setCurrentRow(m_ui->lbTemplates->count() > 0 ? 0 : -1);
    rowChanged();
}

void TemplatesDialog::rowChanged()
{
    const QListWidgetItem* row = m_ui->lbTemplates->currentItem();
    m_ui->btnDelete->setEnabled(row != nullptr);
    m_ui->pnTemplateFilename->setText(
        row ? toQ(StoredQueryFilename(ReadSettingsFile(m_settingsPath), toStd(row->text()))) : QString());
}

void TemplatesDialog::deleteSelected()
{
    const QListWidgetItem* row = m_ui->lbTemplates->currentItem();
    if (!row) return;
    TIniFile ini = ReadSettingsFile(m_settingsPath);
    DeleteQuery(ini, toStd(row->text()));
    // If the save fails, the error is shown and the list keeps its rows.
    if (const Status saved = ini.SaveToFile(m_settingsPath); !saved) {
        prompter().showError(this, toQ(saved.message()));
        return;
    }
    // Rows of the same name (a query whose keys were split) go with it.
    fill();
}

void TemplatesDialog::deleteAll()
{
    TIniFile ini = ReadSettingsFile(m_settingsPath);
    DeleteAllQueries(ini);
    if (const Status saved = ini.SaveToFile(m_settingsPath); !saved) {
        prompter().showError(this, toQ(saved.message()));
        return;
    }
    fill();
}

} // namespace dexorin::gui
