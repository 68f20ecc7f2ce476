#pragma once
// The result of an operation that can fail: success, or failure with a reason that a caller can
// show to the user. Core functions return it instead of throwing.

#include <string>
#include <utility>

namespace dexorin {

// What a caller can do about a failure besides showing its reason.
enum class StatusCode {
    Failed,        // nothing more
    NeedsPassword, // the data is locked by a password: ask for one and try again
    WrongPassword, // the password given does not open it, or the data is damaged: ask again or give up
};

class [[nodiscard]] Status {
public:
    Status() = default; // success
    static Status Ok() { return {}; }
    static Status Fail(std::string reason, StatusCode code = StatusCode::Failed)
    {
        return Status(std::move(reason), code);
    }

    [[nodiscard]] bool ok() const { return !m_failed; }
    explicit operator bool() const { return !m_failed; }
    // The reason of a failure; empty on success.
    [[nodiscard]] const std::string& message() const { return m_message; }
    // What kind of failure it is; Failed on success too.
    [[nodiscard]] StatusCode code() const { return m_code; }

private:
    Status(std::string reason, StatusCode code) : m_message(std::move(reason)), m_code(code), m_failed(true)
    {}
    std::string m_message;
    StatusCode m_code = StatusCode::Failed;
    bool m_failed = false;
};

} // namespace dexorin
