#pragma once
// File > Library...: the catalogs of the library, one a row (file, caption of the root, objects,
// total size, last indexed, and whether the file is missing or, for the encrypted kind, locked),
// with Add (a file dialog, or catalog files dropped on the window), Remove, Open and Re-index. A
// re-index runs on a worker thread; the bar shows how many catalogs it has done.

#include "core/library/Library.h"

#include <QDialog>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace dexorin::gui {

class LibraryWindow : public QDialog {
    Q_OBJECT
public:
    // open: opens a catalog in the main window (asking to save the current one); true when it did.
    // unlocked: the path of the encrypted catalog open and unlocked in the program, if any.
    LibraryWindow(std::function<bool(const std::string&)> open, std::string unlocked, QWidget* parent);
    ~LibraryWindow() override;

    // Lists the library again.
    void reload();
    // Adds catalog files (those with another extension are left out) and indexes them in the
    // background.
    void addCatalogs(const std::vector<std::string>& paths);
    // Removes the selected catalogs from the library (the files stay).
    void removeSelected();
    // Indexes the selected catalogs again in the background (all when none is selected).
    void reindexSelected();
    void openSelected();
    [[nodiscard]] bool busy() const { return m_busy; }

    [[nodiscard]] QTreeWidget* list() const { return m_list; }
    [[nodiscard]] const std::vector<TLibraryEntry>& entries() const { return m_entries; }

Q_SIGNALS:
    // A background re-index ended (the list shows its outcome).
    void indexed();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void chooseFiles();
    void runInBackground(std::vector<std::string> paths);
    [[nodiscard]] std::vector<std::string> selectedPaths() const;

    std::function<bool(const std::string&)> m_open;
    std::string m_unlocked;
    std::vector<TLibraryEntry> m_entries;
    QTreeWidget* m_list = nullptr;
    QLabel* m_missing = nullptr; // the words of the State column, translated as labels
    QLabel* m_locked = nullptr;
    QLabel* m_note = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_openButton = nullptr;
    QPushButton* m_reindex = nullptr;
    bool m_busy = false;
    std::jthread m_worker;
};

// True for the names of catalog files (".zkc", ".zke", ".zkp").
[[nodiscard]] bool IsCatalogFileName(const std::string& path);

} // namespace dexorin::gui
