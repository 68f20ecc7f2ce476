#include "cli/TestSeams.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace dexorin::cli {

#ifdef DEXORIN_TEST_SEAMS
namespace {
std::string ProcFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void CopyProcessView()
{
    const char* target = std::getenv("DEXORIN_TEST_PROCESS_COPY");
    if (!target) return;
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << ProcFile("/proc/self/environ") << ProcFile("/proc/self/cmdline");
}
} // namespace

void ApplyTestSeams(TCatalog& catalog)
{
    if (const char* cheap = std::getenv("DEXORIN_TEST_CHEAP_KEYS"); cheap && std::string(cheap) == "1")
        catalog.NewKeyCosts = CheapestKeyCosts();
    static const bool registered = std::atexit(CopyProcessView) == 0;
    (void)registered;
}
#else
void ApplyTestSeams(TCatalog&) {}
#endif

} // namespace dexorin::cli
