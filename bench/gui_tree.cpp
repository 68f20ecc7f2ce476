// The catalog tree's cost per row on a wide folder: a folder of many subfolders, each with a
// subfolder of its own, is expanded with everything below it in a tree view and the view is
// scrolled through it page by page, each page painted. Printed: the processor time per shown row
// for a folder of 50,000 subfolders, and its ratio to the time per row for a folder of 5,000. A
// tree model whose cost does not grow with the number of siblings gives a ratio near 1; one that
// looks for a node among its siblings gives about 10.
// Best of three. Runs offscreen. Usage: bench_gui_tree [subfolders of the wide folder]
#include "core/browse/BrowseModel.h"
#include "core/browse/CatalogTree.h"
#include "core/catalog/Catalog.h"
#include "gui/models/CatalogTreeModel.h"

#include <QApplication>
#include <QScrollBar>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

using namespace dexorin;

namespace {

constexpr std::size_t kSmallFolder = 5'000;
constexpr int kRuns = 3;

// Processor time of this process: on a shared machine it is steadier than the wall clock.
double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// "My Catalog" > disk > "wide" with subfolders "folder_N", each holding "inner".
void Build(TCatalog& catalog, std::size_t subfolders)
{
    const PFileObject root = NewObject("My Catalog", okCatalog, true);
    const PFileObject disk = NewObject("/media/disk/", okDisk, true);
    AppendChild(root, disk);
    const PFileObject wide = NewObject("wide", okFolder, true);
    AppendChild(disk, wide);
    for (std::size_t i = 0; i < subfolders; ++i) {
        const PFileObject folder = NewObject("folder_" + std::to_string(i), okFolder, true);
        AppendChild(wide, folder);
        AppendChild(folder, NewObject("inner", okFolder, true));
    }
    catalog.Objects.push_back(root);
}

struct Figure {
    double Seconds = 1e9;
    std::size_t Rows = 0;
    [[nodiscard]] double PerRow() const { return Seconds / double(Rows); }
};

// Expands the wide folder with everything below it, scrolls from its top to the end a page at a
// time, painting each page, and collapses it again.
Figure ExpandAndScroll(std::size_t subfolders)
{
    TCatalog catalog;
    TBrowseModel browse(catalog);
    Build(catalog, subfolders);
    (void)AttachLoadedCatalog(browse);
    gui::CatalogTreeModel model;
    model.setBrowseModel(&browse);
    QTreeView view;
    view.setHeaderHidden(true);
    view.setIndentation(23);
    view.setModel(&model);
    view.resize(300, 600);
    view.show();
    QCoreApplication::processEvents();
    const TTreeNode* wideNode = browse.RootNode()->Children.front()->Children.front().get();
    const QModelIndex wide = model.indexOf(wideNode);
    view.expand(model.indexOf(browse.RootNode()));
    view.expand(wide.parent());

    Figure figure;
    figure.Rows = 2 * subfolders;
    for (int run = 0; run < kRuns; ++run) {
        const double start = CpuSeconds();
        view.expandRecursively(wide);
        view.scrollTo(wide, QAbstractItemView::PositionAtTop);
        QScrollBar* bar = view.verticalScrollBar();
        for (int at = bar->value();; at += std::max(1, bar->pageStep())) {
            bar->setValue(std::min(at, bar->maximum()));
            view.viewport()->repaint();
            if (at >= bar->maximum()) break;
        }
        figure.Seconds = std::min(figure.Seconds, CpuSeconds() - start);
        view.collapseAll();
        view.scrollToTop();
    }
    model.setBrowseModel(nullptr);
    return figure;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::size_t wide = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50'000;

    const Figure small = ExpandAndScroll(kSmallFolder);
    const Figure large = ExpandAndScroll(wide);
    std::printf("expand and scroll a folder of %zu subfolders   %.3f s, %.2f us per row\n", kSmallFolder,
                small.Seconds, small.PerRow() * 1e6);
    std::printf("expand and scroll a folder of %zu subfolders  %.3f s, %.2f us per row\n", wide,
                large.Seconds, large.PerRow() * 1e6);
    std::printf("per-row cost at %zu subfolders / at %zu   %.2fx   goal <= 1.5x\n", wide, kSmallFolder,
                large.PerRow() / small.PerRow());
    return 0;
}
