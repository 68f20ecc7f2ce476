/*
 * Tests the logging front end: Log passes level, category and message to the one installed sink,
 * LogEnabled reports whether a sink is set, and installing an empty sink removes it. RecordingSink
 * installs a sink for its lifetime and clears it when destroyed, so no test leaves a sink behind.
 */
#include "core/util/Log.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dexorin {
namespace {

// Installs a sink that records each message as "level category: message" for the test's length.
struct RecordingSink {
    RecordingSink()
    {
        SetLogSink([this](TLogLevel level, std::string_view category, std::string_view message) {
            lines.push_back(std::string(LogLevelName(level)) + " " + std::string(category) + ": " +
                            std::string(message));
        });
    }
    ~RecordingSink() { SetLogSink({}); }
    std::vector<std::string> lines;
};

TEST(Log, MessagesReachTheInstalledSinkOnly)
{
    // With no sink installed the message is dropped and LogEnabled is false.
    Log(TLogLevel::Warning, logcat::Scan, "before any sink");
    EXPECT_FALSE(LogEnabled());
    {
        RecordingSink sink;
        EXPECT_TRUE(LogEnabled());
        Log(TLogLevel::Info, logcat::Plugins, "one");
        Log(TLogLevel::Warning, logcat::Platform, "two");
        // Any string can serve as the category, and an empty message still reaches the sink.
        Log(TLogLevel::Debug, "other", "");
        EXPECT_EQ(sink.lines,
                  (std::vector<std::string>{"info plugins: one", "warning platform: two", "debug other: "}));
    }
    EXPECT_FALSE(LogEnabled());
    Log(TLogLevel::Warning, logcat::Scan, "after the sink was removed");
}

TEST(Log, ASinkMayLogAndReplaceItself)
{
    std::vector<std::string> seen;
    // The sink logs again from inside a call and later removes itself; the nested message is
    // delivered and the one after removal is dropped.
    SetLogSink([&](TLogLevel, std::string_view, std::string_view message) {
        seen.emplace_back(message);
        if (message == "outer") Log(TLogLevel::Info, logcat::Scan, "inner");
        if (message == "last") SetLogSink({});
    });
    Log(TLogLevel::Info, logcat::Scan, "outer");
    Log(TLogLevel::Info, logcat::Scan, "last");
    Log(TLogLevel::Info, logcat::Scan, "dropped");
    EXPECT_EQ(seen, (std::vector<std::string>{"outer", "inner", "last"}));
    EXPECT_FALSE(LogEnabled());
}

} // namespace
} // namespace dexorin
