// The commands that reach beyond the catalog, and the notification-area icon: while SendToTray is
// set and the desktop has a tray, minimising hides the window behind the icon; a double-click or
// "Restore" brings it back, "Exit" closes the window as File > Exit does. Without a tray the
// window minimises as any other.

#include "gui/main/TrayAndShellCommands.h"

#include "core/report/HtmlReport.h"
#include "core/scan/archive/PluginLibrary.h"
#include "core/settings/OptionsEditing.h"
#include "core/settings/SettingsFile.h"
#include "gui/OptionFont.h"
#include "gui/Prompter.h"
#include "gui/QtText.h"
#include "gui/dialogs/AboutDialog.h"
#include "gui/dialogs/OptionsDialog.h"
#include "gui/dialogs/ReportDialog.h"
#include "gui/main/Command.h"
#include "gui/main/WindowContext.h"
#include "gui/models/ObjectListModels.h"
#include "gui/platform/FileAssociation.h"
#include "gui/platform/Icons.h"
#include "gui/platform/Pickers.h"
#include "gui/platform/ProductLinks.h"
#include "platform/linux/ProgramPaths.h"

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <filesystem>

namespace dexorin::gui {

namespace {
std::vector<std::string> fileNames(const std::vector<std::string>& paths)
{
    std::vector<std::string> names;
    for (const std::string& path : paths)
        names.push_back(std::filesystem::path(path).filename().string());
    return names;
}

// Plug-ins of the program's data folder and of the user's own.
std::vector<std::string> pluginFolders(const std::string& programFolder, const char* kind)
{
    const std::string user = DataFolderFor(qgetenv("XDG_DATA_HOME").constData(), qgetenv("HOME").constData());
    return {programFolder + "Plugins/" + kind + "/", user + "dexorin/Plugins/" + kind + "/"};
}
} // namespace

TrayAndShellCommands::TrayAndShellCommands(WindowContext& context) : m_ctx(context)
{
    QWidget* w = m_ctx.Window;
    auto& a = m_act;
    a.HelpHomePage = new Command("actHelpHomePage", "Visit Homepage...",
                                 "Homepage|Visit the Dexorin home page", {}, nullptr, w);
    a.Options = new Command("actOptions", "&Options...", "Options|Change program parameters", {},
                            "preferences-system", w);
    a.Exit = new Command("mmiFileExit", "E&xit", nullptr, QKeySequence(Qt::ALT | Qt::Key_X),
                         "application-exit", w);
    a.Exit->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_X), QKeySequence(Qt::CTRL | Qt::Key_Q)});
    // The build's address, which no language file changes.
    connect(a.HelpHomePage, &Command::requested, this, [] { openAddress(homePageAddress()); });
    connect(a.Options, &Command::requested, this, &TrayAndShellCommands::showOptions);
    connect(a.Exit, &Command::requested, w, &QWidget::close);

    const auto entry = [w](const char* icon, const char* caption, const char* name) {
        auto* action = new QAction(actionIcon(icon), QString::fromUtf8(caption), w);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    a.Report = entry("document-print", "Generate &Report...", "mmiToolsReport");
    a.HelpContents = entry("help-contents", "&Contents...", "mmiHelpContents");
    a.HelpContents->setShortcut(QKeySequence(Qt::Key_F1));
    a.About = entry("help-about", "&About...", "mmiHelpAbout");
    connect(a.Report, &QAction::triggered, this, &TrayAndShellCommands::showReport);
    connect(a.HelpContents, &QAction::triggered, this, &TrayAndShellCommands::openHelp);
    connect(a.About, &QAction::triggered, this, &TrayAndShellCommands::showAbout);
    buildTrayMenu();
}

void TrayAndShellCommands::restoreWindow()
{
    QWidget* w = m_ctx.Window;
    w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    w->show();
    w->raise();
    w->activateWindow();
}

void TrayAndShellCommands::showOptions()
{
    // Plug-ins found on disk join the tables enabled, which is what a missing entry means too.
    AddFoundPlugins(m_ctx.Options.PackerPlugins,
                    fileNames(ListPluginFiles(pluginFolders(m_ctx.Start.ProgramFolder, "WCX"), ".wcx")));
    AddFoundPlugins(m_ctx.Options.ContentPlugins,
                    fileNames(ListPluginFiles(pluginFolders(m_ctx.Start.ProgramFolder, "WDX"), ".wdx")));
    const TLanguageFile language = TLanguageFile::Open(m_ctx.Language, m_ctx.Start.ProgramFolder);
    OptionsContext context;
    context.ProgramFolder = m_ctx.Start.ProgramFolder;
    context.Language = &language;
    context.Messages = &m_ctx.Messages;
    context.TreeFont = m_ctx.Views.Tree->font();
    context.FilesFont = m_ctx.Views.Files->font();
    context.ResultsFont = m_ctx.Views.Results->font();
    context.DialogFont = optionFont(m_ctx.Options.DialogsFont);
    context.PluginsAddress = pluginsAddress();
    // The association box shows what is in place on this desktop, not what was last chosen.
    TProgramOptions shown = m_ctx.Options;
    shown.Associate = associationInPlace(userAssociationFolders(), systemDataFolders());
    OptionsDialog dialog(shown, context, m_ctx.Window);
    if (dialog.exec() != QDialog::Accepted) return;

    const TProgramOptions chosen = dialog.options();
    // The association is the user's desktop set-up: it changes only when the box did.
    if (dialog.associationChanged()) {
        if (chosen.Associate)
            registerAssociation(userAssociationFolders(), QApplication::applicationFilePath());
        else
            removeAssociation(userAssociationFolders());
    }
    Q_EMIT optionsChosen(chosen);
    applyTray();
}

