#pragma once
// Messages about what was skipped or failed on the way: a plug-in that did not load, a folder
// that could not be read, a volume whose identity had to be guessed, a call on a mount that gave
// no answer in time. Nothing of it changes a result; it says why a result is what it is.
//
// Each message has a level and a category, the short name of the subsystem that wrote it. The
// program decides where messages go by installing a sink: the command-line tool prints them on
// standard error with --verbose, the desktop program hands them to its logging categories. With
// no sink installed (the default, and in tests) messages are dropped unread.

#include <cstdint>
#include <functional>
#include <string_view>

namespace dexorin {

enum class TLogLevel : std::uint8_t { Debug, Info, Warning };

// The categories the core and the platform layer write to.
namespace logcat {
inline constexpr std::string_view Scan = "scan";         // the walk: unreadable folders and files
inline constexpr std::string_view Plugins = "plugins";   // packer and content plug-ins
inline constexpr std::string_view Platform = "platform"; // volumes, udev, libblkid, timed calls
} // namespace logcat

// Called on the thread that logs, possibly on several threads at once; must not throw.
using TLogSink = std::function<void(TLogLevel level, std::string_view category, std::string_view message)>;

// Installs sink for the whole process, replacing the previous one; an empty sink drops messages
// again. A message being delivered while the sink is replaced still reaches the old one.
void SetLogSink(TLogSink sink);
// True while a sink is installed: a caller may skip composing a costly message nobody reads.
[[nodiscard]] bool LogEnabled();
// Hands the message to the installed sink, if any.
void Log(TLogLevel level, std::string_view category, std::string_view message);

// "debug", "info", "warning".
[[nodiscard]] std::string_view LogLevelName(TLogLevel level);

} // namespace dexorin
