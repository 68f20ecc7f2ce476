// Builds the synthetic tree of the scan benchmarks in an empty folder, for walking it with other
// tools:  bench_make_tree <empty folder> [file count] [extensions, as ".c,.o,.h"]
#include "bench/scan_tree.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <empty folder> [file count] [extensions, as .c,.o,.h]\n", argv[0]);
        return 2;
    }
    dexorin::bench::TTreeShape shape;
    if (argc > 2) shape.Files = std::atoll(argv[2]);
    if (argc > 3) shape.Extensions = dexorin::bench::SplitExtensions(argv[3]);
    mkdir(argv[1], 0755);
    dexorin::bench::TTreeMaker maker(shape);
    if (!maker.Make(argv[1])) {
        std::fprintf(stderr, "cannot build the tree: %s\n", std::strerror(errno));
        return 1;
    }
    const auto& c = maker.Counts();
    std::printf("%lld files, %lld folders, %lld bytes (sparse)\n", static_cast<long long>(c.Files),
                static_cast<long long>(c.Folders), static_cast<long long>(c.Bytes));
    return 0;
}
