// The main window's composition: the parts built in order and wired together, start-up, the
// caption, the language, and the window's own events.

#include "gui/main/MainWindow.h"

#include "core/settings/MessageTable.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/WindowLanguage.h"
#include "gui/LanguageApplier.h"
#include "gui/Prompter.h"
#include "gui/QtText.h"
#include "gui/dialogs/DialogSetup.h"
#include "gui/library/LibraryCommands.h"
#include "gui/main/BookmarkCommands.h"
#include "gui/main/ColumnMenus.h"
#include "gui/main/Command.h"
#include "gui/main/CommentPanel.h"
#include "gui/main/DocumentCommands.h"
#include "gui/main/EditCommands.h"
#include "gui/main/HintFilter.h"
#include "gui/main/ListCommands.h"
#include "gui/main/MediaCommands.h"
#include "gui/main/SearchCommands.h"
#include "gui/main/TrayAndShellCommands.h"
#include "gui/main/WindowPlacement.h"
#include "gui/models/CatalogTreeModel.h"
#include "gui/models/ObjectListModels.h"
#include "gui/platform/Icons.h"
#include "gui/search/SearchPage.h"
#include "ui_MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QStatusTipEvent>
#include <QTreeView>

namespace dexorin::gui {

MainWindow::MainWindow(StartOptions start, QWidget* parent)
    : QMainWindow(parent), m_ctx(std::make_unique<WindowContext>(std::move(start), this))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QString::fromLatin1(kApplicationTitle));
    setWindowIcon(programIcon());
    // The views show the states first; each part then shows those of its own commands.
    connect(m_ctx.get(), &WindowContext::statesChanged, this, &MainWindow::applyViewStates);
    connect(m_ctx.get(), &WindowContext::commandStatesUpdated, this, &MainWindow::commandStatesUpdated);

    // Keys typed in an edit box stay there, in this window and in every dialog it opens.
    qApp->installEventFilter(new EditKeyGuard(this));
    buildForm();
    m_documents = std::make_unique<DocumentCommands>(*m_ctx);
    m_editing = std::make_unique<EditCommands>(*m_ctx);
    const EditCommands::Actions& edit = m_editing->actions();
    m_media = std::make_unique<MediaCommands>(*m_ctx, edit.Properties);
    m_lists = std::make_unique<ListCommands>(*m_ctx, m_media->actions().Execute,
                                             m_media->actions().OpeninExplorer, edit.Properties);
    m_bookmarks = std::make_unique<BookmarkCommands>(*m_ctx);
    m_shell = std::make_unique<TrayAndShellCommands>(*m_ctx);
    buildLayout();
    m_library = std::make_unique<LibraryCommands>(
        *m_ctx, [this](const std::string& path) { return m_documents->openAsked(path); });
    m_ctx->Search->setLibrarySearch(m_library->search());
    connect(m_documents.get(), &DocumentCommands::catalogStored, m_library.get(),
            &LibraryCommands::catalogStored);
    m_editing->setupDragAndDrop();
    m_editing->setupInPlaceRename();
    buildMenus();
    buildMainToolBar();
    buildPopup();
    watchCommands();
    connect(m_documents.get(), &DocumentCommands::catalogReplaced, this,
            [this] { m_columns->buildColumnSets(nullptr); }); // the catalog's plug-in columns
    connect(m_documents.get(), &DocumentCommands::documentChanged, this, &MainWindow::updateTitle);
    connect(m_shell.get(), &TrayAndShellCommands::optionsChosen, this, [this](const TProgramOptions& chosen) {
        changeOptions(chosen);
        m_documents->buildRecentMenu();
        m_ctx->saveSettings();
    });

    // Options first (they decide the panels and fonts), then the layout they allow, then the
    // language, and the lists that are filled at run time last, in the language just applied.
    const TIniFile ini = ReadSettingsFile(m_ctx->Start.SettingsPath);
    loadSettings(ini);
    applyOptions();
    if (m_ctx->Options.SaveLayout) readLayout(ini);
    applyCurrentLanguage(m_ctx->Start.LanguageFile
                             ? *m_ctx->Start.LanguageFile
                             : LanguageFilePath(m_ctx->Start.ProgramFolder, m_ctx->Options.Language));
    m_ctx->Search->resetLookIn();
    // The designed tree: an empty catalog with its root "My Catalog".
    m_documents->document().Start();
    m_columns->buildColumnSets(&ini);
    m_ctx->Recent.Load(ini);
    m_documents->buildRecentMenu();
    m_shell->applyTray();

    connect(qApp, &QApplication::focusChanged, this, [this] { m_ctx->scheduleCommandStates(); });
    m_ctx->scheduleCommandStates();
}

MainWindow::~MainWindow()
{
    // Members go before the child widgets: nothing may call back into the window while the
    // children are deleted, and the views must not draw objects of a catalog that is gone.
    disconnect(qApp, nullptr, this, nullptr);
    const WindowViews& v = m_ctx->Views;
    for (QObject* model : {static_cast<QObject*>(v.TreeModel), static_cast<QObject*>(v.Contents),
                           static_cast<QObject*>(v.ResultsList)})
        disconnect(model, nullptr, this, nullptr);
    disconnect(m_ctx.get(), nullptr, nullptr, nullptr);
    // The tree and contents models outlive the catalog (they are child objects): they must stop
    // listening first.
    v.TreeModel->setBrowseModel(nullptr);
    v.Contents->setBrowseModel(nullptr);
    delete takeCentralWidget();
}

