#pragma once
// Bounded random access to the bytes of a file or a buffer, for the header readers of the
// information step. Readers of outside input ask for exactly the ranges they need and check
// what they got; nothing here ever reads a whole file.

#include "core/scan/FileAt.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dexorin {

// A read-only byte range of known size. Reads past the end are short, never errors.
class TByteSource {
public:
    TByteSource() = default;
    TByteSource(const TByteSource&) = delete;
    TByteSource& operator=(const TByteSource&) = delete;
    virtual ~TByteSource() = default;

    [[nodiscard]] virtual std::uint64_t Size() const = 0;
    // Copies up to out.size() bytes starting at offset into out; gives how many were copied
    // (fewer at the end of the data or when the underlying read fails, 0 past the end).
    virtual std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) = 0;

    // Exactly count bytes from offset, or false. count above maxCount is refused without
    // allocating, so a lying length in a file cannot ask for unbounded memory.
    [[nodiscard]] bool ReadExact(std::uint64_t offset, std::size_t count, std::vector<std::uint8_t>& out,
                                 std::size_t maxCount = 1u << 20);
};

// Bytes held by the caller; the span must outlive the source.
class TMemorySource final : public TByteSource {
public:
    explicit TMemorySource(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    [[nodiscard]] std::uint64_t Size() const override { return m_bytes.size(); }
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override;

private:
    std::span<const std::uint8_t> m_bytes;
};

// A regular file opened read-only. The first bytes are read once into a small head buffer,
// because every reader starts with the header; later reads go to the file with pread.
class TFileSource final : public TByteSource {
public:
    static constexpr std::size_t kHeadSize = 4096;

    // Opens the file (relative to its folder when the handle has one); IsOpen() tells whether
    // that worked (a folder, a missing or unreadable file gives a source that is not open and
    // reads nothing).
    explicit TFileSource(const TFileAt& file);
    ~TFileSource() override;
    [[nodiscard]] bool IsOpen() const { return m_fd >= 0; }
    // The checked descriptor, for libraries that read the file themselves (still owned here).
    [[nodiscard]] int Descriptor() const { return m_fd; }
    [[nodiscard]] std::uint64_t Size() const override { return m_size; }
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override;

private:
    int m_fd = -1;
    std::uint64_t m_size = 0;
    std::size_t m_headSize = 0;
    // Left uninitialised: it is filled by the first read, and a scan makes one per media file.
    std::array<std::uint8_t, kHeadSize> m_head;
};

// Little- and big-endian numbers at a position of a buffer; the caller checks the bounds.
[[nodiscard]] inline std::uint16_t Le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
[[nodiscard]] inline std::uint32_t Le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
[[nodiscard]] inline std::uint16_t Be16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
[[nodiscard]] inline std::uint32_t Be32(const std::uint8_t* p)
{
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

// A bounds-checked view over a buffer in one byte order: every getter gives 0 outside it, and
// Has() tells beforehand whether a range lies inside.
class TByteView {
public:
    TByteView(std::span<const std::uint8_t> bytes, bool bigEndian) : m_bytes(bytes), m_bigEndian(bigEndian) {}
    [[nodiscard]] bool Has(std::uint64_t offset, std::uint64_t count) const
    {
        return offset <= m_bytes.size() && count <= m_bytes.size() - offset;
    }
    [[nodiscard]] std::uint16_t U16(std::uint64_t offset) const
    {
        if (!Has(offset, 2)) return 0;
        const std::uint8_t* p = m_bytes.data() + offset;
        return m_bigEndian ? Be16(p) : Le16(p);
    }
    [[nodiscard]] std::uint32_t U32(std::uint64_t offset) const
    {
        if (!Has(offset, 4)) return 0;
        const std::uint8_t* p = m_bytes.data() + offset;
        return m_bigEndian ? Be32(p) : Le32(p);
    }
    [[nodiscard]] std::span<const std::uint8_t> Bytes() const { return m_bytes; }

private:
    std::span<const std::uint8_t> m_bytes;
    bool m_bigEndian;
};

} // namespace dexorin
