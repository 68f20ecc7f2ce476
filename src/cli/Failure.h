#pragma once
// How a command of the tool fails: it throws TFailure, and main prints its one-line message on
// standard error and exits with its code. Exceptions stay inside the tool; the core never throws.

#include <stdexcept>
#include <string>

namespace dexorin::cli {

inline constexpr int kExitFailure = 1; // the command could not be done
inline constexpr int kExitUsage = 2;   // bad arguments
// Done and saved, but some of what the command was given could not be reached (media that are not
// mounted).
inline constexpr int kExitPartial = 3;
// verify: the medium differs from its catalog.
inline constexpr int kExitDiffers = 4;

class TFailure : public std::runtime_error {
public:
    explicit TFailure(const std::string& message, int exitCode = kExitFailure)
        : std::runtime_error(message), m_exitCode(exitCode)
    {}
    [[nodiscard]] int ExitCode() const { return m_exitCode; }

private:
    int m_exitCode;
};

[[noreturn]] inline void Fail(const std::string& message)
{
    throw TFailure(message);
}
[[noreturn]] inline void FailUsage(const std::string& message)
{
    throw TFailure(message, kExitUsage);
}

} // namespace dexorin::cli
