/*
 * Edits options through a table of bindings, each a control paired with a function that returns a
 * reference to its field in a TProgramOptions. fill walks the table to show the constructor's
 * record, and options walks it again to read the controls into a fresh copy of that record.
 * Sounds, fonts, kind colours and the language live in members edited by their own pickers, and
 * options copies them in at the end. The constructor's order matters: the tree, connections and
 * bindings exist before fill, and fixSize runs once all texts are in place. Every check box toggle
 * runs updateDependants.
 */
#include "gui/dialogs/OptionsDialog.h"

#include "core/settings/OptionsEditing.h"
#include "gui/LanguageApplier.h"
#include "gui/QtText.h"
#include "gui/models/StoredColor.h"
#include "gui/platform/Pickers.h"
#include "gui/platform/ProductLinks.h"
#include "ui_OptionsDialog.h"

#include <QPainter>
#include <limits>
#include <variant>

namespace dexorin::gui {

namespace {
// Positions of the two plug-in pages in the tree's pre-order walk (see buildTree), used by the
// configuration buttons through showPage.
enum Node { ndWcx = 12, ndWdx = 13 };

// Colours as the settings file stores them: 0x00BBGGRR.
std::int32_t storedValue(const QColor& color)
{
    // Alpha is dropped: red 0x12, green 0x34, blue 0x56 give 0x00563412.
    return std::int32_t(unsigned(color.red()) | (unsigned(color.green()) << 8) |
                        (unsigned(color.blue()) << 16));
}

QIcon swatch(std::int32_t value, QSize size)
{
    // The pixmap starts transparent, and the rectangle is outlined in the window text colour.
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPalette().color(QPalette::WindowText));
    // When storedColor yields no colour, no brush is set and the box is only outlined.
    if (const auto color = storedColor(value, QPalette())) painter.setBrush(*color);
    // One pixel less in each direction keeps the pen's outline inside the pixmap.
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    return QIcon(pixmap);
}

// The text of a font group: what the font in use looks like, with the character set of the copy.
QString describe(const QFont& font, std::uint8_t charset)
{
    // The character set comes from the stored copy, because the QFont shown has none.
    TFontOptions shown;
    shown.Name = toStd(font.family());
    shown.Size = font.pointSize();
    shown.Bold = font.bold();
    shown.Italic = font.italic();
    shown.Underline = font.underline();
    shown.StrikeOut = font.strikeOut();
    shown.Charset = charset;
    return toQ(FontDescription(shown));
}

// Set in role Qt::UserRole + 1 on the "Custom..." item only; every other item reads 0 there.
constexpr int kCustomColor = 1; // the item that opens the colour dialog (item data role)

// Where an option lives in the record: a member, or a member of a member (a list's look, the
// colours).
template <typename T>
using Field = T& (*)(TProgramOptions&);
// option<&O::ShowHints> returns o.ShowHints by reference, and option<&O::FileList, &L::ShowIcons>
// returns o.FileList.ShowIcons. Each instance is a plain function, so it converts to a Field.
template <auto Member>
auto& option(TProgramOptions& o)
{
    return o.*Member;
}
template <auto Group, auto Member>
auto& option(TProgramOptions& o)
{
    return (o.*Group).*Member;
}

using O = TProgramOptions;
using L = TListViewOptions;

// Gathers the lambdas into one callable, so std::visit picks the one for the binding's kind.
template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};

// The kinds of control: each shows its option one way and reads it back the same way.
struct CheckBinding { // a check box for a flag
    QCheckBox* Box;
    Field<bool> Option;
};
struct ItemBinding { // a checkable item of a list for a flag
    QListWidgetItem* Item;
    Field<bool> Option;
};
struct TextBinding { // an edit box for a path
    QLineEdit* Edit;
    Field<std::string> Option;
};
// An out-of-range stored number shows no item, and nothing chosen reads back as 0.
struct ChoiceBinding { // a list box for a choice by number; nothing chosen reads as the first
    QComboBox* Box;
    Field<std::int32_t> Option;
};
struct ColorBinding { // a colour box (see fillColorBox) for a stored colour
    QComboBox* Box;
    Field<std::int32_t> Option;
};
struct NumberBinding { // a number box for a count
    QSpinBox* Box;
    Field<std::uint32_t> Option;
};
struct PluginsBinding { // a list of checkable plug-ins for a plug-in table
    QListWidget* List;
    Field<std::vector<TPluginEntryState>> Option;
};
} // namespace