// Each command's end schedules the enabled states and is announced; connected after the parts
// connected their work, so it follows it.
void MainWindow::watchCommands()
{
    for (Command* command : findChildren<Command*>(Qt::FindDirectChildrenOnly)) {
        connect(command, &Command::aboutToRun, m_ctx->CommentEditor, &CommentPanel::commit);
        connect(command, &Command::requested, this, [this, command] {
            m_ctx->scheduleCommandStates();
            Q_EMIT commandRan(command->objectName());
        });
    }
}

TDocumentController& MainWindow::document()
{
    return m_documents->document();
}

void MainWindow::applyCurrentLanguage(const std::string& path)
{
    const TLanguageFile language = TLanguageFile::Open(path, m_ctx->Start.ProgramFolder);
    ReloadMessages(m_ctx->Messages, language);
    applyLanguage(this, language);
    setDialogLanguage(language);
    // Unnamed entries take their commands' new texts.
    for (Command* command : findChildren<Command*>(Qt::FindDirectChildrenOnly))
        command->retitleEntries();
    m_ctx->Views.Contents->retitle();
    m_ctx->Views.ResultsList->retitle();
    m_ctx->Language = language.Path();
    m_ctx->Search->retranslate();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_shownOnce) return;
    m_shownOnce = true;
    firstShown();
}

void MainWindow::firstShown()
{
    // The frame is known now: it too must fit on the screen the stored place was moved onto.
    if (!isMaximized()) {
        QList<QRect> screens;
        for (const QScreen* s : QGuiApplication::screens())
            screens << s->availableGeometry();
        const QRect frame = frameGeometry();
        const QRect placed = placeOnScreens(frame, screens);
        if (placed.size() != frame.size()) resize(size() - (frame.size() - placed.size()));
        if (placed.topLeft() != frame.topLeft()) move(placed.topLeft());
    }
    const int total = m_infoSplitter->height();
    if (total > m_ctx->InfoHeight) m_infoSplitter->setSizes({total - m_ctx->InfoHeight, m_ctx->InfoHeight});
    m_ctx->selectNode(m_ctx->Browse.RootNode());
    m_ctx->Views.Tree->setFocus();
    // The catalog opens once the window is on the screen, so a slow load shows over it.
    QTimer::singleShot(0, this, [this] {
        if (m_ctx->Start.CatalogPath)
            openCatalog(*m_ctx->Start.CatalogPath);
        else if (m_ctx->Options.AutoOpenLastCat) {
            const std::string last =
                ReadSettingsFile(m_ctx->Start.SettingsPath).ReadString("General", "LastCatalog", "");
            if (!last.empty()) openCatalog(last);
        }
    });
}

void MainWindow::restoreAndRaise()
{
    m_shell->restoreWindow();
}

void MainWindow::setReadOnly(bool readOnly)
{
    m_ctx->ReadOnly = readOnly;
    m_ctx->CommentEditor->setWritable(!readOnly);
    updateTitle();
    m_ctx->scheduleCommandStates();
}

bool MainWindow::openCatalog(const std::string& path)
{
    return m_documents->openCatalog(path);
}

// "Dexorin 1.20 - [music.zkc]", marked while the catalog has unsaved changes ("[*]" becomes
// Qt's modified mark) and when it was opened read-only.
void MainWindow::updateTitle()
{
    const QString program = QString::fromLatin1(kApplicationTitle);
    const std::string& file = m_ctx->Catalog.FileName;
    QString title = file.empty() ? program : QStringLiteral("%1 - [%2]").arg(program, toQ(file));
    title += QStringLiteral("[*]");
    if (m_ctx->ReadOnly)
        title += QLatin1Char(' ') + toQ(MessageOrBuiltIn(m_ctx->Messages, "STR_READONLYMARK"));
    if (title != windowTitle()) setWindowTitle(title);
    // A new catalog counts as modified until saved; while it is untitled and empty there is
    // nothing to lose, and the title stays unmarked.
    const TTreeNode* root = m_ctx->Browse.RootNode();
    const bool empty = file.empty() && (!root || !root->Data || root->Data->ChildCount() == 0);
    setWindowModified(m_ctx->Catalog.Modified && !empty);
}

// Disabling the focused list would move the focus on; an empty list keeps it instead.
void MainWindow::applyViewStates(const TCommandStates& s)
{
    updateTitle(); // the modified and read-only marks change with the states
    QTreeView* files = m_ctx->Views.Files;
    QTreeView* results = m_ctx->Views.Results;
    if (!(files->hasFocus() && !s.FilesEnabled)) files->setEnabled(s.FilesEnabled);
    if (!(results->hasFocus() && !s.ResultsEnabled)) results->setEnabled(s.ResultsEnabled);
}

bool MainWindow::event(QEvent* event)
{
    // The long part of a hint goes to the first status panel, never over the whole bar.
    if (event->type() == QEvent::StatusTip) {
        if (m_ctx->Views.StatusHint && m_ctx->Options.ShowHints)
            m_ctx->Views.StatusHint->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && m_shell) m_shell->windowStateChanged();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    m_ctx->CommentEditor->commit(); // the question about saving counts the comment being typed
    // Cancel, or a save that failed, keeps the window open with the changes.
    if (!m_documents->document().MayClose()) {
        event->ignore();
        return;
    }
    m_ctx->stopSearch();
    m_ctx->saveSettings();
    event->accept();
}

} // namespace dexorin::gui
