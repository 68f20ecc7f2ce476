/*
 * Maps the scan options onto the dialog's widgets through tables of member pointers. kBoxes ties
 * each check box to a bool flag, and kArchives and kDescriptions tie each check-list row to one.
 * The constructor builds the list rows from those tables and the message table, merges found
 * plug-ins into the option copy, and calls fill() to push the copy's values into the widgets.
 * store() reads the widgets back the same way and runs only from accept(), so Cancel leaves
 * m_options as it was filled. Three master boxes enable their dependent widgets through
 * updateEnabled().
 */
#include "gui/dialogs/ScanParamsDialog.h"

#include "core/scan/pipeline/ScanParameters.h"
#include "gui/QtText.h"
#include "ui_ScanParamsDialog.h"

#include <QListWidget>
#include <array>

namespace dexorin::gui {

namespace {
using Flag = bool TScanFlags::*;

// The check boxes of the options, by name.
struct BoxFlag {
    // The box as a member pointer into the generated form, so one static table serves any form
    // instance.
    QCheckBox* Ui::frmScanParams::*Box;
    // The option the box shows: fill() copies it into the box and store() copies it back.
    Flag Member;
};
// fill() and store() both walk this table, so adding an option box takes one row here and nothing
// else.
const std::array<BoxFlag, 13> kBoxes{{
    {&Ui::frmScanParams::chbScanSubfolders, &TScanFlags::Recurse},
    {&Ui::frmScanParams::chbScanOnlyFolders, &TScanFlags::OnlyFolders},
    {&Ui::frmScanParams::chbShowPropertiesAfterScan, &TScanFlags::ShowProperties},
    {&Ui::frmScanParams::chbRedisplayAddDlg, &TScanFlags::BatchAddition},
    {&Ui::frmScanParams::chbEjectMedia, &TScanFlags::EjectMedia},
    {&Ui::frmScanParams::chbIgnoreHiddenFiles, &TScanFlags::IgnoreHiddenFiles},
    {&Ui::frmScanParams::chbIgnoreHiddenFolders, &TScanFlags::IgnoreHiddenFolders},
    {&Ui::frmScanParams::chbIgnoreEmptyFolders, &TScanFlags::IgnoreEmptyFolders},
    {&Ui::frmScanParams::chbIgnoreZeroFiles, &TScanFlags::IgnoreZeroFiles},
    {&Ui::frmScanParams::chbBrowseInsideArchives, &TScanFlags::BrowseInside},
    {&Ui::frmScanParams::chbScanSFX, &TScanFlags::IncludeSfx},
    {&Ui::frmScanParams::chbExtractDescriptions, &TScanFlags::DescActive},
    {&Ui::frmScanParams::chbUsePlugins, &TScanFlags::PluginsActive},
}};

// The check lists' entries in item order: the built-in text and the option.
struct ListFlag {
    // Fallback label, used when MessageKey is null or its message comes back empty.
    const char* Text;
    const char* MessageKey; // the text comes from the message table when set
    // An entry's position in its array is its row in the list, because fill() and store() address
    // items by index.
    Flag Member;
};
// The constructor appends these rows in table order, so row i of lbArchives always stands for
// entry i.
const std::array<ListFlag, 9> kArchives{{
    {"ZIP Archive", nullptr, &TScanFlags::Zip},
    {"RAR Archive", nullptr, &TScanFlags::Rar},
    {"CAB Archive", nullptr, &TScanFlags::Cab},
    {"ACE Archive", nullptr, &TScanFlags::Ace},
    {"TAR Archive", nullptr, &TScanFlags::Tar},
    {"7-Zip Archive", "STR_ARCH_7Z", &TScanFlags::SevenZip},
    {"ISO Image", "STR_ARCH_ISO", &TScanFlags::Iso},
    {"Compressed TAR Archive", "STR_ARCH_TARCOMPRESSED", &TScanFlags::CompressedTar},
    {"CPIO Archive", "STR_ARCH_CPIO", &TScanFlags::Cpio},
}};
// The constructor never reads MessageKey for this list, so these rows always show the built-in
// text.
const std::array<ListFlag, 7> kDescriptions{{
    {"Description Files (Descript.ion; Readme.txt)", nullptr, &TScanFlags::ReadMe},
    {"URL Links (*.url)", nullptr, &TScanFlags::Links},
    {"Audio Files (*.wav; *.wma; * .mp3; *.ogg)", nullptr, &TScanFlags::Audio},
    {"Video Files (*.avi; *.mpg; *.mpeg; *.wmv; *.divx)", nullptr, &TScanFlags::Video},
    {"Image Files (*.bmp; *.tga; *.gif; *.wmf; *.emf; *.ico; JPEG Exif)", nullptr, &TScanFlags::Images},
    {"32-bit Executable Files (*.dll; *.exe; *.vxd; *.ocx ...)", nullptr, &TScanFlags::Executables},
    {"File_id.diz Descriptions (file_id.diz)", nullptr, &TScanFlags::IdDiz},
}};

// Giving the list as parent appends the item and hands it to the list. The row is checkable but
// not editable, and it is returned so the caller can attach data.
QListWidgetItem* addCheckItem(QListWidget* list, const QString& text, bool checked)
{
    auto* item = new QListWidgetItem(text, list);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

// Sets every row of the list; the select-all and deselect-all buttons use it.
void checkAll(QListWidget* list, bool checked)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// row must already exist in the list.
bool checkedAt(const QListWidget* list, int row)
{
    return list->item(row)->checkState() == Qt::Checked;
}

void markRuntimeItems(QListWidget* list)
{
    list->setProperty("dexorinRuntimeItems", true);
}
} // namespace

ScanParamsDialog::ScanParamsDialog(const TScanOptions& options, const TPluginFolders& folders,
                                   const TMessageTable& messages, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmScanParams>()), m_options(CopyScanOptions(options))
{
    m_ui->setupUi(this);
    // Found plug-ins are merged into the copy's plug-in states before fill(), so they appear in
    // the lists while the caller's options stay as passed.
    AddFoundPlugins(*m_options.PluginStates, folders);
    for (const ListFlag& f : kArchives) {
        // For ZIP the key is null, so text stays empty and the row reads "ZIP Archive". A keyed
        // entry whose message is empty falls back the same way.
        const std::string text = f.MessageKey ? messages.Message(f.MessageKey) : std::string();
        // Rows start unchecked; fill() sets their real state from the options.
        addCheckItem(m_ui->lbArchives, text.empty() ? QString::fromUtf8(f.Text) : toQ(text), false);
    }
    for (const ListFlag& f : kDescriptions)
        addCheckItem(m_ui->lbDescriptions, QString::fromUtf8(f.Text), false);
    // "Read compressed TAR archives up to %s MB": the number is the spin box between two labels.
    const QString limit = toQ(messages.Message("STR_ARCH_TARLIMIT"));
    // For "Read compressed TAR archives up to %s MB" the left label gets "Read compressed TAR
    // archives up to" and the unit label gets "MB". Without %s, both labels keep their form text.
    if (const qsizetype at = limit.indexOf(QLatin1String("%s")); at >= 0) {
        m_ui->lbTarLimit->setText(limit.left(at).trimmed());
        m_ui->lbTarLimitUnit->setText(limit.mid(at + 2).trimmed());
    }
    // Labels name the lists and boxes they stand over, for the keyboard and for screen readers.
    m_ui->lbSupportedArchivesCaption->setBuddy(m_ui->lbArchives);
    m_ui->lbSupportedDescriptionsCaption->setBuddy(m_ui->lbDescriptions);
    m_ui->lbAvailablePlugins->setBuddy(m_ui->cbPluginKind);
    m_ui->lbTarLimit->setBuddy(m_ui->seTarLimit);
    markRuntimeItems(m_ui->lbWcx);
    markRuntimeItems(m_ui->lbWdx);
    // Must follow the row creation above, since fill() sets rows by index and would find none
    // otherwise.
    fill();

    // list is a callable, not a pointer, so it is asked at click time. For the plug-in pair, this
    // means the buttons act on whichever list is shown when clicked.
    const auto pair = [this](QPushButton* all, QPushButton* none, auto list) {
        connect(all, &QPushButton::clicked, this, [list] { checkAll(list(), true); });
        connect(none, &QPushButton::clicked, this, [list] { checkAll(list(), false); });
    };
    pair(m_ui->btnSelAllArc, m_ui->btnDeSelAllArc, [this] { return m_ui->lbArchives; });
    pair(m_ui->btnSelAllDesc, m_ui->btnDeSelAllDesc, [this] { return m_ui->lbDescriptions; });
    // Combo index 1 picks lbWdx and any other index picks lbWcx. This matches the stacked page
    // chosen by the connection below only when the pages are in that order.
    pair(m_ui->btnSelAllPlugins, m_ui->btnDeSelAllPlugins,
         [this] { return m_ui->cbPluginKind->currentIndex() == 1 ? m_ui->lbWdx : m_ui->lbWcx; });
    // The combo's index becomes the stacked widget's page directly, so combo entries and pages
    // must share one order.
    connect(m_ui->cbPluginKind, &QComboBox::currentIndexChanged, m_ui->swPluginLists,
            &QStackedWidget::setCurrentIndex);
    // toggled fires only on change, hence the explicit updateEnabled() at the end of the
    // constructor.
    for (QCheckBox* master :
         {m_ui->chbBrowseInsideArchives, m_ui->chbExtractDescriptions, m_ui->chbUsePlugins})
        connect(master, &QCheckBox::toggled, this, &ScanParamsDialog::updateEnabled);
    connect(m_ui->bbOk, &QPushButton::clicked, this, &ScanParamsDialog::accept);
    connect(m_ui->bbCancel, &QPushButton::clicked, this, &ScanParamsDialog::reject);
    m_ui->pcScanParams->setCurrentIndex(0);
    m_ui->cbPluginKind->setCurrentIndex(0);
    // Brings the enabled states in line with the boxes fill() has just set.
    updateEnabled();
}

ScanParamsDialog::~ScanParamsDialog() = default;

void ScanParamsDialog::fill()
{
    for (const BoxFlag& b : kBoxes)
        ((*m_ui).*b.Box)->setChecked(m_options.*b.Member);
    for (std::size_t i = 0; i < kArchives.size(); ++i)
        m_ui->lbArchives->item(int(i))->setCheckState(m_options.*kArchives[i].Member ? Qt::Checked
                                                                                     : Qt::Unchecked);
    for (std::size_t i = 0; i < kDescriptions.size(); ++i)
        m_ui->lbDescriptions->item(int(i))->setCheckState(m_options.*kDescriptions[i].Member ? Qt::Checked
                                                                                             : Qt::Unchecked);
    // The spin box takes an int, so the stored value is capped at 1048576 before the conversion.
    m_ui->seTarLimit->setValue(int(std::min<std::uint32_t>(m_options.CompressedTarLimitMiB, 1048576)));
    fillPluginLists();
}

void ScanParamsDialog::fillPluginLists()
{
    // The name's bytes ride along: a file name need not be UTF-8.
    for (const auto& [name, enabled] : *m_options.PluginStates)
        addCheckItem(IsContentPluginName(name) ? m_ui->lbWdx : m_ui->lbWcx, toQ(name), enabled)
            ->setData(Qt::UserRole, QByteArray::fromStdString(name));
}

void ScanParamsDialog::updateEnabled()
{
    // Browse-inside-archives governs the SFX box, the archive list, its buttons and the TAR limit
    // widgets.
    const bool archives = m_ui->chbBrowseInsideArchives->isChecked();
    for (QWidget* w :
         {static_cast<QWidget*>(m_ui->chbScanSFX), static_cast<QWidget*>(m_ui->lbSupportedArchivesCaption),
          static_cast<QWidget*>(m_ui->lbArchives), static_cast<QWidget*>(m_ui->btnSelAllArc),
          static_cast<QWidget*>(m_ui->btnDeSelAllArc), static_cast<QWidget*>(m_ui->lbTarLimit),
          static_cast<QWidget*>(m_ui->seTarLimit), static_cast<QWidget*>(m_ui->lbTarLimitUnit)})
        w->setEnabled(archives);
    const bool descriptions = m_ui->chbExtractDescriptions->isChecked();
    for (QWidget* w :
         {static_cast<QWidget*>(m_ui->lbSupportedDescriptionsCaption),
          static_cast<QWidget*>(m_ui->lbDescriptions), static_cast<QWidget*>(m_ui->btnSelAllDesc),
          static_cast<QWidget*>(m_ui->btnDeSelAllDesc)})
        w->setEnabled(descriptions);
    const bool plugins = m_ui->chbUsePlugins->isChecked();
    for (QWidget* w :
         {static_cast<QWidget*>(m_ui->lbAvailablePlugins), static_cast<QWidget*>(m_ui->cbPluginKind),
          static_cast<QWidget*>(m_ui->swPluginLists), static_cast<QWidget*>(m_ui->btnSelAllPlugins),
          static_cast<QWidget*>(m_ui->btnDeSelAllPlugins)})
        w->setEnabled(plugins);
}

void ScanParamsDialog::store()
{
    for (const BoxFlag& b : kBoxes)
        m_options.*b.Member = ((*m_ui).*b.Box)->isChecked();
    // A single box drives all three plug-in flags, so they always leave the dialog equal.
    m_options.PluginsArchive = m_options.PluginsDescription = m_options.PluginsActive;
    for (std::size_t i = 0; i < kArchives.size(); ++i)
        m_options.*kArchives[i].Member = checkedAt(m_ui->lbArchives, int(i));
    for (std::size_t i = 0; i < kDescriptions.size(); ++i)
        m_options.*kDescriptions[i].Member = checkedAt(m_ui->lbDescriptions, int(i));
    m_options.CompressedTarLimitMiB = std::uint32_t(m_ui->seTarLimit->value());
    // Packer entries first, then content entries, as the lists show them.
    TPluginStates states;
    // The state list is rebuilt from the rows rather than edited in place, so the result holds
    // exactly the listed plug-ins in display order.
    for (QListWidget* list : {m_ui->lbWcx, m_ui->lbWdx})
        for (int i = 0; i < list->count(); ++i)
            states.emplace_back(list->item(i)->data(Qt::UserRole).toByteArray().toStdString(),
                                checkedAt(list, i));
    *m_options.PluginStates = std::move(states);
}

void ScanParamsDialog::accept()
{
    // store() runs only here, so a Cancel through reject() leaves m_options as fill() showed it.
    store();
    QDialog::accept();
}

} // namespace dexorin::gui
