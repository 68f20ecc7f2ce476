/*
 * Shows the library as a dialog with one row per TLibraryEntry, and adds, removes, opens and
 * re-indexes catalogs. reload rebuilds the rows from ReadLibrary and keeps the selection by path;
 * every change ends in reload. Add, drop and Re-index all lead to runInBackground, which runs
 * AddToLibrary one path at a time on a jthread. That worker reports back only through queued calls
 * on the dialog's thread: one progress step per path, and a final call that clears m_busy, shows
 * failures, reloads and emits indexed. m_busy blocks a second run, and Remove, while one is under
 * way.
 */
#include "gui/library/LibraryWindow.h"

#include "core/document/DocumentController.h"
#include "core/util/Format.h"
#include "gui/LanguageApplier.h"
#include "gui/Prompter.h"
#include "gui/QtText.h"
#include "gui/dialogs/DialogSetup.h"

#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace dexorin::gui {

namespace {
// Column order of the list; cCount is the number of columns and bounds the loop that greys a
// missing row.
enum Column { cPath, cCaption, cObjects, cSize, cIndexed, cState, cCount };

// The size test comes first so compare never gets a negative offset: for "a.zkc" and ".zkc" it
// compares 4 characters from offset 1.
bool EndsWith(const std::string& s, std::string_view tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
} // namespace

bool IsCatalogFileName(const std::string& path)
{
    // The match is case-sensitive, so "A.ZKC" is not taken for a catalog.
    return EndsWith(path, ".zkc") || EndsWith(path, ".zke") || EndsWith(path, ".zkp");
}

LibraryWindow::LibraryWindow(std::function<bool(const std::string&)> open, std::string unlocked,
                             QWidget* parent)
    : QDialog(parent), m_open(std::move(open)), m_unlocked(LibraryPathOf(unlocked))
{
    // When no catalog is unlocked, m_unlocked is emptied whatever LibraryPathOf made of the empty
    // path, so no row compares equal to it.
    if (unlocked.empty()) m_unlocked.clear();
    setObjectName(QStringLiteral("frmLibrary"));
    setWindowTitle(QStringLiteral("Library"));
    setAcceptDrops(true);
    resize(820, 360);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lvCatalogs"));
    m_list->setProperty(kRuntimeItems, true);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setHeaderLabels({QStringLiteral("Catalog"), QStringLiteral("Caption"), QStringLiteral("Objects"),
                             QStringLiteral("Total Size"), QStringLiteral("Last Indexed"),
                             QStringLiteral("State")});
    m_list->header()->setObjectName(QStringLiteral("hdrCatalogs"));
    m_list->setColumnWidth(cPath, 280);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { openSelected(); });

    // These hidden labels only hold the words of the State column, which reload reads from their
    // text.
    m_missing = new QLabel(QStringLiteral("missing"), this);
    m_missing->setObjectName(QStringLiteral("lblMissing"));
    m_missing->hide();
    m_locked = new QLabel(QStringLiteral("locked"), this);
    m_locked->setObjectName(QStringLiteral("lblLocked"));
    m_locked->hide();
    m_note = new QLabel(this);
    m_note->setTextFormat(Qt::PlainText);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("pbIndexing"));
    m_bar->hide();

    // autoDefault is off so Enter in the dialog does not press one of these buttons.
    const auto button = [this](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    m_add = button("btnAdd", "&Add...");
    m_remove = button("btnRemove", "&Remove");
    m_openButton = button("btnOpen", "&Open");
    m_reindex = button("btnReindex", "Re-&index");
    // Close rejects the dialog; only a successful Open accepts it.
    QPushButton* close = button("btnClose", "Close");
    connect(m_add, &QPushButton::clicked, this, &LibraryWindow::chooseFiles);
    connect(m_remove, &QPushButton::clicked, this, &LibraryWindow::removeSelected);
    connect(m_openButton, &QPushButton::clicked, this, &LibraryWindow::openSelected);
    connect(m_reindex, &QPushButton::clicked, this, &LibraryWindow::reindexSelected);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_add, m_remove, m_openButton, m_reindex})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_note);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);

    prepareDialog(this);
    // reload runs last because it writes to m_list and m_note, which must exist by then.
    reload();
}

LibraryWindow::~LibraryWindow()
{
    // Stops the loop before its next path and waits for it, so the worker never outlives the
    // dialog; Qt drops its queued calls once the dialog is deleted.
    if (m_worker.joinable()) {
        m_worker.request_stop();
        m_worker.join();
    }
}

void LibraryWindow::reload()
{
    // The selected paths are read before clear so the same catalogs can be selected again below.
    const std::vector<std::string> selected = selectedPaths();
    m_list->clear();
    // A read failure is shown in the note, and the rows are built from m_entries as ReadLibrary
    // left it.
    if (Status s = ReadLibrary(m_entries); !s) m_note->setText(toQ(s.message()));
    for (const TLibraryEntry& e : m_entries) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(cPath, toQ(e.Path));
        item->setToolTip(cPath, toQ(e.Path));
        item->setText(cCaption, toQ(e.Caption));
        item->setText(cObjects, toQ(FormatThousands(std::int64_t(e.Objects))));
        item->setText(cSize, toQ(FormatThousands(e.TotalSize)));
        // LastIndexed counts seconds since the epoch; a value of 0 or less leaves the cell empty.
        item->setText(cIndexed, e.LastIndexed > 0
                                    ? QLocale().toString(QDateTime::fromSecsSinceEpoch(e.LastIndexed),
                                                         QLocale::ShortFormat)
                                    : QString());
        for (const int c : {cObjects, cSize})
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        // A missing file says so; an encrypted catalog is locked unless it is the one open here.
        QStringList state;
        if (e.Missing) state << m_missing->text();
        if (IsUnindexedCatalog(e.Path) && e.Path != m_unlocked) state << m_locked->text();
        item->setText(cState, state.join(QStringLiteral(", ")));
        // A missing catalog's row is drawn in the palette's disabled text colour in every column.
        if (e.Missing)
            for (int c = 0; c < cCount; ++c)
                item->setForeground(c, palette().brush(QPalette::Disabled, QPalette::Text));
        if (std::find(selected.begin(), selected.end(), e.Path) != selected.end()) item->setSelected(true);
    }
}