// One entry of m_bindings; the alternative held decides how fill shows the option and how options
// reads it back.
struct OptionsDialog::ControlBinding {
    std::variant<CheckBinding, ItemBinding, TextBinding, ChoiceBinding, ColorBinding, NumberBinding,
                 PluginsBinding>
        Control;
};

OptionsDialog::OptionsDialog(const TProgramOptions& options, const OptionsContext& context, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::OptionsDialog>()), m_options(options), m_context(context)
{
    m_ui->setupUi(this);
    // Kept in the order of fontButtons, descriptions and samples: tree, files, search results,
    // dialogs. m_fonts holds the stored options and m_fontsShown the matching QFonts, and
    // changeFont updates both.
    m_fonts = {options.TreeFont, options.FileListFont, options.SearchListFont, options.DialogsFont};
    m_fontsShown = {context.TreeFont, context.FilesFont, context.ResultsFont, context.DialogFont};
    const TColorOptions& c = options.Colors;
    // Row i of lbColors shows and edits m_colors[i], and options writes them back in this same
    // order.
    m_colors = {c.Catalog, c.Group, c.Disk, c.Folder, c.Archive, c.File};
    // One sound per key; cbOperation's item index selects the entry (see operationChosen).
    for (std::size_t i = 0; i < m_sounds.size(); ++i)
        m_sounds[i] = options.Sound(kSoundKeys[i]);

    // The lists filled at run time keep their items when a language is applied.
    for (QWidget* runtime : std::initializer_list<QWidget*>{
             m_ui->cbLanguage, m_ui->lbWcx, m_ui->lbWdx, m_ui->cbFilesListStripeColor,
             m_ui->cbFilesListBackGroundColor, m_ui->cbFileListGridColor, m_ui->cbSearchListStripeColor,
             m_ui->cbSearchListBackground, m_ui->cbSearchListGridColor})
        runtime->setProperty(kRuntimeItems, true);
    // With a language file, the form's texts are replaced and the dialog font set; without one,
    // only the font changes.
    if (context.Language)
        applyLanguage(this, *context.Language, &context.DialogFont);
    else
        setFont(context.DialogFont);
    if (context.Messages) {
        // Rows 5 to 8 of the archive list are the ones bound to SevenZip, Iso, CompressedTar and
        // Cpio in bindControls.
        const char* const extra[] = {"STR_ARCH_7Z", "STR_ARCH_ISO", "STR_ARCH_TARCOMPRESSED",
                                     "STR_ARCH_CPIO"};
        for (int i = 0; i < 4; ++i)
            m_ui->lbArchives->item(5 + i)->setText(toQ(context.Messages->Message(extra[i])));
        // "Read compressed TAR archives up to %s MB": the number is the box between the two parts.
        const QString limit = toQ(context.Messages->Message("STR_ARCH_TARLIMIT"));
        // "Read compressed TAR archives up to %s MB" becomes the label "Read compressed TAR
        // archives up to" and the suffix " MB". A text without "%s" leaves the form's texts.
        const qsizetype at = limit.indexOf(QLatin1String("%s"));
        if (at >= 0) {
            m_ui->lbCompressedTarLimit->setText(limit.left(at).trimmed());
            // Skips the two characters of "%s", and the suffix keeps its leading space.
            m_ui->seCompressedTarLimit->setSuffix(limit.mid(at + 2));
        }
    }
    QFont bold = m_ui->lbCaption->font();
    bold.setBold(true);
    m_ui->lbCaption->setFont(bold);
    // Matches the size drawColorRows gives to each swatch.
    m_ui->lbColors->setIconSize(QSize(22, 12));

    // buildTree fills m_nodes for showPage, and bindControls fills the table that fill walks.
    // Because connectControls runs before fill, toggles made while filling also run
    // updateDependants.
    buildTree();
    connectControls();
    bindControls();
    fill();
    fillLanguages();

    // As the dialog shows: the first operation's sound, the first item of the lists without a
    // choice, page 0 with the tree focused.
    if (m_ui->cbOperation->currentIndex() < 0) m_ui->cbOperation->setCurrentIndex(0);
    // Called directly so the sound field is filled even when the index did not change. If setting
    // index 0 already ran it through the signal, this second call only stores back the text it
    // just showed.
    operationChosen(m_ui->cbOperation->currentIndex());
    // A list left without a choice by fill shows its first item, which is what options reads back
    // for it.
    for (QComboBox* box : {m_ui->cbFilesListSizeFormat, m_ui->cbFilesListDbClickAction,
                           m_ui->cbSearchListSizeFormat, m_ui->cbSearchListDbClickAction})
        if (box->currentIndex() < 0) box->setCurrentIndex(0);
    for (int group = 0; group < fgCount; ++group)
        showFont(group);
    // Runs after every text and font is in place, since wrapped texts change the pages' sizes.
    fixSize();
    // After fixSize, which leaves the last page current.
    showPage(0);
    m_ui->tvOptions->setFocus();
}

