#pragma once
// The library in the main window: File > Library..., the catalogs the program opens and saves
// joining the library (unless the option says otherwise) with their indexes rebuilt on a worker,
// and the search of every catalog in the library, whose hits go to the results list.

#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace dexorin::gui {

class Command;
class LibrarySearch;
class WindowContext;

// Catalog files to add to the library or index again, one at a time on a worker thread.
class LibraryIndexer {
public:
    LibraryIndexer();
    // Waits for the catalog being indexed; those still queued are dropped.
    ~LibraryIndexer();
    LibraryIndexer(const LibraryIndexer&) = delete;
    LibraryIndexer& operator=(const LibraryIndexer&) = delete;

    // A catalog was opened or saved: with join it is added (and indexed), otherwise indexed again
    // only when it is listed.
    void noteCatalog(std::string path, bool join);
    // Blocks until the queue is empty and nothing is being indexed (tests).
    void waitIdle();

private:
    void run(std::stop_token stop);

    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::deque<std::pair<std::string, bool>> m_queue;
    bool m_working = false;
    std::jthread m_worker;
};

class LibraryCommands : public QObject {
    Q_OBJECT
public:
    // open: opens a catalog in the window, asking to save the current one first.
    LibraryCommands(WindowContext& context, std::function<bool(const std::string&)> open);
    ~LibraryCommands() override;

    [[nodiscard]] Command* showLibrary() const { return m_showLibrary; }
    [[nodiscard]] LibrarySearch* search() const { return m_search; }
    [[nodiscard]] LibraryIndexer& indexer() { return m_indexer; }

    // The window opened (saved: saved) the catalog at path.
    void catalogStored(const std::string& path, bool saved);

private:
    void showWindow();

    WindowContext& m_ctx;
    std::function<bool(const std::string&)> m_open;
    Command* m_showLibrary = nullptr;
    LibrarySearch* m_search = nullptr;
    LibraryIndexer m_indexer;
};

} // namespace dexorin::gui
