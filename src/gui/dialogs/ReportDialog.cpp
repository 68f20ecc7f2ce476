/*
 * Collects a TReportRequest from the Generate Report controls. The constructor builds the depth
 * list and applies the language and font. It links the scope buttons and the size and date
 * checkboxes to the controls they enable, loads the templates found in the templates folder and
 * fills the column list from the context's column set. On Export, done() keeps the dialog open
 * while no template is chosen or the size text does not parse. request() then reads every control
 * and maps each checked item back to its column through kColumnRole.
 */
#include "gui/dialogs/ReportDialog.h"

#include "core/report/ReportInput.h"
#include "core/util/Dates.h"
#include "gui/LanguageApplier.h"
#include "gui/Prompter.h"
#include "gui/QtText.h"
#include "ui_ReportDialog.h"

#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>

namespace dexorin::gui {

namespace {
constexpr int kColumnRole = Qt::UserRole + 1; // the column's index in the set; -1 for headings

// Headings of the column list: bold on the list's base colour with a grey line beneath.
class ColumnListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Items with a column index of 0 or more paint as usual. Headings (-1) are drawn here with a
    // 2-pixel inset and a grey line along the item's bottom edge.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.data(kColumnRole).toInt() >= 0) return QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->fillRect(option.rect, option.palette.base());
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(option.rect.adjusted(2, 0, -2, -1), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data().toString());
        painter->setPen(QColor(Qt::gray));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
};

// Takes the moment's own date and time fields, milliseconds included, and encodes them without any
// time-zone conversion.
double localDate(const QDateTime& moment)
{
    const QDate d = moment.date();
    const QTime t = moment.time();
    return EncodeDate({d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()});
}
} // namespace

ReportDialog::ReportDialog(ReportContext context, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::ReportDialog>()), m_context(std::move(context))
{
    m_ui->setupUi(this);
    auto& u = *m_ui;
    // "Levels Depth: 1" ... "Levels Depth: 100" are numbered from a prefix a language may change.
    u.cbDepth->addItems({QStringLiteral("Unlimited Depth"), QStringLiteral("Current Level Only")});
    // Counting from 1 and stopping before kReportDepthItems - 1 gives the list exactly
    // kReportDepthItems items, the two fixed ones included. Index 2 is then "Levels Depth: 1".
    for (int level = 1; level < kReportDepthItems - 1; ++level)
        u.cbDepth->addItem(QStringLiteral("Levels Depth: %1").arg(level));
    u.cbTemplate->setProperty(kRuntimeItems, true);
    u.lbColumns->setProperty(kRuntimeItems, true);
    if (m_context.Language)
        applyLanguage(this, *m_context.Language, &m_context.DialogFont);
    else
        setFont(m_context.DialogFont);

    u.edSize->setText(QStringLiteral("0"));
    // The validator lets in only digits, the empty text included; whether the number fits is
    // checked on Export by ParseReportSize.
    u.edSize->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), u.edSize));
    u.dtpFrom->setDateTime(QDateTime(QDate(2007, 3, 29), QTime(13, 31, 7)));
    u.dtpTo->setDateTime(QDateTime(QDate(2007, 3, 29), QTime(13, 31, 38)));
    u.cbSizeRelation->setCurrentIndex(0);
    u.cbSizeUnit->setCurrentIndex(0);
    u.cbDepth->setCurrentIndex(0);
    u.mmComments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    const auto follow = [this] {
        auto& v = *m_ui;
        v.lbDepth->setEnabled(v.rbCatalogContents->isChecked());
        v.cbDepth->setEnabled(v.rbCatalogContents->isChecked());
        for (QWidget* w : std::initializer_list<QWidget*>{v.cbSizeRelation, v.edSize, v.cbSizeUnit})
            w->setEnabled(v.chbFileSize->isChecked());
        for (QWidget* w : std::initializer_list<QWidget*>{v.lbDateFrom, v.dtpFrom, v.lbDateTo, v.dtpTo})
            w->setEnabled(v.chbFileDate->isChecked());
    };
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{u.rbCatalogContents, u.rbSearchResults,
                                                                      u.chbFileSize, u.chbFileDate})
        connect(b, &QAbstractButton::toggled, this, follow);
    // This runs once so the enabled states match the initial checks before any toggle fires.
    follow();
    connect(u.btnExport, &QPushButton::clicked, this, &QDialog::accept);
    connect(u.btnClose, &QPushButton::clicked, this, &QDialog::reject);

    m_templates = ListReportTemplates(m_context.TemplatesFolder);
    for (const TReportTemplate& t : m_templates)
        u.cbTemplate->addItem(toQ(t.Name));
    // With no templates the box has no current item; done() refuses that, and request() leaves
    // TemplatePath unset.
    u.cbTemplate->setCurrentIndex(m_templates.empty() ? -1 : 0);
    fillColumns();
}

