/*
 * LibraryIndexer runs one std::jthread that takes (path, join) pairs from a mutex-guarded queue.
 * It adds the catalog to the library directly when join is set, and otherwise only after
 * ReadLibrary shows it is already listed. noteCatalog() enqueues and wakes the worker, and
 * waitIdle() waits on the same condition variable for an empty queue with m_working false.
 * LibraryCommands wires the Library command and a LibrarySearch, whose answers go to the results
 * list and skips to the status hint, and forwards each stored catalog to the indexer.
 */
#include "gui/library/LibraryCommands.h"

#include "core/browse/BrowseModel.h"
#include "core/library/Library.h"
#include "gui/QtText.h"
#include "gui/dialogs/DialogSetup.h"
#include "gui/library/LibrarySearch.h"
#include "gui/library/LibraryWindow.h"
#include "gui/main/Command.h"
#include "gui/main/WindowContext.h"
#include "gui/models/ObjectListModels.h"

#include <QLabel>
#include <QMainWindow>
#include <algorithm>

namespace dexorin::gui {

// m_worker is declared last, so the mutex, condition variable and queue exist before the thread
// starts running.
LibraryIndexer::LibraryIndexer() : m_worker([this](std::stop_token stop) { run(stop); }) {}

LibraryIndexer::~LibraryIndexer()
{
    // The stop request wakes the stop-aware wait. The jthread joins after this body, finishing the
    // current catalog and leaving the rest of the queue unprocessed.
    m_worker.request_stop();
    m_changed.notify_all();
}

void LibraryIndexer::noteCatalog(std::string path, bool join)
{
    {
        const std::lock_guard lock(m_mutex);
        // Duplicates are not merged, so a path noted twice is processed twice.
        m_queue.emplace_back(std::move(path), join);
    }
    m_changed.notify_all();
}

void LibraryIndexer::waitIdle()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_queue.empty() && !m_working; });
}

void LibraryIndexer::run(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    while (!stop.stop_requested()) {
        // Returns false only when a stop arrives while the queue is empty.
        if (!m_changed.wait(lock, stop, [this] { return !m_queue.empty(); })) break;
        auto [path, join] = std::move(m_queue.front());
        m_queue.pop_front();
        m_working = true;
        // Unlocked while indexing, so noteCatalog() can enqueue and waitIdle() can wait meanwhile.
        lock.unlock();
        bool listed = join;
        if (!listed) {
            std::vector<TLibraryEntry> entries;
            // Library entries are compared in the LibraryPathOf form, not the raw path.
            const std::string key = LibraryPathOf(path);
            listed =
                ReadLibrary(entries) && std::any_of(entries.begin(), entries.end(),
                                                    [&](const TLibraryEntry& e) { return e.Path == key; });
        }
        // Adding a listed catalog indexes it again when its file changed; a failure here leaves the
        // catalog as it was listed, and the next search or update tries again.
        if (listed) (void)AddToLibrary({path});
        // m_working is cleared under the lock and announced, so waitIdle() rechecks its condition.
        lock.lock();
        m_working = false;
        m_changed.notify_all();
    }
}

LibraryCommands::LibraryCommands(WindowContext& context, std::function<bool(const std::string&)> open)
    : m_ctx(context), m_open(std::move(open))
{
    m_showLibrary = new Command("actLibrary", "&Library...",
                                "Library|List, add and index the catalogs searched all at once", {}, nullptr,
                                m_ctx.Window);
    connect(m_showLibrary, &Command::requested, this, &LibraryCommands::showWindow);

    m_search = new LibrarySearch(this);
    // The catalog open here is searched on its loaded tree when the worker cannot read its file.
    m_search->setOpenCatalogSearch(
        [this](const TLibraryQuery& query) -> std::pair<std::string, PLibraryBatch> {
            const std::string& file = m_ctx.Catalog.FileName;
            // An empty pair means no batch: there is no file, the catalog is indexed, or no tree
            // is loaded.
            if (file.empty() || !IsUnindexedCatalog(file) || !m_ctx.Catalog.Root()) return {};
            TSearchEngine engine(query.Params, query.Conditions, query.ShortDateFormat);
            const TSearchOutcome outcome = engine.Run(SearchStartOf(m_ctx.Browse.Tree, {}));
            auto batch = std::make_shared<TLibraryBatch>();
            batch->Catalog = LibraryPathOf(file);
            batch->Adopt(outcome.Results);
            return {batch->Catalog, batch};
        });
    connect(m_search, &LibrarySearch::answered, this,
            [this](const PLibraryBatch& batch) { m_ctx.Views.ResultsList->addLibraryBatch(batch); });
    connect(m_search, &LibrarySearch::skipped, this, [this](const QString& catalog, const QString& reason) {
        // The placeholders are filled in order, the catalog name first and then the reason.
        const QString text = withValue(
            withValue(toQ(m_ctx.Messages.Message("STR_LIBRARYSKIPPED")), catalog, TPlaceholders::Strings),
            reason, TPlaceholders::Strings);
        m_ctx.Views.StatusHint->setText(text);
    });
}

LibraryCommands::~LibraryCommands()
{
    // Stops the search before any member goes away; the indexer is destroyed after this body.
    m_search->stopAndWait();
}

void LibraryCommands::catalogStored(const std::string& path, bool /*saved*/)
{
    if (path.empty()) return;
    // join follows the AddToLibrary option as it stands when the catalog is stored.
    m_indexer.noteCatalog(path, m_ctx.Options.AddToLibrary);
}

void LibraryCommands::showWindow()
{
    const std::string& file = m_ctx.Catalog.FileName;
    // The window gets the current file only when it is unindexed, and runs modally.
    LibraryWindow window(m_open, IsUnindexedCatalog(file) ? file : std::string(), m_ctx.Window);
    window.exec();
}

} // namespace dexorin::gui