OptionsDialog::~OptionsDialog() = default;

// Nodes with children are bold and the whole tree is open; a node's absolute index is its page.
void OptionsDialog::buildTree()
{
    QTreeWidget* tree = m_ui->tvOptions;
    // The iterator walks in pre-order, so a node's index in m_nodes is its position in that walk,
    // and nbPages must hold its pages in the same order.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QTreeWidgetItem* node = *it;
        if (node->childCount() > 0) {
            QFont font = tree->font();
            font.setBold(true);
            node->setFont(0, font);
        }
        m_nodes.append(node);
    }
    tree->expandAll();
    connect(tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        const auto index = m_nodes.indexOf(node);
        // A node not in the list, such as null when the current item is cleared, is ignored.
        if (index < 0) return;
        m_ui->nbPages->setCurrentIndex(int(index));
        // A node "Fonts" gives the caption ".::Fonts::.".
        m_ui->lbCaption->setText(QStringLiteral(".::") + node->text(0) + QStringLiteral("::."));
    });
}

// One size for every page: the largest any page asks for (wrapped texts make pages differ).
void OptionsDialog::fixSize()
{
    layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    QSize size;
    // Each page is made current in turn and the layout is asked for its full size.
    for (int page = 0; page < m_ui->nbPages->count(); ++page) {
        m_ui->nbPages->setCurrentIndex(page);
        layout()->invalidate();
        QSize hint = layout()->totalSizeHint();
        // Where wrapped labels make height depend on width, the height is taken at the hinted
        // width.
        if (layout()->hasHeightForWidth()) hint.setHeight(layout()->totalHeightForWidth(hint.width()));
        // Keeps the larger of each dimension: pages of 400x300 and 350x420 give 400x420.
        size = size.expandedTo(hint);
    }
    setFixedSize(size);
}

void OptionsDialog::showPage(int index)
{
    if (index >= 0 && index < m_nodes.size()) m_ui->tvOptions->setCurrentItem(m_nodes[index]);
}

