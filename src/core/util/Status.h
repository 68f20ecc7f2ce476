#pragma once
// The result of an operation that can fail: success, or failure with a reason that a caller can
// show to the user. Core functions return it instead of throwing.

#include <string>
#include <utility>

namespace dexorin {

class [[nodiscard]] Status {
public:
    Status() = default; // success
    static Status Ok() { return {}; }
    static Status Fail(std::string reason) { return Status(std::move(reason)); }

    [[nodiscard]] bool ok() const { return !m_failed; }
    explicit operator bool() const { return !m_failed; }
    // The reason of a failure; empty on success.
    [[nodiscard]] const std::string& message() const { return m_message; }

private:
    explicit Status(std::string reason) : m_message(std::move(reason)), m_failed(true) {}
    std::string m_message;
    bool m_failed = false;
};

} // namespace dexorin
