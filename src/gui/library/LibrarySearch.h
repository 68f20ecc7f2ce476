#pragma once
// One search over every catalog of the library, run on a worker thread: each catalog is answered
// from its index (rebuilt first when it is stale), or, when the search needs what the index does
// not keep (comments, information values), from the catalog loaded on the worker. The hits of each
// catalog arrive on the caller's thread in one batch as soon as that catalog has answered, so the
// list fills while the rest are searched. A catalog that cannot be read is skipped with a note.
//
// Catalogs of the ".zkp" kind have no index; the one open and unlocked in the program is searched
// by the caller on its loaded tree (see TLibraryBatch::Adopt).

#include "core/catalog/FileObject.h"
#include "core/search/SearchEngine.h"

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace dexorin::gui {

// The hits of one catalog. The objects are stand-ins built from the index (name, size, date,
// kind, attributes), owned by the batch; they belong to no tree.
class TLibraryBatch {
public:
    TLibraryBatch() = default;
    ~TLibraryBatch();
    TLibraryBatch(const TLibraryBatch&) = delete;
    TLibraryBatch& operator=(const TLibraryBatch&) = delete;

    struct THit {
        PFileObject Object = nullptr;
        std::string Location; // the tree path of its container in its catalog
    };
    std::string Catalog; // the catalog file
    std::vector<THit> Hits;

    // Appends a stand-in for a hit.
    void Add(std::string_view caption, TObjectKind kind, std::int64_t size, double date,
             std::uint16_t attributes, bool inArchive, std::string location);
    // Appends stand-ins for the results of a search on a loaded catalog.
    void Adopt(const TSearchResults& results);
};
using PLibraryBatch = std::shared_ptr<const TLibraryBatch>;

// A search of the whole library.
struct TLibraryQuery {
    TSearchParams Params;
    TConditionList Conditions;
    std::string ShortDateFormat;
};

class LibrarySearch : public QObject {
    Q_OBJECT
public:
    explicit LibrarySearch(QObject* parent = nullptr);
    ~LibrarySearch() override;

    // Answers the search for the catalog open in the program when it is one the worker cannot
    // read (the encrypted kind): its file and its hits, on the caller's thread.
    using OpenCatalogSearch = std::function<std::pair<std::string, PLibraryBatch>(const TLibraryQuery&)>;
    void setOpenCatalogSearch(OpenCatalogSearch search) { m_openSearch = std::move(search); }

    // Starts a search of every listed catalog. False while one runs.
    bool start(TLibraryQuery query);
    // Asks the search to stop after the catalog it is answering; finished still arrives.
    void stop();
    // Stops and joins the worker; no signal arrives afterwards for this search.
    void stopAndWait();
    [[nodiscard]] bool running() const { return m_running; }

Q_SIGNALS:
    // One catalog answered with at least one hit.
    void answered(dexorin::gui::PLibraryBatch batch);
    // A catalog could not be searched: why.
    void skipped(const QString& catalog, const QString& reason);
    // The search ended: stopped by stop(), or through every catalog.
    void finished(bool stopped);

private:
    void run(std::stop_token stop, const TLibraryQuery& query, const std::string& skip, unsigned generation);

    void post(unsigned generation, std::function<void()> call);

    OpenCatalogSearch m_openSearch;
    std::jthread m_worker;
    bool m_running = false;
    // Tells the queued calls of an earlier search from those of the current one.
    std::shared_ptr<std::atomic<unsigned>> m_generation = std::make_shared<std::atomic<unsigned>>(0);
};

} // namespace dexorin::gui

Q_DECLARE_METATYPE(dexorin::gui::PLibraryBatch)
