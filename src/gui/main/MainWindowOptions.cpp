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
#include "gui/main/WindowPlacement.h"
#include "gui/models/CatalogTreeModel.h"
#include "gui/models/ListDelegate.h"
#include "gui/models/ObjectListModels.h"
#include "gui/models/StoredColor.h"
#include "ui_MainWindow.h"

#include <QApplication>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>

namespace dexorin::gui {

namespace {
enum Panel { pnlAddress, pnlInfo, pnlStatus, pnlTools };

// The colours chosen in Options go into the view's palette; the roles not chosen stay unset, so they
// follow the desktop's palette (a dark theme, also one switched to while the program runs).
void applyColors(QWidget* widget, const TFontOptions& font, std::optional<QColor> base = std::nullopt)
{
    widget->setFont(optionFont(font));
    QPalette palette; // no role set
    if (const auto text = storedColor(font.Color, QApplication::palette()))
        palette.setColor(QPalette::Text, *text);
    if (base) palette.setColor(QPalette::Base, *base);
    // Without the focus a view shows its selection faded towards its background, so the pane the
    // keys go to stands out.
    const QPalette desktop = QApplication::palette();
    const QColor mark = desktop.color(QPalette::Active, QPalette::Highlight);
    const QColor ground = base.value_or(desktop.color(QPalette::Active, QPalette::Base));
    const auto fade = [&](int m, int g) { return (m * 2 + g * 3) / 5; };
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     QColor(fade(mark.red(), ground.red()), fade(mark.green(), ground.green()),
                            fade(mark.blue(), ground.blue())));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.isBrushSet(QPalette::Active, QPalette::Text)
                         ? palette.color(QPalette::Active, QPalette::Text)
                         : desktop.color(QPalette::Active, QPalette::Text));
    widget->setPalette(palette);
}

// A colour of a list's look, or nullopt when it is not chosen: a stored colour equal to the
// program's default for the key counts as not chosen, so the palette's colour is used.
std::optional<QColor> chosenColor(std::int32_t value, std::int32_t programDefault)
{
    return value == programDefault ? std::nullopt : storedColor(value, QApplication::palette());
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
    m_ui->chbSearchRecurse->setChecked(options.SearchRecurse);
    // The toggles' handlers only run on a change: show the panels as the options say either way.
    setPanelShown(pnlTools, options.Toolbar);
    setPanelShown(pnlAddress, options.AddressLabel);
    setPanelShown(pnlInfo, options.InfoPanel);
    setPanelShown(pnlStatus, options.StatusBar);

    applyColors(v.Tree, options.TreeFont);
    v.TreeModel->setFont(v.Tree->font());
    v.TreeModel->setColors(options.Colors);
    applyListOptions(v.Files, v.Contents, options.FileList, options.FileListFont);
    applyListOptions(v.Results, v.ResultsList, options.SearchList, options.SearchListFont);
    v.Tree->viewport()->update();
}

void MainWindow::applyListOptions(QTreeView* list, ObjectListModel* model, const TListViewOptions& look,
                                  const TFontOptions& font)
{
    const TListViewOptions defaults;
    applyColors(list, font,
                look.BackGround ? chosenColor(look.BackGroundColor, defaults.BackGroundColor) : std::nullopt);
    model->setColors(m_ctx->Options.Colors);
    list->setIconSize(look.ShowIcons ? QSize(16, 16) : QSize(0, 0));
    model->setLook(look, list->font());
    // Grid and stripes not chosen take the palette's colours when they are drawn (invalid here).
    auto* delegate = static_cast<ListDelegate*>(list->itemDelegate());
    const QColor grid = chosenColor(look.GridColor, defaults.GridColor).value_or(QColor());
    delegate->setGridColor(look.DrawGrid ? std::optional(grid) : std::nullopt);
    // Rows 0, 2, 4 ... are striped (the view's own alternating colours would stripe the others).
    const QColor stripe = chosenColor(look.StripeColor, defaults.StripeColor).value_or(QColor());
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
// stored minimised (or hidden to the tray) opens normal: it would otherwise start invisible. A
// stored place outside today's screens (another monitor, another scale) moves onto the nearest
// one; without a stored place and size the window takes about two thirds of its screen.
void MainWindow::readLayout(const TIniFile& ini)
{
    const TWindowLayout now = m_ctx->currentLayout();
    const TWindowLayout stored = ReadWindowLayout(ini, now);
    const bool place = ini.ValueExists("General", "TopLeftX") || ini.ValueExists("General", "TopLeftY");
    const bool size = ini.ValueExists("General", "Width") || ini.ValueExists("General", "Height");
    QList<QRect> screens;
    for (const QScreen* s : QGuiApplication::screens())
        screens << s->availableGeometry();
    if (!place && !size) {
        if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
            const QRect first = firstStartGeometry(s->availableGeometry(), this->size());
            move(first.topLeft());
            resize(first.size());
        }
    } else {
        const QRect wanted(
            place ? QPoint(stored.Left, stored.Top) : pos(),
            QSize(std::max(stored.Width, minimumWidth()), std::max(stored.Height, minimumHeight())));
        const QRect placed = placeOnScreens(wanted, screens);
        if (place || placed.topLeft() != wanted.topLeft()) move(placed.topLeft());
        resize(placed.size());
    }
    m_startMaximized = stored.State == 2;
    if (m_startMaximized) setWindowState(windowState() | Qt::WindowMaximized);
    if (stored.InfoHeight > 0) m_ctx->InfoHeight = stored.InfoHeight;
}

} // namespace dexorin::gui
