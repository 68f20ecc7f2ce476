/*
 * Keeps secret bytes in libsodium's guarded allocations, turns a password and salt into a key with
 * Argon2id within fixed cost bounds, and seals or opens chunks with that key through libsodium's
 * secret stream. NewPasswordSalt and DerivePasswordKey produce a TPasswordKey whose Key is then
 * handed to TSealWriter's constructor or to TSealReader::Start. Both classes keep their stream
 * state inside a TSecret, so the state is wiped when they are destroyed. A reader must call Start
 * before Open, and its chunks must be opened in the order they were sealed.
 */
#include "core/catalog/crypto/PasswordCipher.h"

#include <cstring>
#include <new>
#include <sodium.h>
#include <utility>

namespace dexorin {

namespace {

// libsodium picks its implementations and sets up its allocator once; every entry point here
// calls this first.
void InitSodium()
{
    if (sodium_init() < 0) throw std::bad_alloc(); // only when the system gives no randomness
}

// Views a TSecret's bytes as the stream state; the buffer must already hold sizeof the state, as
// the TSealWriter constructor and TSealReader::Start allocate it.
crypto_secretstream_xchacha20poly1305_state* State(TSecret& buffer)
{
    return reinterpret_cast<crypto_secretstream_xchacha20poly1305_state*>(buffer.data());
}

} // namespace

TSecret::TSecret(std::size_t size)
{
    // A zero size leaves m_data null and never touches libsodium, so an empty secret costs no
    // guarded pages.
    if (size == 0) return;
    InitSodium();
    // Guarded, locked (where the limit allows) and wiped by sodium_free.
    m_data = static_cast<std::uint8_t*>(sodium_malloc(size));
    if (!m_data) throw std::bad_alloc();
    // sodium_malloc fills new memory with a non-zero pattern, so the bytes are zeroed here to make
    // the buffer start as zeros.
    sodium_memzero(m_data, size);
    m_size = size;
}

TSecret TSecret::Copy(std::string_view bytes)
{
    TSecret secret(bytes.size());
    // Skipped for empty input, where secret.m_data is null.
    if (!bytes.empty()) std::memcpy(secret.m_data, bytes.data(), bytes.size());
    return secret;
}

TSecret::~TSecret()
{
    Clear();
}

TSecret::TSecret(TSecret&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
{}

TSecret& TSecret::operator=(TSecret&& other) noexcept
{
    // Without this guard a self-move would free the buffer in Clear and then take back the null
    // pointer it had just set.
    if (this != &other) {
        Clear();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

void TSecret::Clear()
{
    if (m_data) sodium_free(m_data); // zeroes the bytes and unlocks them before releasing
    m_data = nullptr;
    m_size = 0;
}

void Wipe(std::string& text)
{
    if (!text.empty()) sodium_memzero(text.data(), text.size());
    text.clear();
}

TKeyCosts DefaultKeyCosts()
{
    // 256 << 20 is 268,435,456 bytes.
    return {3, std::uint64_t{256} << 20};
}

TKeyCosts CheapestKeyCosts()
{
    return {crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN};
}

TKeyCosts MostKeyCosts()
{
    return {10, std::uint64_t{512} << 20};
}

bool KeyCostsWithin(TKeyCosts costs, TKeyCosts most)
{
    // The lower bound is always libsodium's minimum; only the upper bound is the caller's, and
    // DerivePasswordKey passes MostKeyCosts.
    const TKeyCosts least = CheapestKeyCosts();
    return costs.Passes >= least.Passes && costs.Passes <= most.Passes &&
           costs.MemoryBytes >= least.MemoryBytes && costs.MemoryBytes <= most.MemoryBytes;
}

TPasswordSalt NewPasswordSalt()
{
    InitSodium();
    TPasswordSalt salt;
    randombytes_buf(salt.data(), salt.size());
    return salt;
}

Status DerivePasswordKey(const TSecret& password, const TPasswordSalt& salt, TKeyCosts costs,
                         TPasswordKey& out)
{
    // Checked before any memory is reserved, so costs read from a file that lie out of bounds fail
    // without running Argon2id.
    if (!KeyCostsWithin(costs, MostKeyCosts()))
        return Status::Fail("the key-derivation costs are out of bounds");
    InitSodium();
    // The key is made straight into a guarded buffer, and out is assigned only on success, so a
    // failure leaves out as it was.
    TSecret key(kPasswordKeySize);
    // An empty password is still a password; libsodium only needs a valid pointer for it.
    static const char kNothing = 0;
    const char* bytes = password.empty() ? &kNothing : reinterpret_cast<const char*>(password.data());
    if (crypto_pwhash(key.data(), key.size(), bytes, password.size(), salt.data(), costs.Passes,
                      static_cast<std::size_t>(costs.MemoryBytes), crypto_pwhash_ALG_ARGON2ID13) != 0)
        return Status::Fail("not enough memory to make the key from the password");
    out.Key = std::move(key);
    out.Salt = salt;
    out.Costs = costs;
    return Status::Ok();
}

TSealWriter::TSealWriter(const TSecret& key, std::uint8_t* header)
    : m_state(sizeof(crypto_secretstream_xchacha20poly1305_state))
{
    static_assert(kSealHeaderSize == crypto_secretstream_xchacha20poly1305_HEADERBYTES);
    static_assert(kSealChunkOverhead == crypto_secretstream_xchacha20poly1305_ABYTES);
    static_assert(kPasswordKeySize == crypto_secretstream_xchacha20poly1305_KEYBYTES);
    static_assert(kPasswordSaltSize == crypto_pwhash_SALTBYTES);
    // init_push fills header with a fresh random nonce on each call, so two writers never share a
    // header.
    crypto_secretstream_xchacha20poly1305_init_push(State(m_state), header, key.data());
}

void TSealWriter::Seal(const std::uint8_t* in, std::size_t size, std::string_view additional, bool last,
                       std::uint8_t* out)
{
    crypto_secretstream_xchacha20poly1305_push(State(m_state), out, nullptr, in, size,
                                               reinterpret_cast<const unsigned char*>(additional.data()),
                                               additional.size(),
                                               last ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
                                                    : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
}

bool TSealReader::Start(const TSecret& key, const std::uint8_t* header)
{
    // The state buffer is allocated once; a later Start reuses it and init_pull overwrites it.
    if (m_state.empty()) m_state = TSecret(sizeof(crypto_secretstream_xchacha20poly1305_state));
    return crypto_secretstream_xchacha20poly1305_init_pull(State(m_state), header, key.data()) == 0;
}

bool TSealReader::Open(const std::uint8_t* in, std::size_t size, std::string_view additional,
                       std::uint8_t* out, bool& last)
{
    // Input shorter than the overhead cannot contain a tag; an empty state means Start was never
    // called.
    if (m_state.empty() || size < kSealChunkOverhead) return false;
    unsigned char tag = 0;
    if (crypto_secretstream_xchacha20poly1305_pull(State(m_state), out, nullptr, &tag, in, size,
                                                   reinterpret_cast<const unsigned char*>(additional.data()),
                                                   additional.size()) != 0)
        return false;
    if (tag != crypto_secretstream_xchacha20poly1305_TAG_MESSAGE &&
        tag != crypto_secretstream_xchacha20poly1305_TAG_FINAL)
        return false; // this program seals with no other tags
    // last is written only on success, so a failed Open leaves the caller's value untouched.
    last = tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL;
    return true;
}

} // namespace dexorin
