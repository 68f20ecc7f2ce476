// The desktop program's cost over the core on large catalogs, each figure printed as a ratio to
// the core doing the same work in the same run:
//   opening a catalog of 1,000,000 objects in the window (load, tree model, listing and painting
//   the root's contents) / the core's load of it (file, then tree);
//   listing a folder of 100,000 files sorted by name, then sorting it by size by a header click
//   (both painted) / the core's SortOrder of those rows by the same key;
//   resident bytes per object of the open window beyond the core's load of the same catalog.
// Times are processor times, best of five. Runs offscreen. Usage: bench_gui_open [objects] [folder for the
// file]
#include "core/browse/CatalogTree.h"
#include "core/browse/list/ListSort.h"
#include "core/catalog/Catalog.h"
#include "gui/Prompter.h"
#include "gui/main/MainWindow.h"

#include <QApplication>
#include <QHeaderView>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <unistd.h>

using namespace dexorin;

namespace {

constexpr std::size_t kBigFolder = 100'000;
constexpr int kRuns = 5;

// Processor time of this process: on a shared machine it is steadier than the wall clock.
double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

template <typename F>
double Best(int runs, F&& f)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const double t = CpuSeconds();
        f();
        best = std::min(best, CpuSeconds() - t);
    }
    return best;
}

long ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// Disks of folders of 5..50 files, and one folder of kBigFolder files of random names and sizes
// (some above 4 GiB) on the first disk.
PFileObject Synthetic(std::size_t objects, std::size_t& containers)
{
    PFileObject root = NewObject("My Catalog", okCatalog, true);
    containers = 1;
    unsigned seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    PFileObject disk = nullptr;
    std::size_t made = 1;
    const auto file = [&](PFileObject folder, std::string name) {
        PFileObject f = NewObject(name, okFile, false);
        f->Size = std::int64_t(next()) * (next() % 3 + 1);
        f->Date = 40000.0 + next() % 8000;
        f->Attributes = 0x20;
        AppendChild(folder, f);
        ++made;
    };
    while (made < objects) {
        if (!disk || disk->ChildCount() >= 2000) {
            disk = NewObject("/media/disk" + std::to_string(made) + "/", okDisk, true);
            AppendChild(root, disk);
            ++made, ++containers;
            if (made < objects && kBigFolder < objects / 2 && containers == 2) {
                PFileObject big = NewObject("big", okFolder, true);
                AppendChild(disk, big);
                ++made, ++containers;
                for (std::size_t i = 0; i < kBigFolder; ++i)
                    file(big, "f" + std::to_string(next() % 1'000'000'000) + ".dat");
            }
        }
        PFileObject folder = NewObject("folder_" + std::to_string(made), okFolder, true);
        AppendChild(disk, folder);
        ++made, ++containers;
        const std::size_t files = 5 + next() % 46;
        for (std::size_t i = 0; i < files && made < objects; ++i)
            file(folder, "file_" + std::to_string(made) + ".mp3");
    }
    return root;
}

// Benchmarks answer no questions: messages pass, questions get No. (A second process opening the
// catalog the first holds open is told so, for one.)
class SilentPrompter : public gui::Prompter {
public:
    void showError(QWidget*, const QString&) override {}
    bool askYesNo(QWidget*, const QString&) override { return false; }
    Answer askYesNoCancel(QWidget*, const QString&) override { return Answer::No; }
    void showWarning(QWidget*, const QString&) override {}
};

// Settings of the benchmark's own: no backup copy is written on open, so the open is measured.
gui::StartOptions Start(const std::string& dir)
{
    gui::StartOptions start;
    start.SettingsPath = dir + "/bench-gui.ini";
    if (FILE* f = std::fopen(start.SettingsPath.c_str(), "w")) {
        std::fputs("[Catalogs]\nCreateBackup=0\n", f);
        std::fclose(f);
    }
    start.ProgramFolder = QCoreApplication::applicationDirPath().toStdString() + "/";
    return start;
}

void Paint(gui::MainWindow& w)
{
    for (const char* name : {"tvFolders", "lbFiles"})
        w.findChild<QTreeView*>(QString::fromLatin1(name))->viewport()->repaint();
}

// In a fresh process: the resident bytes a catalog takes once loaded by the core, or once opened
// in a window (beyond the window's own).
int MeasureMemory(bool window, const char* path, const std::string& dir)
{
    malloc_trim(0);
    if (!window) {
        const long before = ResidentBytes();
        TCatalog catalog;
        TBrowseModel browse(catalog);
        (void)catalog.LoadFromFile(path);
        (void)AttachLoadedCatalog(browse);
        malloc_trim(0);
        std::printf("%ld\n", ResidentBytes() - before);
        return 0;
    }
    gui::MainWindow w(Start(dir));
    w.show();
    QCoreApplication::processEvents();
    Paint(w);
    malloc_trim(0);
    const long before = ResidentBytes();
    (void)w.openCatalog(path);
    QCoreApplication::processEvents();
    Paint(w);
    malloc_trim(0);
    std::printf("%ld\n", ResidentBytes() - before);
    return 0;
}

long MeasureIn(const char* self, const char* what, const std::string& path, const std::string& dir)
{
    long bytes = 0;
    const std::string command = std::string("'") + self + "' " + what + " '" + path + "' '" + dir + "'";
    if (FILE* p = popen(command.c_str(), "r")) {
        if (std::fscanf(p, "%ld", &bytes) != 1) bytes = 0;
        pclose(p);
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SilentPrompter silent;
    gui::setPrompter(&silent);
    if (argc == 4 && (std::string(argv[1]) == "--core" || std::string(argv[1]) == "--window"))
        return MeasureMemory(std::string(argv[1]) == "--window", argv[2], argv[3]);
    const std::size_t objects = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1'000'000;
    const std::string dir = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();
    const std::string path = dir + "/bench-gui.zkc";

    std::size_t containers = 0;
    PFileObject root = Synthetic(objects, containers);
    {
        TCatalog catalog;
        if (!catalog.SaveToFile(path, *root, containers)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    FreeObjectTree(root);

    const double load = Best(kRuns, [&] {
        TCatalog c;
        (void)c.LoadFromFile(path);
    });
    const double loadTree = Best(kRuns, [&] {
        TCatalog c;
        TBrowseModel browse(c);
        (void)c.LoadFromFile(path);
        (void)AttachLoadedCatalog(browse);
    });

    gui::MainWindow w(Start(dir));
    w.show();
    QCoreApplication::processEvents();
    const double open = Best(kRuns, [&] {
        (void)w.openCatalog(path);
        Paint(w);
    });

    // The big folder, listed by name and re-sorted by size, against the core's sort of its rows.
    TTreeNode* big = nullptr;
    for (const auto& disk : w.browse().RootNode()->Children)
        for (const auto& folder : disk->Children)
            if (folder->Text == "big") big = folder.get();
    if (!big) {
        std::fprintf(stderr, "the catalog is too small for a folder of %zu files\n", kBigFolder);
        return 1;
    }
    const TObjectList& rows = *big->Data->Children;
    const double coreName = Best(kRuns, [&] { (void)SortOrder(rows, nullptr, {kColumnName, false}); });
    const double coreSize = Best(kRuns, [&] { (void)SortOrder(rows, nullptr, {kColumnSize, false}); });
    QHeaderView* header = w.findChild<QTreeView*>(QStringLiteral("lbFiles"))->header();
    double listName = 1e9, sortSize = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        w.selectNode(w.browse().RootNode());
        double t = CpuSeconds();
        w.selectNode(big);
        Paint(w);
        listName = std::min(listName, CpuSeconds() - t);
        t = CpuSeconds();
        Q_EMIT header->sectionClicked(2); // Size
        Paint(w);
        sortSize = std::min(sortSize, CpuSeconds() - t);
        Q_EMIT header->sectionClicked(0); // back to Name for the next run
    }

    const long coreBytes = MeasureIn(argv[0], "--core", path, dir);
    const long windowBytes = MeasureIn(argv[0], "--window", path, dir);
    const double beyond = double(windowBytes - coreBytes) / double(objects);

    std::printf("catalog of %zu objects, a folder of %zu files\n", objects, kBigFolder);
    std::printf("open in window  %.3f s  = %.2fx the core's file load (%.3f s), %.2fx load and tree (%.3f s)"
                "   goal <= 1.3x\n",
                open, open / load, load, open / loadTree, loadTree);
    std::printf("list by name    %.3f s  = %.2fx the core's SortOrder by name (%.3f s)   goal <= 2x\n",
                listName, listName / coreName, coreName);
    std::printf("sort by size    %.3f s  = %.2fx the core's SortOrder by size (%.3f s)   goal <= 2x\n",
                sortSize, sortSize / coreSize, coreSize);
    std::printf("memory          %.1f bytes per object beyond the core's (%ld vs %ld bytes)   goal <= 16\n",
                beyond, windowBytes, coreBytes);
    unlink(path.c_str());
    unlink((dir + "/bench-gui.ini").c_str());
    return 0;
}