ReportDialog::~ReportDialog() = default;

// Headings cannot be checked.
void ReportDialog::fillColumns()
{
    // Used when the context has no message table; being static, it is built once and shared by
    // every dialog.
    static const TMessageTable english;
    const TMessageTable& messages = m_context.Messages ? *m_context.Messages : english;
    QListWidget* list = m_ui->lbColumns;
    list->setItemDelegate(new ColumnListDelegate(list));
    for (const TReportColumnRow& row : ReportColumnRows(m_context.Columns, messages)) {
        auto* item = new QListWidgetItem(toQ(row.Text), list);
        if (row.Heading) {
            QFont bold = list->font();
            bold.setBold(true);
            item->setFont(bold);
            // Headings are only enabled, so they can be neither selected nor checked. Their role
            // of -1 tells the delegate and request() to skip them as columns.
            item->setFlags(Qt::ItemIsEnabled);
            item->setData(kColumnRole, -1);
        } else {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(row.Checked ? Qt::Checked : Qt::Unchecked);
            item->setData(kColumnRole, int(row.Column));
        }
    }
}

void ReportDialog::done(int result)
{
    if (result == QDialog::Accepted) {
        QString error;
        // Both an empty template list and an index of -1 are refused, so after acceptance
        // request() finds a template.
        if (m_templates.empty() || m_ui->cbTemplate->currentIndex() < 0)
            error =
                QStringLiteral("There is no HTML template in \"%1\".").arg(toQ(m_context.TemplatesFolder));
        else if (m_ui->chbFileSize->isChecked() &&
                 !ParseReportSize(toStd(m_ui->edSize->text()), m_ui->cbSizeUnit->currentIndex()))
            error = QStringLiteral("\"%1\" is not a valid file size.").arg(m_ui->edSize->text());
        if (!error.isEmpty()) {
            prompter().showError(this, error);
            // Returning without calling QDialog::done keeps the dialog open with the controls as
            // typed. Close and any other result always pass through.
            return;
        }
    }
    QDialog::done(result);
}

TReportRequest ReportDialog::request() const
{
    const auto& u = *m_ui;
    TReportRequest r;
    const int chosen = u.cbTemplate->currentIndex();
    if (chosen >= 0 && std::size_t(chosen) < m_templates.size())
        r.TemplatePath = m_templates[std::size_t(chosen)].Path;
    r.Title = toStd(u.edReportTitle->text());
    r.Comments = toStd(u.mmComments->toPlainText());
    r.CommentsFirst = u.chbCommentsFirst->isChecked();
    r.Scope = u.rbCatalogContents->isChecked() ? TReportScope::Catalog : TReportScope::SearchResults;
    r.Depth = ReportDepthOfItem(u.cbDepth->currentIndex());
    TReportLimits& l = r.Limits;
    l.Masks = SplitReportMasks(toStd(u.edFileName->text()));
    l.SizeOn = u.chbFileSize->isChecked();
    // currentIndex is -1 when the box has no current item; that is clamped to the first relation.
    l.SizeRelation = std::max(u.cbSizeRelation->currentIndex(), 0);
    // When the size box does not parse, 0 is stored; done() lets that through only while the size
    // limit is off.
    l.SizeValue = ParseReportSize(toStd(u.edSize->text()), u.cbSizeUnit->currentIndex()).value_or(0);
    l.DateOn = u.chbFileDate->isChecked();
    l.DateFrom = localDate(u.dtpFrom->dateTime());
    l.DateTo = localDate(u.dtpTo->dateTime());
    l.ExcludeHidden = u.chbExcludeHidden->isChecked();
    l.ExcludeEmptyFolders = u.chbExcludeEmpty->isChecked();
    r.Columns = m_context.Columns;
    for (int i = 0; i < u.lbColumns->count(); ++i) {
        const QListWidgetItem* item = u.lbColumns->item(i);
        const int column = item->data(kColumnRole).toInt();
        // The copy of the context's columns keeps every other field, and only Visible follows each
        // item's check. For example, an unchecked item with role 3 hides Columns[3].
        if (column >= 0) r.Columns[std::size_t(column)].Visible = item->checkState() == Qt::Checked;
    }
    return r;
}

} // namespace dexorin::gui
