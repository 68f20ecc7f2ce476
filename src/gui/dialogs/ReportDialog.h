#pragma once
// Generate Report: the title, scope, depth and comments of a report, its template, the limits on
// the objects it lists and the columns it shows. "Export" checks what was typed; the window that
// opened the dialog asks for the output file and writes the report.

#include "core/report/HtmlReport.h"
#include "core/settings/Columns.h"
#include "core/settings/LanguageFile.h"
#include "core/settings/MessageTable.h"

#include <QDialog>
#include <QFont>
#include <memory>

namespace Ui {
class ReportDialog;
}

namespace dexorin::gui {

struct ReportContext {
    const TLanguageFile* Language = nullptr; // applied to the dialog; nullptr: English
    const TMessageTable* Messages = nullptr;
    QFont DialogFont;
    std::string TemplatesFolder; // "HTML Templates/" of the program data folder
    TColumnSet Columns;          // the search results list's columns; Visible = shown there
};

class ReportDialog : public QDialog {
    Q_OBJECT
public:
    ReportDialog(ReportContext context, QWidget* parent = nullptr);
    ~ReportDialog() override;

    // The report as the controls say, without OutputPath. Columns are the context's with Visible
    // set to each item's check. Meaningful after the dialog was accepted.
    [[nodiscard]] TReportRequest request() const;

protected:
    // "Export" is refused with a message while no template is there or the size limit is on and
    // its box holds no number that fits.
    void done(int result) override;

private:
    void fillColumns();

    std::unique_ptr<Ui::ReportDialog> m_ui;
    ReportContext m_context;
    std::vector<TReportTemplate> m_templates;
};

} // namespace dexorin::gui