void OptionsDialog::connectControls()
{
    auto& u = *m_ui;
    // Found at run time, so every check box in the form calls updateDependants when toggled.
    for (QCheckBox* box : findChildren<QCheckBox*>())
        connect(box, &QCheckBox::toggled, this, &OptionsDialog::updateDependants);
    connect(u.bbOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(u.bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(u.cbOperation, &QComboBox::currentIndexChanged, this, &OptionsDialog::operationChosen);
    connect(u.btnSound, &QToolButton::clicked, this,
            [this] { browseFile(m_ui->edSound, QStringLiteral("Wav Files (*.wav)")); });
    // Programs on Linux have no extension to filter by.
    connect(u.btnExplorer, &QToolButton::clicked, this,
            [this] { browseFile(m_ui->edExplorer, QStringLiteral("Programs (*)")); });
    connect(u.btnCatalogsDefaultPath, &QToolButton::clicked, this, [this] {
        const QString folder = pickers().Folder(this, m_ui->edCatalogsDefaultPath->text());
        if (!folder.isEmpty()) m_ui->edCatalogsDefaultPath->setText(folder);
    });
    const std::array<QPushButton*, fgCount> fontButtons{u.btnTreeFont, u.btnFilesFont, u.btnSearchResFont,
                                                        u.btnDialogsFont};
    for (int group = 0; group < fgCount; ++group)
        connect(fontButtons[std::size_t(group)], &QPushButton::clicked, this,
                [this, group] { changeFont(group); });
    connect(u.btnChangeColor, &QPushButton::clicked, this, &OptionsDialog::changeColor);
    connect(u.lbColors, &QListWidget::itemDoubleClicked, this, &OptionsDialog::changeColor);
    for (QComboBox* box : {u.cbFilesListStripeColor, u.cbFilesListBackGroundColor, u.cbFileListGridColor,
                           u.cbSearchListStripeColor, u.cbSearchListBackground, u.cbSearchListGridColor})
        connect(box, &QComboBox::activated, this, [this, box](int index) { colorBoxChosen(box, index); });
    connect(u.cbLanguage, &QComboBox::currentIndexChanged, this, &OptionsDialog::languageChosen);
    const auto checker = [this](QPushButton* button, QListWidget* list, bool checked) {
        connect(button, &QPushButton::clicked, this, [list, checked] { checkAll(list, checked); });
    };
    checker(u.btnSelAllArc, u.lbArchives, true);
    checker(u.btnDeSelAllArc, u.lbArchives, false);
    checker(u.btnSelAllDesc, u.lbDescriptions, true);
    checker(u.btnDeSelAllDesc, u.lbDescriptions, false);
    checker(u.btnPluginsArcSelectAll, u.lbWcx, true);
    checker(u.btnPluginsArcDeselectAll, u.lbWcx, false);
    checker(u.btnPluginsDescrSelectAll, u.lbWdx, true);
    checker(u.btnPluginsDescrDeselectAll, u.lbWdx, false);
    connect(u.btnPluginsDownload, &QPushButton::clicked, this,
            [this] { openAddress(m_context.PluginsAddress); });
    // The configuration buttons jump to the plug-in pages by their tree position.
    connect(u.btnPluginsWcxConfig, &QPushButton::clicked, this, [this] { showPage(ndWcx); });
    connect(u.btnPluginsWdxConfig, &QPushButton::clicked, this, [this] { showPage(ndWdx); });
}

// Which controls a check box enables. A plug-in list needs both its own box and the plug-ins box:
// with plug-ins off, nothing on the two plug-in pages can be changed.
void OptionsDialog::updateDependants()
{
    auto& u = *m_ui;
    const auto enable = [](std::initializer_list<QWidget*> widgets, bool on) {
        for (QWidget* w : widgets)
            w->setEnabled(on);
    };
    u.cbFilesListSizeFormat->setEnabled(u.chbFilesListFormatSize->isChecked());
    u.cbFilesListStripeColor->setEnabled(u.chbFilesListDrawStripes->isChecked());
    u.cbFilesListBackGroundColor->setEnabled(u.chbFilesListBackground->isChecked());
    u.cbFileListGridColor->setEnabled(u.chbFileListGridColor->isChecked());
    u.cbSearchListSizeFormat->setEnabled(u.chbSearchListFormatSize->isChecked());
    u.cbSearchListStripeColor->setEnabled(u.chbSearchListDrawStripes->isChecked());
    u.cbSearchListBackground->setEnabled(u.chbSearchListBackground->isChecked());
    u.cbSearchListGridColor->setEnabled(u.chbSearchListGridColor->isChecked());
    enable({u.lbColors, u.btnChangeColor}, u.chbColorEnable->isChecked());
    enable({u.chbScanSFX, u.lbSupportedArchivesCaption, u.lbArchives, u.btnSelAllArc, u.btnDeSelAllArc,
            u.lbCompressedTarLimit, u.seCompressedTarLimit},
           u.chbBrowseInsideArchives->isChecked());
    enable({u.lbSupportedDescriptionsCaption, u.lbDescriptions, u.btnSelAllDesc, u.btnDeSelAllDesc},
           u.chbExtractDescriptions->isChecked());
    const bool plugins = u.chbUsePlugins->isChecked();
    enable({u.chbPluginsEnableArchive, u.chbPluginsEnableDescr}, plugins);
    // With plug-ins on but the archive box off, the packer list and its buttons stay disabled.
    enable({u.lbPluginsAvailArchive, u.lbWcx, u.btnPluginsArcSelectAll, u.btnPluginsArcDeselectAll},
           plugins && u.chbPluginsEnableArchive->isChecked());
    enable({u.lbPluginsAvailDescr, u.lbWdx, u.btnPluginsDescrSelectAll, u.btnPluginsDescrDeselectAll},
           plugins && u.chbPluginsEnableDescr->isChecked());
}

void OptionsDialog::bindControls()
{
    auto& u = *m_ui;
    const auto check = [this](QCheckBox* box, Field<bool> field) {
        m_bindings.push_back({CheckBinding{box, field}});
    };
    const auto items = [this](QListWidget* list, std::initializer_list<Field<bool>> fields) {
        // Row i of the list is bound to the i-th field, so the fields follow the list's row order:
        // row 7 of lbArchives is CompressedTar.
        int row = 0;
        for (const Field<bool> field : fields)
            m_bindings.push_back({ItemBinding{list->item(row++), field}});
    };
    const auto text = [this](QLineEdit* edit, Field<std::string> field) {
        m_bindings.push_back({TextBinding{edit, field}});
    };
    const auto choice = [this](QComboBox* box, Field<std::int32_t> field) {
        m_bindings.push_back({ChoiceBinding{box, field}});
    };
    const auto color = [this](QComboBox* box, Field<std::int32_t> field) {
        m_bindings.push_back({ColorBinding{box, field}});
    };

    check(u.chbMinimizeToTray, option<&O::SendToTray>);
    check(u.chbAllowOneInstance, option<&O::OneInstance>);
    check(u.chbShowHint, option<&O::ShowHints>);
    check(u.chbGeneralSelectNameOnly, option<&O::SelectNameOnly>);
    check(u.chbAssociate, option<&O::Associate>);
    text(u.edExplorer, option<&O::ExplorerPath>);

    check(u.chbSavePosition, option<&O::SaveLayout>);
    check(u.chbToolsPanel, option<&O::Toolbar>);
    check(u.chbAddressPanel, option<&O::AddressLabel>);
    check(u.chbInfoPanel, option<&O::InfoPanel>);
    check(u.chbStatusPanel, option<&O::StatusBar>);

    check(u.chbLoadAtStartup, option<&O::AutoOpenLastCat>);
    check(u.chbCatalogsShowRecent, option<&O::ShowRecent>);
    text(u.edCatalogsDefaultPath, option<&O::DefaultPath>);
    check(u.chbCatalogsCreateBackup, option<&O::CreateBackup>);

    check(u.chbColorEnable, option<&O::Colors, &TColorOptions::Enable>);

    check(u.chbShowIcons, option<&O::FileList, &L::ShowIcons>);
    check(u.chbFileListBoldName, option<&O::FileList, &L::BoldName>);
    check(u.chbFilesListFormatSize, option<&O::FileList, &L::FormatSize>);
    choice(u.cbFilesListSizeFormat, option<&O::FileList, &L::SizeFormat>);
    check(u.chbFilesListDrawStripes, option<&O::FileList, &L::DrawStripes>);
    color(u.cbFilesListStripeColor, option<&O::FileList, &L::StripeColor>);
    check(u.chbFilesListBackground, option<&O::FileList, &L::BackGround>);
    color(u.cbFilesListBackGroundColor, option<&O::FileList, &L::BackGroundColor>);
    check(u.chbFileListGridColor, option<&O::FileList, &L::DrawGrid>);
    color(u.cbFileListGridColor, option<&O::FileList, &L::GridColor>);
    choice(u.cbFilesListDbClickAction, option<&O::FileList, &L::DBClickAction>);

    check(u.chbSearchListShowIcons, option<&O::SearchList, &L::ShowIcons>);
    check(u.chbSearchListBoldName, option<&O::SearchList, &L::BoldName>);
    check(u.chbSearchListFormatSize, option<&O::SearchList, &L::FormatSize>);
    choice(u.cbSearchListSizeFormat, option<&O::SearchList, &L::SizeFormat>);
    check(u.chbSearchListDrawStripes, option<&O::SearchList, &L::DrawStripes>);
    color(u.cbSearchListStripeColor, option<&O::SearchList, &L::StripeColor>);
    check(u.chbSearchListBackground, option<&O::SearchList, &L::BackGround>);
    color(u.cbSearchListBackground, option<&O::SearchList, &L::BackGroundColor>);
    check(u.chbSearchListGridColor, option<&O::SearchList, &L::DrawGrid>);
    color(u.cbSearchListGridColor, option<&O::SearchList, &L::GridColor>);
    choice(u.cbSearchListDbClickAction, option<&O::SearchList, &L::DBClickAction>);

    check(u.chbScanSubfolders, option<&O::Recurse>);
    check(u.chbScanOnlyFolders, option<&O::OnlyFolders>);
    check(u.chbShowPropertiesAfterScan, option<&O::ShowProperties>);
    check(u.chbKeepCommentsSync, option<&O::KeepCommentsOnSync>);
    check(u.chbRedisplayAddDlg, option<&O::BatchAddition>);
    check(u.chbEjectMedia, option<&O::EjectMedia>);
    check(u.chbIgnoreHiddenFiles, option<&O::IgnoreHiddenFiles>);
    check(u.chbIgnoreHiddenFolders, option<&O::IgnoreHiddenFolders>);
    check(u.chbIgnoreEmptyFolders, option<&O::IgnoreEmptyFolders>);
    check(u.chbIgnoreZeroFiles, option<&O::IgnoreZeroFiles>);

    check(u.chbBrowseInsideArchives, option<&O::BrowseInside>);
    check(u.chbScanSFX, option<&O::IncludeSfx>);
    items(u.lbArchives, {option<&O::Zip>, option<&O::Rar>, option<&O::Cab>, option<&O::Ace>, option<&O::Tar>,
                         option<&O::SevenZip>, option<&O::Iso>, option<&O::CompressedTar>, option<&O::Cpio>});
    // Set before fill, so setValue is not clamped to QSpinBox's default range of 0 to 99.
    u.seCompressedTarLimit->setRange(1, std::numeric_limits<std::int32_t>::max());
    m_bindings.push_back({NumberBinding{u.seCompressedTarLimit, option<&O::CompressedTarLimitMiB>}});

    check(u.chbExtractDescriptions, option<&O::DescActive>);
    items(u.lbDescriptions, {option<&O::ReadMe>, option<&O::Links>, option<&O::Audio>, option<&O::Video>,
                             option<&O::Images>, option<&O::Executables>, option<&O::IdDiz>});

    check(u.chbUsePlugins, option<&O::PluginsActive>);
    check(u.chbPluginsEnableArchive, option<&O::PluginsArchive>);
    check(u.chbPluginsEnableDescr, option<&O::PluginsDescription>);
    // The plug-in lists have no form items to bind; fill creates one item per table entry.
    m_bindings.push_back({PluginsBinding{u.lbWcx, option<&O::PackerPlugins>}});
    m_bindings.push_back({PluginsBinding{u.lbWdx, option<&O::ContentPlugins>}});
}

void OptionsDialog::fill()
{
    TProgramOptions o = m_options; // the fields give references into a record they may change
    for (const ControlBinding& binding : m_bindings)
        std::visit(Overloaded{
                       [&](const CheckBinding& b) { b.Box->setChecked(b.Option(o)); },
                       [&](const ItemBinding& b) {
                           b.Item->setCheckState(b.Option(o) ? Qt::Checked : Qt::Unchecked);
                       },
                       [&](const TextBinding& b) { b.Edit->setText(toQ(b.Option(o))); },
                       [&](const ChoiceBinding& b) {
                           const std::int32_t value = b.Option(o);
                           // A stored 3 in a box with two items shows nothing chosen, and the
                           // constructor then selects the first item.
                           b.Box->setCurrentIndex(value >= 0 && value < b.Box->count() ? value : -1);
                       },
                       [&](const ColorBinding& b) { fillColorBox(b.Box, b.Option(o)); },
                       [&](const NumberBinding& b) {
                           // A QSpinBox holds an int, so a larger count is capped: 4000000000
                           // shows 2147483647.
                           b.Box->setValue(int(std::min<std::uint32_t>(
                               b.Option(o), std::numeric_limits<std::int32_t>::max())));
                       },
                       [&](const PluginsBinding& b) {
                           // Items are appended to what the list already holds, in the table's
                           // order, each checkable.
                           for (const auto& [name, enabled] : b.Option(o)) {
                               auto* item = new QListWidgetItem(toQ(name), b.List);
                               item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                               item->setCheckState(enabled ? Qt::Checked : Qt::Unchecked);
                           }
                       },
                   },
                   binding.Control);
    // After the bindings, the kind-colour swatches and the enabled states are brought up to date.
    drawColorRows();
    updateDependants();
}

// The named colours, the stored value as a custom colour when it is none of them, and the item
// that opens the colour dialog.
void OptionsDialog::fillColorBox(QComboBox* box, std::int32_t value)
{
    // The box is rebuilt from scratch, which is also how a newly picked colour enters it.
    box->clear();
    const QSize size(16, 12);
    box->setIconSize(size);
    int current = -1;
    for (const TNamedColor& named : NamedColors()) {
        // With N named colours, a matching value selects its own item. Otherwise "Custom" with the
        // value is added at N, and "Custom..." comes at N + 1.
        if (named.Value == value) current = box->count();
        box->addItem(swatch(named.Value, size), toQ(std::string(named.Name)), named.Value);
    }
    if (current < 0) {
        current = box->count();
        box->addItem(swatch(value, size), QStringLiteral("Custom"), value);
    }
    box->addItem(QStringLiteral("Custom..."));
    // "Custom..." carries no colour value in Qt::UserRole; it is marked only in the next role.
    box->setItemData(box->count() - 1, kCustomColor, Qt::UserRole + 1);
    box->setCurrentIndex(current);
    // Remembers the last colour item, so cancelling the picker can return to it.
    box->setProperty("dexorinLastColor", current);
}

void OptionsDialog::colorBoxChosen(QComboBox* box, int index)
{
    const int last = box->property("dexorinLastColor").toInt();
    // A colour item simply becomes the new last choice.
    if (box->itemData(index, Qt::UserRole + 1).toInt() != kCustomColor) {
        box->setProperty("dexorinLastColor", index);
        return;
    }
    // The picker starts from the last colour item. A value storedColor cannot turn into a colour
    // starts it from the palette's base colour instead.
    const std::int32_t previous = box->itemData(last).toInt();
    const auto chosen =
        pickers().Color(this, storedColor(previous, palette()).value_or(palette().color(QPalette::Base)));
    // A picked colour rebuilds the box with it selected, as a named colour when one matches and
    // otherwise as "Custom". Cancelling goes back to the last item.
    if (chosen)
        fillColorBox(box, storedValue(*chosen));
    else
        box->setCurrentIndex(last);
}

void OptionsDialog::drawColorRows()
{
    // There must be no more rows in lbColors than the six colours in m_colors.
    for (int row = 0; row < m_ui->lbColors->count(); ++row)
        m_ui->lbColors->item(row)->setIcon(swatch(m_colors[std::size_t(row)], m_ui->lbColors->iconSize()));
}

void OptionsDialog::changeColor()
{
    const int row = m_ui->lbColors->currentRow();
    // With no row selected, nothing happens.
    if (row < 0) return;
    std::int32_t& value = m_colors[std::size_t(row)];
    const auto chosen =
        pickers().Color(this, storedColor(value, palette()).value_or(palette().color(QPalette::Text)));
    if (!chosen) return;
    // Only the member changes, and options writes it into Colors.
    value = storedValue(*chosen);
    drawColorRows();
}

void OptionsDialog::showFont(int group)
{
    const std::array<QLabel*, fgCount> descriptions{m_ui->lbTreeFont, m_ui->lbFilesFont,
                                                    m_ui->lbSearchResFont, m_ui->lbDialogsFont};
    const std::array<QLabel*, fgCount> samples{m_ui->lbTreeFontSample, m_ui->lbFilesFontSample,
                                               m_ui->lbSearchResFontSample, m_ui->lbDialogsFontSample};
    const auto g = std::size_t(group);
    // The description is built from the shown font, with the character set of the stored copy.
    descriptions[g]->setText(describe(m_fontsShown[g], m_fonts[g].Charset));
    samples[g]->setFont(m_fontsShown[g]);
}

// The copy takes the chosen face, size and style; its colour and character set stay.
void OptionsDialog::changeFont(int group)
{
    const auto g = std::size_t(group);
    const auto chosen = pickers().Font(this, m_fontsShown[g]);
    // Cancelling leaves both the copy and the shown font as they were.
    if (!chosen) return;
    TFontOptions& copy = m_fonts[g];
    copy.Name = toStd(chosen->family());
    copy.Size = chosen->pointSize();
    copy.Bold = chosen->bold();
    copy.Italic = chosen->italic();
    copy.Underline = chosen->underline();
    copy.StrikeOut = chosen->strikeOut();
    m_fontsShown[g] = *chosen;
    showFont(group);
}

void OptionsDialog::fillLanguages()
{
    QComboBox* box = m_ui->cbLanguage;
    const std::string current = m_options.Language;
    int selected = 0;
    // Each language file is opened only to read its header.
    for (const std::string& file : ListLanguageFiles(m_context.ProgramFolder)) {
        const TLanguageFile language =
            TLanguageFile::Open(LanguageFilePath(m_context.ProgramFolder, file), m_context.ProgramFolder);
        const TLanguageHeader header = language.Header();
        // The file named by the stored Language is selected; when none matches, the first file is.
        if (file == current) selected = box->count();
        // The item text is the header's language name, or empty when it has none. The item data is
        // the file name that options writes back, with the author and version in the next two
        // roles.
        box->addItem(toQ(header.Language.value_or(std::string())), toQ(file));
        box->setItemData(box->count() - 1, toQ(header.Author.value_or(std::string())), Qt::UserRole + 1);
        box->setItemData(box->count() - 1, toQ(header.Version.value_or(std::string())), Qt::UserRole + 2);
    }
    if (box->count() > 0) box->setCurrentIndex(selected);
    // Called directly, so the labels are filled even when no file exists and no index change is
    // signalled.
    languageChosen();
}

void OptionsDialog::languageChosen()
{
    const QComboBox* box = m_ui->cbLanguage;
    const QString author = box->currentData(Qt::UserRole + 1).toString();
    const QString version = box->currentData(Qt::UserRole + 2).toString();
    const QString unknown = QStringLiteral("(unknown)");
    // A missing author or version reads "(unknown)" and is greyed out.
    m_ui->lbLangAuthor->setText(author.isEmpty() ? unknown : author);
    m_ui->lbLangAuthor->setEnabled(!author.isEmpty());
    m_ui->lbLangVersion->setText(version.isEmpty() ? unknown : version);
    m_ui->lbLangVersion->setEnabled(!version.isEmpty());
}

// The sound box first keeps what it shows for the operation shown until now.
void OptionsDialog::operationChosen(int index)
{
    // A negative m_operation means no operation was shown yet. Going from 0 to 2 stores the field
    // in m_sounds[0] and then shows m_sounds[2].
    if (m_operation >= 0) m_sounds[std::size_t(m_operation)] = toStd(m_ui->edSound->text());
    m_operation = index;
    if (index >= 0) m_ui->edSound->setText(toQ(m_sounds[std::size_t(index)]));
}

void OptionsDialog::browseFile(QLineEdit* edit, const QString& filter)
{
    const QString file = pickers().OpenFile(this, edit->text(), filter);
    // A cancelled picker returns an empty name and leaves the field as it was.
    if (!file.isEmpty()) edit->setText(file);
}

void OptionsDialog::checkAll(QListWidget* list, bool checked)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void OptionsDialog::done(int result)
{
    // The sound box's text belongs to the operation it shows.
    if (m_operation >= 0) m_sounds[std::size_t(m_operation)] = toStd(m_ui->edSound->text());
    QDialog::done(result);
}

bool OptionsDialog::associationChanged() const
{
    // Compares the box with the value at opening, independent of options().
    return m_ui->chbAssociate->isChecked() != m_options.Associate;
}

TProgramOptions OptionsDialog::options() const
{
    const auto& u = *m_ui;
    // Starts from the opening record, so every field without a binding keeps its value.
    TProgramOptions o = m_options;
    for (const ControlBinding& binding : m_bindings)
        std::visit(Overloaded{
                       [&](const CheckBinding& b) { b.Option(o) = b.Box->isChecked(); },
                       [&](const ItemBinding& b) { b.Option(o) = b.Item->checkState() == Qt::Checked; },
                       [&](const TextBinding& b) { b.Option(o) = toStd(b.Edit->text()); },
                       [&](const ChoiceBinding& b) { b.Option(o) = std::max(b.Box->currentIndex(), 0); },
                       [&](const ColorBinding& b) { b.Option(o) = b.Box->currentData().toInt(); },
                       [&](const NumberBinding& b) { b.Option(o) = std::uint32_t(b.Box->value()); },
                       [&](const PluginsBinding& b) {
                           std::vector<TPluginEntryState> table;
                           for (int i = 0; i < b.List->count(); ++i)
                               table.emplace_back(toStd(b.List->item(i)->text()),
                                                  b.List->item(i)->checkState() == Qt::Checked);
                           b.Option(o) = std::move(table);
                       },
                   },
                   binding.Control);

    // What the dialog keeps besides its controls: the sounds, fonts and kind colours edited
    // through their own dialogs, and the language with its character sets.
    for (std::size_t i = 0; i < m_sounds.size(); ++i)
        o.SetSound(kSoundKeys[i], m_sounds[i]);
    o.TreeFont = m_fonts[fgTree];
    o.FileListFont = m_fonts[fgFiles];
    o.SearchListFont = m_fonts[fgResults];
    o.DialogsFont = m_fonts[fgDialogs];
    // Enable was already read from its check box and is kept; the six kind colours follow
    // m_colors' order.
    o.Colors = {o.Colors.Enable, m_colors[0], m_colors[1], m_colors[2],
                m_colors[3],     m_colors[4], m_colors[5]};
    // With no language item selected, the stored Language stays.
    if (u.cbLanguage->currentIndex() >= 0) o.Language = toStd(u.cbLanguage->currentData().toString());
    SetLanguageCharsets(o, o.Language);
    return o;
}

} // namespace dexorin::gui