// The search results list's columns as it shows them: its set with the stored layout.
TColumnSet TrayAndShellCommands::reportColumns() const
{
    return m_ctx.Views.ResultsList->columns();
}

void TrayAndShellCommands::showReport()
{
    const TLanguageFile language = TLanguageFile::Open(m_ctx.Language, m_ctx.Start.ProgramFolder);
    ReportContext context{&language, &m_ctx.Messages, optionFont(m_ctx.Options.DialogsFont),
                          m_ctx.Start.ProgramFolder + "HTML Templates/", reportColumns()};
    ReportDialog dialog(std::move(context), m_ctx.Window);
    if (dialog.exec() != QDialog::Accepted) return;

    QString output = pickers().SaveFile(m_ctx.Window, toQ(m_ctx.Options.DefaultPath),
                                        QStringLiteral("HTML Files (*.htm)"));
    if (output.isEmpty()) return;
    if (QFileInfo(output).suffix().isEmpty()) output += QStringLiteral(".htm");

    TReportRequest request = dialog.request();
    // The columns chosen for the report become the columns the results list shows.
    m_ctx.Views.ResultsList->setColumns(request.Columns, m_ctx.Views.ResultsList->sortKey());
    request.OutputPath = toStd(output);
    request.FileListSize = {m_ctx.Options.FileList.FormatSize, m_ctx.Options.FileList.SizeFormat};
    request.SearchListSize = {m_ctx.Options.SearchList.FormatSize, m_ctx.Options.SearchList.SizeFormat};
    request.HomePage = toStd(homePageAddress());
    request.ResultsCaption = toStd(m_ctx.Views.ListPages->tabText(1));
    TReportSource source;
    if (const TTreeNode* root = m_ctx.Browse.RootNode()) {
        source.Root = root->Data;
        source.RootCaption = root->Text;
    }
    if (const TTreeNode* selected = m_ctx.selectedNode()) {
        source.Selected = selected->Data;
        source.SelectedCaption = selected->Text;
    }
    source.Results = &m_ctx.Views.ResultsList->results();
    if (const Status written = WriteReport(request, source, m_ctx.Messages); !written)
        prompter().showError(m_ctx.Window, toQ(written.message()));
}

void TrayAndShellCommands::showAbout()
{
    AboutDialog about(m_ctx.Window);
    about.exec();
}

bool TrayAndShellCommands::openHelp()
{
    const QString manual = toQ(m_ctx.Start.ProgramFolder) + QStringLiteral("manual/index.html");
    if (!QFileInfo::exists(manual)) {
        prompter().showError(
            m_ctx.Window,
            QStringLiteral("The help manual is not installed (\"%1\" is missing).").arg(manual));
        return false;
    }
    openAddress(QUrl::fromLocalFile(manual).toString(), m_ctx.Window, [this, manual] {
        prompter().showOpenFailed(
            m_ctx.Window, QStringLiteral("No program could show the manual \"%1\".").arg(manual), manual);
    });
    return true;
}

// The icon's menu belongs to the window from the start, so the language files reach its entries
// whether or not the desktop has a tray.
void TrayAndShellCommands::buildTrayMenu()
{
    auto* menu = new QMenu(m_ctx.Window);
    menu->setObjectName(QStringLiteral("pmTray"));
    QAction* restore = menu->addAction(QStringLiteral("Restore"));
    restore->setObjectName(QStringLiteral("pmiTrayRestore"));
    menu->addSeparator();
    QAction* exit = menu->addAction(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("pmiTrayExit"));
    connect(restore, &QAction::triggered, this, [this] {
        if (m_tray) m_tray->hide();
        restoreWindow();
    });
    // A hidden window that closes is not the last visible one: the program ends explicitly.
    connect(exit, &QAction::triggered, this, [this] {
        if (m_ctx.Window->close()) QCoreApplication::quit();
    });
}

void TrayAndShellCommands::applyTray()
{
    const bool wanted = m_ctx.Options.SendToTray && QSystemTrayIcon::isSystemTrayAvailable();
    if (!wanted) {
        delete m_tray;
        m_tray = nullptr;
        return;
    }
    if (m_tray) return;
    m_tray = new QSystemTrayIcon(programIcon(), m_ctx.Window);
    m_tray->setObjectName(QStringLiteral("tiTray"));
    m_tray->setToolTip(QStringLiteral("Dexorin 1.0"));
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::DoubleClick) return;
        m_tray->hide();
        restoreWindow();
    });
    m_tray->setContextMenu(
        m_ctx.Window->findChild<QMenu*>(QStringLiteral("pmTray"), Qt::FindDirectChildrenOnly));
}

void TrayAndShellCommands::windowStateChanged()
{
    if (!m_tray || !m_ctx.Window->isMinimized()) return;
    // Hiding inside the state change confuses some window managers: hide once it is done.
    QTimer::singleShot(0, this, [this] {
        if (!m_tray || !m_ctx.Window->isMinimized()) return;
        m_tray->show();
        m_ctx.Window->hide();
    });
}

} // namespace dexorin::gui
