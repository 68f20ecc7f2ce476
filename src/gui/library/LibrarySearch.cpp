/*
 * Runs one library-wide search on a std::jthread and hands each catalog's hits back to the owning
 * thread as shared TLibraryBatch objects. start bumps a shared generation counter and lets the
 * optional open-catalog callback answer the catalog the worker must skip. It then launches run,
 * which walks ReadLibrary's entries and answers each one from its index, or from a TSearchEngine
 * pass over the loaded tree when the index reports it needs the catalog. Every batch, skip note
 * and the final finished signal goes through post, which queues a call on this object's thread and
 * drops it if the generation has moved on. stopAndWait joins the worker and bumps the generation,
 * so nothing from that search is delivered afterwards.
 */
#include "gui/library/LibrarySearch.h"

#include "core/catalog/Catalog.h"
#include "core/library/Library.h"

#include <QMetaObject>

namespace dexorin::gui {

// Each hit's object was made by NewObject in Add, so the batch frees every one of them when it is
// destroyed.
TLibraryBatch::~TLibraryBatch()
{
    for (THit& h : Hits)
        FreeObjectTree(h.Object);
}

void TLibraryBatch::Add(std::string_view caption, TObjectKind kind, std::int64_t size, double date,
                        std::uint16_t attributes, bool inArchive, std::string location)
{
    // Every kind other than okFile and okNone is built as a container.
    const bool container = kind != okFile && kind != okNone;
    PFileObject o = NewObject(caption, kind, container);
    o->Size = size;
    o->Date = date;
    o->Attributes = attributes;
    o->InArchive = inArchive;
    Hits.push_back({o, std::move(location)});
}

// Copies each result into a new object owned by this batch, with the result's path as the
// location; a non-empty comment is copied too, since Add takes none.
void TLibraryBatch::Adopt(const TSearchResults& results)
{
    for (std::size_t i = 0; i < results.size(); ++i) {
        const TFileObject& o = *results.Object(i);
        Add(ObjectCaption(o), o.Kind, o.Size, o.Date, o.Attributes, o.InArchive, results.PathOf(i));
        if (!o.Comment().empty()) Hits.back().Object->SetComment(o.Comment());
    }
}

LibrarySearch::LibrarySearch(QObject* parent) : QObject(parent)
{
    // Registration lets PLibraryBatch travel as the argument of answered over a queued connection.
    qRegisterMetaType<PLibraryBatch>();
}

LibrarySearch::~LibrarySearch()
{
    stopAndWait();
}

void LibrarySearch::post(unsigned generation, std::function<void()> call)
{
    QMetaObject::invokeMethod(
        this,
        [this, generation, call = std::move(call)] {
            // The check runs on this object's thread when the call is delivered. A call queued for
            // generation 1 is dropped once stopAndWait or a new start has moved the counter to 2.
            // Qt also drops the call if this object is deleted first.
            if (*m_generation == generation) call();
        },
        Qt::QueuedConnection);
}

bool LibrarySearch::start(TLibraryQuery query)
{
    // A running search refuses a second one; m_running is cleared only by the worker's last queued
    // call or by stopAndWait.
    if (m_running) return false;
    // The previous worker has already queued its finished call, so this join only waits for its
    // thread to return.
    if (m_worker.joinable()) m_worker.join();
    const unsigned generation = ++*m_generation;
    m_running = true;
    std::string skip;
    // The open catalog is answered here, on the caller's thread, and its path goes to the worker
    // as the one catalog to leave out. Its batch is queued rather than emitted, so it arrives
    // after start returns and passes the same generation check.
    if (m_openSearch) {
        auto [path, batch] = m_openSearch(query);
        skip = std::move(path);
        if (batch && !batch->Hits.empty()) post(generation, [this, batch] { Q_EMIT answered(batch); });
    }
    m_worker = std::jthread([this, query = std::move(query), skip = std::move(skip),
                             generation](std::stop_token stop) { run(stop, query, skip, generation); });
    return true;
}

void LibrarySearch::stop()
{
    // Only asks to stop: run sees the request between catalogs and inside the index and engine
    // searches, and still posts finished(true).
    if (m_running) m_worker.request_stop();
}

void LibrarySearch::stopAndWait()
{
    if (!m_worker.joinable()) return;
    m_worker.request_stop();
    m_worker.join();
    ++*m_generation; // what the worker queued is dropped
    // The worker's own reset of m_running was among the dropped calls, so it is done here.
    m_running = false;
}

namespace {

// Opens the index that answers for the catalog at path: the current one, the last one made while
// the file is missing, or one built now for a file that changed. Fails with the reason.
Status OpenAnsweringIndex(const std::string& path, TCatalogIndex& index)
{
    if (OpenCurrentIndex(path, index)) return Status::Ok();
    // With the file gone, the last index built for it is used as it stands.
    if (!TFileStamp::Of(path).Exists) {
        if (index.Open(IndexPathOf(path))) return Status::Ok();
        return Status::Fail("the catalog file is missing and was never indexed");
    }
    std::vector<TRefreshNote> notes;
    // The file exists but its index is not current, so AddToLibrary rebuilds it; a failure
    // reported in the first note becomes this catalog's reason.
    if (Status s = AddToLibrary({path}, &notes); !s) return s;
    if (!notes.empty() && notes.front().What == TRefresh::Failed) return Status::Fail(notes.front().Reason);
    // Opened again so that the freshly built index is the one answered from.
    return OpenCurrentIndex(path, index);
}

} // namespace

void LibrarySearch::run(std::stop_token stop, const TLibraryQuery& query, const std::string& skip,
                        unsigned generation)
{
    // Queues a skipped signal; an empty catalog name marks a failure to read the library list
    // itself.
    const auto note = [&](const std::string& catalog, const std::string& reason) {
        post(generation, [this, c = QString::fromStdString(catalog), r = QString::fromStdString(reason)] {
            Q_EMIT skipped(c, r);
        });
    };

    std::vector<TLibraryEntry> entries;
    if (Status s = ReadLibrary(entries); !s) note({}, s.message());
    const TIndexQuery indexQuery{query.Params, query.Conditions, query.ShortDateFormat};
    for (const TLibraryEntry& e : entries) {
        // Checked before each catalog, so a stop ends the loop after the catalog being answered.
        if (stop.stop_requested()) break;
        // A catalog of the encrypted kind keeps no index: it is searched only while it is open.
        if (e.Path == skip || IsUnindexedCatalog(e.Path)) continue;
        TCatalogIndex index;
        if (Status s = OpenAnsweringIndex(e.Path, index); !s) {
            note(e.Path, s.message());
            continue;
        }
        auto batch = std::make_shared<TLibraryBatch>();
        batch->Catalog = e.Path;
        // The callback adds each matching id's fields to the batch and returns false once a stop
        // is asked, which lets the index search end early.
        const TIndexAnswer answer = index.Search(indexQuery, [&](std::uint32_t id) {
            batch->Add(index.Caption(id), index.Kind(id), index.Size(id), index.Date(id),
                       index.Attributes(id), index.InArchive(id), index.ContainerPath(id));
            return !stop.stop_requested();
        });
        if (answer == TIndexAnswer::NeedsCatalog) {
            // Comments and information values are not indexed: this one catalog is loaded.
            TCatalog catalog;
            // A load that succeeds but yields no root is skipped as well, with its own reason.
            if (Status s = catalog.LoadFromFile(e.Path); !s || !catalog.Root()) {
                note(e.Path, s ? std::string("the catalog has no objects") : s.message());
                continue;
            }
            TSearchEngine engine(query.Params, query.Conditions, query.ShortDateFormat);
            const TSearchOutcome outcome =
                engine.Run({catalog.Root(), std::string(ObjectCaption(*catalog.Root())), 0}, stop);
            // A failed engine run is noted, but whatever it found is still adopted and sent.
            if (outcome.End == TSearchEnd::Failed) note(e.Path, outcome.FailureReason);
            batch->Adopt(outcome.Results);
        }
        // Only batches with hits are sent; the pointer becomes a pointer to const before it
        // crosses threads.
        if (!batch->Hits.empty())
            post(generation, [this, b = PLibraryBatch(std::move(batch))] { Q_EMIT answered(b); });
    }
    // finished is queued after every batch and note of this run, so it arrives last; stopped is
    // also true if the request came after the last catalog.
    const bool stopped = stop.stop_requested();
    post(generation, [this, stopped] {
        m_running = false;
        Q_EMIT finished(stopped);
    });
}

} // namespace dexorin::gui
