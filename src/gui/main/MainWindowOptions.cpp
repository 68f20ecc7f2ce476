// The program options applied to the window, and the window layout read at start-up and written,
// with every option, when the window closes.

#include "core/settings/IniFile.h"
#include "core/settings/LanguageFile.h"
#include "core/settings/SettingsFile.h"
#include "gui/OptionFont.h"
#include "gui/QtText.h"
#include "gui/dialogs/DialogSetup.h"
#include "gui/main/AddressLabel.h"
#include "gui/main/HintFilter.h"
#include "gui/main/MainWindow.h"
#include "gui/models/CatalogTreeModel.h"
#include "gui/models/ListDelegate.h"
#include "gui/models/ObjectListModels.h"
#include "gui/models/StoredColor.h"

#include <QApplication>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>

namespace dexorin::gui {

namespace {
enum Panel { pnlAddress, pnlInfo, pnlStatus, pnlTools };

void applyFont(QWidget* widget, const TFontOptions& options)
{
    widget->setFont(optionFont(options));
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, storedColor(options.Color, QApplication::palette())
                                         .value_or(QApplication::palette().color(QPalette::Text)));
    widget->setPalette(palette);
}
} // namespace

void MainWindow::loadSettings(const TIniFile& ini)
{
    LoadProgramOptions(ini, m_start.ProgramFolder + std::string(kLanguagesFolder), m_options);
}

void MainWindow::changeOptions(const TProgramOptions& options)
{
    m_options = options;
    applyOptions();
    // The search keeps its "Look in" entries: applying a language retitles them.
    applyCurrentLanguage(LanguageFilePath(m_start.ProgramFolder, m_options.Language));
    showListing();
}

void MainWindow::applyOptions()
{
    if (!m_hints) {
        m_hints = new HintFilter(this);
        qApp->installEventFilter(m_hints);
    }
    m_hints->setEnabled(m_options.ShowHints);
    setDialogFont(optionFont(m_options.DialogsFont));
    m_view.ToolPanel->setChecked(m_options.Toolbar);
    m_view.AddressLabel->setChecked(m_options.AddressLabel);
    m_view.InfoPanel->setChecked(m_options.InfoPanel);
    m_view.StatusPanel->setChecked(m_options.StatusBar);
    // The toggles' handlers only run on a change: show the panels as the options say either way.
    setPanelShown(pnlTools, m_options.Toolbar);
    setPanelShown(pnlAddress, m_options.AddressLabel);
    setPanelShown(pnlInfo, m_options.InfoPanel);
    setPanelShown(pnlStatus, m_options.StatusBar);

    applyFont(m_tree, m_options.TreeFont);
    m_treeModel->setFont(m_tree->font());
    m_treeModel->setColors(m_options.Colors);
    applyListOptions(m_files, m_contentsModel, m_options.FileList, m_options.FileListFont);
    applyListOptions(m_results, m_resultsModel, m_options.SearchList, m_options.SearchListFont);
    m_tree->viewport()->update();
}

void MainWindow::applyListOptions(QTreeView* list, ObjectListModel* model, const TListViewOptions& look,
                                  const TFontOptions& font)
{
    applyFont(list, font);
    model->setColors(m_options.Colors);
    const QPalette app = QApplication::palette();
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base,
                     look.BackGround
                         ? storedColor(look.BackGroundColor, app).value_or(app.color(QPalette::Base))
                         : app.color(QPalette::Base));
    list->setPalette(palette);
    list->setIconSize(look.ShowIcons ? QSize(16, 16) : QSize(0, 0));
    model->setLook(look, list->font());
    auto* delegate = static_cast<ListDelegate*>(list->itemDelegate());
    delegate->setGridColor(look.DrawGrid ? storedColor(look.GridColor, app) : std::nullopt);
    // Rows 0, 2, 4 ... are striped (the view's own alternating colours would stripe the others).
    const QColor stripe = storedColor(look.StripeColor, app).value_or(app.color(QPalette::AlternateBase));
    delegate->setStripeColor(look.DrawStripes ? std::optional(stripe) : std::nullopt);
    list->viewport()->update();
}

void MainWindow::setPanelShown(int panel, bool shown)
{
    switch (panel) {
    case pnlAddress:
        m_address->setVisible(shown);
        m_options.AddressLabel = shown;
        break;
    case pnlInfo:
        m_infoPages->setVisible(shown); // the splitter's handle goes with its last widget
        m_options.InfoPanel = shown;
        break;
    case pnlStatus:
        statusBar()->setVisible(shown);
        m_options.StatusBar = shown;
        break;
    case pnlTools:
        m_mainToolBar->setVisible(shown);
        m_options.Toolbar = shown;
        break;
    default:
        break;
    }
}

// Left, top, width and height, then the state, then the information panel's height. A window
// stored minimised (or hidden to the tray) opens normal: it would otherwise start invisible.
void MainWindow::readLayout(const TIniFile& ini)
{
    const TWindowLayout now = currentLayout();
    const TWindowLayout stored = ReadWindowLayout(ini, now);
    if (ini.ValueExists("General", "TopLeftX") || ini.ValueExists("General", "TopLeftY"))
        move(stored.Left, stored.Top);
    resize(std::max(stored.Width, minimumWidth()), std::max(stored.Height, minimumHeight()));
    m_startMaximized = stored.State == 2;
    if (m_startMaximized) setWindowState(windowState() | Qt::WindowMaximized);
    if (stored.InfoHeight > 0) m_infoHeight = stored.InfoHeight;
}

TWindowLayout MainWindow::currentLayout() const
{
    TWindowLayout layout;
    const bool normal = !(isMaximized() || isMinimized());
    const QRect bounds = normal ? QRect(pos(), size()) : normalGeometry();
    layout.Left = bounds.x();
    layout.Top = bounds.y();
    layout.Width = bounds.width();
    layout.Height = bounds.height();
    layout.State = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    layout.InfoHeight = m_infoPages->isVisible() ? m_infoPages->height() : m_infoHeight;
    return layout;
}

// The recent list first, then every option with the layout; keys the program does not write stay.
void MainWindow::saveSettings()
{
    const TWindowLayout layout = currentLayout();
    (void)UpdateSettingsFile(m_start.SettingsPath, [&](TIniFile& ini) {
        m_recent.Save(ini);
        SaveProgramOptions(ini, m_options, m_catalog.FileName, layout);
        writeColumnLayouts(ini);
    });
}

} // namespace dexorin::gui
