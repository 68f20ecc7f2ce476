// The program options applied to the window, and the window layout read at start-up (the
// context writes both back, see WindowContext::saveSettings).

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
    LoadProgramOptions(ini, m_ctx->Start.ProgramFolder + std::string(kLanguagesFolder), m_ctx->Options);
}

void MainWindow::changeOptions(const TProgramOptions& options)
{
    m_ctx->Options = options;
    applyOptions();
    // The search keeps its "Look in" entries: applying a language retitles them.
    applyCurrentLanguage(LanguageFilePath(m_ctx->Start.ProgramFolder, m_ctx->Options.Language));
    m_ctx->showListing();
}

void MainWindow::applyOptions()
{
    const TProgramOptions& options = m_ctx->Options;
    const WindowViews& v = m_ctx->Views;
    if (!m_hints) {
        m_hints = new HintFilter(this);
        qApp->installEventFilter(m_hints);
    }
    m_hints->setEnabled(options.ShowHints);
    setDialogFont(optionFont(options.DialogsFont));
    m_view.ToolPanel->setChecked(options.Toolbar);
    m_view.AddressLabel->setChecked(options.AddressLabel);
    m_view.InfoPanel->setChecked(options.InfoPanel);
    m_view.StatusPanel->setChecked(options.StatusBar);
    // The toggles' handlers only run on a change: show the panels as the options say either way.
    setPanelShown(pnlTools, options.Toolbar);
    setPanelShown(pnlAddress, options.AddressLabel);
    setPanelShown(pnlInfo, options.InfoPanel);
    setPanelShown(pnlStatus, options.StatusBar);

    applyFont(v.Tree, options.TreeFont);
    v.TreeModel->setFont(v.Tree->font());
    v.TreeModel->setColors(options.Colors);
    applyListOptions(v.Files, v.Contents, options.FileList, options.FileListFont);
    applyListOptions(v.Results, v.ResultsList, options.SearchList, options.SearchListFont);
    v.Tree->viewport()->update();
}

void MainWindow::applyListOptions(QTreeView* list, ObjectListModel* model, const TListViewOptions& look,
                                  const TFontOptions& font)
{
    applyFont(list, font);
    model->setColors(m_ctx->Options.Colors);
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
        m_ctx->Views.Address->setVisible(shown);
        m_ctx->Options.AddressLabel = shown;
        break;
    case pnlInfo:
        m_ctx->Views.InfoPages->setVisible(shown); // the splitter's handle goes with its last widget
        m_ctx->Options.InfoPanel = shown;
        break;
    case pnlStatus:
        statusBar()->setVisible(shown);
        m_ctx->Options.StatusBar = shown;
        break;
    case pnlTools:
        m_mainToolBar->setVisible(shown);
        m_ctx->Options.Toolbar = shown;
        break;
    default:
        break;
    }
}

// Left, top, width and height, then the state, then the information panel's height. A window
// stored minimised (or hidden to the tray) opens normal: it would otherwise start invisible.
void MainWindow::readLayout(const TIniFile& ini)
{
    const TWindowLayout now = m_ctx->currentLayout();
    const TWindowLayout stored = ReadWindowLayout(ini, now);
    if (ini.ValueExists("General", "TopLeftX") || ini.ValueExists("General", "TopLeftY"))
        move(stored.Left, stored.Top);
    resize(std::max(stored.Width, minimumWidth()), std::max(stored.Height, minimumHeight()));
    m_startMaximized = stored.State == 2;
    if (m_startMaximized) setWindowState(windowState() | Qt::WindowMaximized);
    if (stored.InfoHeight > 0) m_ctx->InfoHeight = stored.InfoHeight;
}

} // namespace dexorin::gui
