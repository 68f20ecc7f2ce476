// The window's commands that reach beyond the catalog: the Options dialog and what OK applies,
// Generate Report, About, the help manual and the completion sounds.

#include "core/report/HtmlReport.h"
#include "core/scan/archive/PluginLibrary.h"
#include "core/settings/OptionsEditing.h"
#include "core/settings/SettingsFile.h"
#include "gui/LanguageApplier.h"
#include "gui/OptionFont.h"
#include "gui/Prompter.h"
#include "gui/QtText.h"
#include "gui/dialogs/AboutDialog.h"
#include "gui/dialogs/OptionsDialog.h"
#include "gui/dialogs/ReportDialog.h"
#include "gui/main/MainWindow.h"
#include "gui/models/ObjectListModels.h"
#include "gui/platform/FileAssociation.h"
#include "gui/platform/Pickers.h"
#include "gui/platform/ProductLinks.h"
#include "gui/platform/Sounds.h"
#include "platform/linux/ProgramPaths.h"

#include <QApplication>
#include <QFileInfo>
#include <QTabWidget>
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

void MainWindow::setupShell()
{
    // The menu entries and buttons that announce these commands by name.
    connect(this, &MainWindow::commandRequested, this,
            [this](const QString& name) { runShellCommand(name); });
    applyTray();
}

void MainWindow::runShellCommand(const QString& name)
{
    if (name == QLatin1String("actOptions"))
        showOptions();
    else if (name == QLatin1String("mmiToolsReport"))
        showReport();
    else if (name == QLatin1String("mmiHelpContents"))
        openHelp();
}

void MainWindow::showOptions()
{
    // Plug-ins found on disk join the tables enabled, which is what a missing entry means too.
    AddFoundPlugins(m_options.PackerPlugins,
                    fileNames(ListPluginFiles(pluginFolders(m_start.ProgramFolder, "WCX"), ".wcx")));
    AddFoundPlugins(m_options.ContentPlugins,
                    fileNames(ListPluginFiles(pluginFolders(m_start.ProgramFolder, "WDX"), ".wdx")));
    const TLanguageFile language = TLanguageFile::Open(m_language, m_start.ProgramFolder);
    OptionsContext context;
    context.ProgramFolder = m_start.ProgramFolder;
    context.Language = &language;
    context.Messages = &m_messages;
    context.TreeFont = m_tree->font();
    context.FilesFont = m_files->font();
    context.ResultsFont = m_results->font();
    context.DialogFont = optionFont(m_options.DialogsFont);
    context.PluginsAddress = pluginsAddress();
    OptionsDialog dialog(m_options, context, this);
    if (dialog.exec() != QDialog::Accepted) return;

    const TProgramOptions chosen = dialog.options();
    // The association is the user's desktop set-up: it changes only when the box did.
    if (dialog.associationChanged()) {
        if (chosen.Associate)
            registerAssociation(userAssociationFolders(), QApplication::applicationFilePath());
        else
            removeAssociation(userAssociationFolders());
    }
    changeOptions(chosen);
    buildRecentMenu();
    saveSettings();
    applyTray();
}

// The search results list's columns as it shows them: its set with the stored layout.
TColumnSet MainWindow::reportColumns() const
{
    return m_resultsModel->columns();
}

void MainWindow::showReport()
{
    const TLanguageFile language = TLanguageFile::Open(m_language, m_start.ProgramFolder);
    ReportContext context{&language, &m_messages, optionFont(m_options.DialogsFont),
                          m_start.ProgramFolder + "HTML Templates/", reportColumns()};
    ReportDialog dialog(std::move(context), this);
    if (dialog.exec() != QDialog::Accepted) return;

    QString output =
        pickers().SaveFile(this, toQ(m_options.DefaultPath), QStringLiteral("HTML Files (*.htm)"));
    if (output.isEmpty()) return;
    if (QFileInfo(output).suffix().isEmpty()) output += QStringLiteral(".htm");

    TReportRequest request = dialog.request();
    // The columns chosen for the report become the columns the results list shows.
    m_resultsModel->setColumns(request.Columns, m_resultsModel->sortKey());
    request.OutputPath = toStd(output);
    request.FileListSize = {m_options.FileList.FormatSize, m_options.FileList.SizeFormat};
    request.SearchListSize = {m_options.SearchList.FormatSize, m_options.SearchList.SizeFormat};
    request.HomePage = toStd(homePageAddress());
    request.ResultsCaption = toStd(m_listPages->tabText(1));
    TReportSource source;
    if (const TTreeNode* root = m_browse.RootNode()) {
        source.Root = root->Data;
        source.RootCaption = root->Text;
    }
    if (const TTreeNode* selected = selectedNode()) {
        source.Selected = selected->Data;
        source.SelectedCaption = selected->Text;
    }
    source.Results = &m_resultsModel->results();
    if (const Status written = WriteReport(request, source, m_messages); !written)
        prompter().showError(this, toQ(written.message()));
}

void MainWindow::showAbout()
{
    AboutDialog about(this);
    about.exec();
}

bool MainWindow::openHelp()
{
    const QString manual = toQ(m_start.ProgramFolder) + QStringLiteral("manual/index.html");
    if (!QFileInfo::exists(manual)) {
        prompter().showError(
            this, QStringLiteral("The help manual is not installed (\"%1\" is missing).").arg(manual));
        return false;
    }
    openAddress(QUrl::fromLocalFile(manual).toString());
    return true;
}

void MainWindow::playSound(std::string_view name)
{
    playCompletionSound(m_options, name);
}

} // namespace dexorin::gui
