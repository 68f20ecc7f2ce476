/*
 * Tests loading of the media reader module. The built module must load from its usual path, and
 * MediaReaders() must keep returning that same table. A missing file, a file that is not a shared
 * object, and a library without the entry must each give null with exactly one warning that names
 * the path. TCollectedLog captures warnings through the log sink for as long as it lives.
 */
#include "core/scan/info/MediaReaders.h"

#include "core/util/Log.h"
#include "tests/core/scan/info/InfoTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dexorin {
namespace {

using test::InfoFixture;

struct TCollectedLog {
    std::vector<std::string> Warnings;
    TCollectedLog()
    {
        // The sink captures this, so it must be removed before the object dies; the destructor
        // does that by setting an empty sink.
        SetLogSink([this](TLogLevel level, std::string_view, std::string_view message) {
            if (level == TLogLevel::Warning) Warnings.emplace_back(message);
        });
    }
    ~TCollectedLog() { SetLogSink({}); }
};

TEST(MediaReadersTest, TheBuiltModuleLoadsFromBesideTheProgram)
{
    const TMediaReaders* readers = LoadMediaReaders(MediaReadersPath());
    ASSERT_NE(readers, nullptr);
    EXPECT_EQ(readers->Abi, kMediaReadersAbi);
    EXPECT_EQ(MediaReaders(), readers) << "the same loaded module every time";
}

// A missing or foreign module leaves the readers without values and says why, once per load.
TEST(MediaReadersTest, AModuleThatIsNotThereOrNotOursGivesNothingAndOneWarning)
{
    const std::string notThere = InfoFixture("no-such-module.so");
    const std::string notAModule = InfoFixture("tone-2.5s.wav");
    // A library that loads as a shared object but lacks the reader entry.
    const std::string notOurs = "libc.so.6"; // loads, but has no entry
    for (const std::string& path : {notThere, notAModule, notOurs}) {
        TCollectedLog log;
        EXPECT_EQ(LoadMediaReaders(path), nullptr) << path;
        ASSERT_EQ(log.Warnings.size(), 1u) << path;
        // The warning must name the path it failed on and say that no information will be read.
        EXPECT_NE(log.Warnings[0].find(path), std::string::npos) << log.Warnings[0];
        EXPECT_NE(log.Warnings[0].find("no information"), std::string::npos) << log.Warnings[0];
    }
}

} // namespace
} // namespace dexorin
