#include "core/scan/pipeline/ScanPipeline.h"
#include "core/settings/ProgramOptions.h"
#include "core/util/Format.h"
#include "platform/Volumes.h"
#include "tests/support/TempTree.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>

using namespace dexorin;

namespace {

// Restores the process's format settings when a test ends.
struct FormatSettingsGuard {
    TFormatSettings Saved = FormatSettings();
    ~FormatSettingsGuard() { SetFormatSettings(Saved); }
};

} // namespace

// Scans run on their worker while the user changes the formats and options in the Options
// dialog. The walking thread formats sizes and dates for what it reports and reads the shared
// options; the other thread swaps both the whole time. Run under ThreadSanitizer, a setting
// changed in place instead of replaced as a whole shows as a data race; run plainly, the texts
// must come out in one of the two formats, never a mixture.
TEST(ScanWhileOptionsChange, ReadersOnTheWorkerSeeWholeSnapshots)
{
    const FormatSettingsGuard guard;
    const auto tree = test::TempTree::MakeStandard();
    TFormatSettings us;
    TFormatSettings european;
    european.ThousandSeparator = '.';
    european.DecimalSeparator = ',';
    european.ShortDateFormat = "%d.%m.%Y";
    TProgramOptions recursive;
    TProgramOptions flat;
    flat.Recurse = false;
    flat.ShowHints = false;
    TOptionsStore store(recursive);

    TFixedVolumeTable volumes({});
    TScanPipeline pipeline(BuildScanOptions(*store.Current()), {});
    TFSScanner scanner(volumes);
    pipeline.Attach(scanner);
    scanner.Paths = {tree->Root()};
    int files = 0;
    int mixed = 0;
    scanner.OnFindFile = [&](const std::string&, PFileObject file) {
        ++files;
        const std::string size = FormatTwoDecimals(1234567.5);
        if (size != "1,234,567.50" && size != "1.234.567,50") ++mixed;
        const std::string date = FormatDateTime(file->Date);
        if ((date.find('/') == std::string::npos) == (date.find('.') == std::string::npos)) ++mixed;
        const auto options = store.Current(); // both snapshots have these two equal
        if (options->Recurse != options->ShowHints) ++mixed;
    };

    for (int round = 0; round < 50; ++round) {
        ASSERT_TRUE(scanner.Start());
        bool flip = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!scanner.WaitForEnd(std::chrono::milliseconds(0)) &&
               std::chrono::steady_clock::now() < deadline) {
            flip = !flip;
            SetFormatSettings(flip ? european : us);
            store.Replace(flip ? flat : recursive);
        }
        ASSERT_TRUE(scanner.WaitForEnd(std::chrono::seconds(30)));
    }
    EXPECT_GT(files, 0);
    EXPECT_EQ(mixed, 0);
}
