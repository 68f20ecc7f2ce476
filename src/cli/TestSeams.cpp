/*
 * In a build with DEXORIN_TEST_SEAMS, ApplyTestSeams reads two environment variables: one gives a
 * catalog the cheapest costs for new keys, the other registers an exit handler that writes the
 * process's /proc environ and cmdline to a named file. Other builds compile it to an empty
 * function.
 */
#include "cli/TestSeams.h"

#include "core/util/FileIo.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace dexorin::cli {

#ifdef DEXORIN_TEST_SEAMS
namespace {
std::string ProcFile(const char* path)
{
    std::string text;
    (void)ReadWholeFile(path, text); // what the process shows, or nothing
    return text;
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
    // The static is initialised only on the first call, so repeated calls never register the
    // handler twice.
    static const bool registered = std::atexit(CopyProcessView) == 0;
    (void)registered;
}
#else
void ApplyTestSeams(TCatalog&) {}
#endif

} // namespace dexorin::cli
