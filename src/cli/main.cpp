// dexorin-cli: catalog, search and report from a terminal.
#include <cstdio>
#include <cstring>

namespace {
void PrintHelp()
{
    std::puts("Dexorin 1.20 - disk cataloguer\n"
              "Usage: dexorin-cli <command> [options]\n"
              "Commands are being added; run with --help for this text.");
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintHelp();
        return 0;
    }
    std::fprintf(stderr, "dexorin-cli: unknown command '%s'\n", argv[1]);
    return 2;
}
