#pragma once
// Encryption under a password, on libsodium.
//
// A password and a random salt make a 32-byte key through Argon2id, whose costs (passes over
// memory and the memory used) are chosen by the writer and stored beside the salt. The key seals
// data as a stream of chunks with XChaCha20-Poly1305 (libsodium's secret stream): every chunk is
// authenticated, and chained to the ones before it, and the last one is marked as the last, so a
// reader notices a wrong key, a changed byte, chunks removed, reordered or added, and an end cut
// off.
//
// Passwords and keys live in TSecret buffers: memory locked against swapping and left out of core
// dumps where the system allows, fenced by inaccessible pages, and wiped when released.

#include "core/util/Status.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dexorin {

// Secret bytes (a password, a key). Move-only; the bytes are wiped when the buffer is released.
class TSecret {
public:
    TSecret() = default;
    // size zero bytes (throws std::bad_alloc when no memory can be had).
    explicit TSecret(std::size_t size);
    // A copy of bytes; the caller wipes its own copy (see Wipe).
    [[nodiscard]] static TSecret Copy(std::string_view bytes);
    ~TSecret();
    TSecret(TSecret&& other) noexcept;
    TSecret& operator=(TSecret&& other) noexcept;
    TSecret(const TSecret&) = delete;
    TSecret& operator=(const TSecret&) = delete;

    [[nodiscard]] std::uint8_t* data() { return m_data; }
    [[nodiscard]] const std::uint8_t* data() const { return m_data; }
    [[nodiscard]] std::size_t size() const { return m_size; }
    [[nodiscard]] bool empty() const { return m_size == 0; }
    [[nodiscard]] std::string_view view() const { return {reinterpret_cast<const char*>(m_data), m_size}; }
    // Wipes and releases the bytes; the buffer is empty afterwards.
    void Clear();

private:
    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
};

// Overwrites text's bytes with zeros (in a way the compiler cannot leave out) and empties it: for
// the ordinary strings a password passes through on its way into a TSecret.
void Wipe(std::string& text);

// The costs of Argon2id: how often it passes over its memory, and how much memory it fills. The
// time a key takes grows with their product.
struct TKeyCosts {
    std::uint64_t Passes = 0;
    std::uint64_t MemoryBytes = 0;
    friend bool operator==(const TKeyCosts&, const TKeyCosts&) = default;
};

// What keys are made with: 3 passes over 256 MiB, about half a second of processor time on a
// desktop computer of the 2020s.
[[nodiscard]] TKeyCosts DefaultKeyCosts();
// The least Argon2id allows (1 pass over 8 KiB): for tests and fuzzing, never for real files.
[[nodiscard]] TKeyCosts CheapestKeyCosts();
// The most a file may ask for (10 passes over 512 MiB, some seconds): a file that asks more is
// refused, so a hostile one cannot make its reader take gigabytes of memory or minutes.
[[nodiscard]] TKeyCosts MostKeyCosts();
// True when costs lie between the cheapest and most.
[[nodiscard]] bool KeyCostsWithin(TKeyCosts costs, TKeyCosts most);

inline constexpr std::size_t kPasswordSaltSize = 16;
inline constexpr std::size_t kPasswordKeySize = 32;
using TPasswordSalt = std::array<std::uint8_t, kPasswordSaltSize>;

// A key together with what it was made from, beside the password: salt and costs.
struct TPasswordKey {
    TSecret Key;
    TPasswordSalt Salt{};
    TKeyCosts Costs;
    [[nodiscard]] bool empty() const { return Key.empty(); }
};

// A salt of random bytes.
[[nodiscard]] TPasswordSalt NewPasswordSalt();

// Makes the key of password with salt and costs (which must lie within the cheapest and most).
// Fails when the memory for the costs cannot be had.
Status DerivePasswordKey(const TSecret& password, const TPasswordSalt& salt, TKeyCosts costs,
                         TPasswordKey& out);

// Bytes a sealed stream starts with (its random nonce), and bytes each chunk grows by.
inline constexpr std::size_t kSealHeaderSize = 24;
inline constexpr std::size_t kSealChunkOverhead = 17;

// Seals a stream of chunks under a key.
class TSealWriter {
public:
    // Starts a new stream: header receives the kSealHeaderSize bytes its reader needs.
    TSealWriter(const TSecret& key, std::uint8_t* header);
    // Seals size bytes of in into out (size + kSealChunkOverhead bytes), authenticating
    // additional (which is not stored) with them. last marks the stream's end.
    void Seal(const std::uint8_t* in, std::size_t size, std::string_view additional, bool last,
              std::uint8_t* out);

private:
    TSecret m_state;
};

// Opens the chunks of a sealed stream, in order.
class TSealReader {
public:
    // Fails (returns false) when header cannot start a stream.
    bool Start(const TSecret& key, const std::uint8_t* header);
    // Opens size bytes of in (at least kSealChunkOverhead) into out (size - kSealChunkOverhead
    // bytes). False when the chunk is not authentic under the key, the chunks before it and
    // additional; last tells whether it was sealed as the stream's end.
    bool Open(const std::uint8_t* in, std::size_t size, std::string_view additional, std::uint8_t* out,
              bool& last);

private:
    TSecret m_state;
};

} // namespace dexorin