std::vector<std::string> LibraryWindow::selectedPaths() const
{
    std::vector<std::string> paths;
    for (const QTreeWidgetItem* item : m_list->selectedItems())
        paths.push_back(toStd(item->text(cPath)));
    return paths;
}

void LibraryWindow::chooseFiles()
{
    // Only the first filter of kOpenFilters is offered and one file is chosen; a cancel gives an
    // empty name and adds nothing.
    const QString file = prompter().openFileName(
        this, QString(), dialogFilters(std::span(kOpenFilters).first(1), TMessageTable()));
    if (!file.isEmpty()) addCatalogs({toStd(file)});
}

void LibraryWindow::addCatalogs(const std::vector<std::string>& paths)
{
    std::vector<std::string> catalogs;
    // Names without a catalog extension are dropped: {"a.zkc", "b.txt"} indexes only "a.zkc", and
    // an empty list starts no run.
    for (const std::string& p : paths)
        if (IsCatalogFileName(p)) catalogs.push_back(p);
    if (!catalogs.empty()) runInBackground(std::move(catalogs));
}

void LibraryWindow::removeSelected()
{
    const std::vector<std::string> paths = selectedPaths();
    // Nothing is removed while a background run is under way.
    if (paths.empty() || m_busy) return;
    // A failure is shown in the note; the list is reloaded either way.
    if (Status s = RemoveFromLibrary(paths); !s) m_note->setText(toQ(s.message()));
    reload();
}

void LibraryWindow::reindexSelected()
{
    std::vector<std::string> paths = selectedPaths();
    // With no row selected, every listed catalog is indexed again.
    if (paths.empty())
        for (const TLibraryEntry& e : m_entries)
            paths.push_back(e.Path);
    if (!paths.empty()) runInBackground(std::move(paths));
}

void LibraryWindow::openSelected()
{
    const std::vector<std::string> paths = selectedPaths();
    // Acts only on exactly one selected row and only with an open callback; the dialog closes only
    // when opening succeeded.
    if (paths.size() != 1 || !m_open) return;
    if (m_open(paths.front())) accept();
}

// Adding a catalog that is listed refreshes it: the same call indexes new and changed ones. One
// catalog at a time, so the bar moves and the lock on the list is held briefly.
void LibraryWindow::runInBackground(std::vector<std::string> paths)
{
    // A request made while a run is under way is dropped, not queued.
    if (m_busy) return;
    // The previous worker has already queued its last call, so the join only waits for its thread
    // to end.
    if (m_worker.joinable()) m_worker.join();
    m_busy = true;
    // Open stays enabled during a run.
    for (QPushButton* b : {m_add, m_remove, m_reindex})
        b->setEnabled(false);
    // The bar counts paths: for three paths its range is 0 to 3, and each finished path posts i +
    // 1.
    m_bar->setRange(0, int(paths.size()));
    m_bar->setValue(0);
    m_bar->show();
    m_note->clear();
    m_worker = std::jthread([this, paths = std::move(paths)](std::stop_token stop) {
        QStringList failures;
        // A stop request is seen only between paths.
        for (std::size_t i = 0; i < paths.size() && !stop.stop_requested(); ++i) {
            std::vector<TRefreshNote> notes;
            // Each path is added on its own so progress and failures are per catalog; both a
            // failed Status and each Failed note are collected.
            const Status s = AddToLibrary({paths[i]}, &notes);
            if (!s) failures << toQ(paths[i] + ": " + s.message());
            for (const TRefreshNote& n : notes)
                if (n.What == TRefresh::Failed) failures << toQ(n.Path + ": " + n.Reason);
            QMetaObject::invokeMethod(
                this, [this, done = int(i + 1)] { m_bar->setValue(done); }, Qt::QueuedConnection);
        }
        // Queued after every progress call, so it runs last on the dialog's thread. It re-enables
        // the buttons, shows one failure per line or clears the note, reloads and emits indexed.
        QMetaObject::invokeMethod(
            this,
            [this, failures] {
                m_busy = false;
                for (QPushButton* b : {m_add, m_remove, m_reindex})
                    b->setEnabled(true);
                m_bar->hide();
                m_note->setText(failures.join(QLatin1Char('\n')));
                reload();
                Q_EMIT indexed();
            },
            Qt::QueuedConnection);
    });
}

void LibraryWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Any drag carrying URLs is accepted here; dropEvent picks out the catalog files.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void LibraryWindow::dropEvent(QDropEvent* event)
{
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths.push_back(toStd(url.toLocalFile()));
    addCatalogs(paths);
    event->acceptProposedAction();
}

} // namespace dexorin::gui
