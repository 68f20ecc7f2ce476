/*
 * Wraps libgcrypt Blowfish to cipher catalog bodies and stored passwords. A TBodyCipher keeps an
 * ECB and a CBC handle on one key in its Impl, plus the last cipher block. Process runs CBC over
 * whole blocks and, on the final call, XORs a 1..7-byte tail with the ECB encryption of that
 * block. Passwords use a separate byte-at-a-time CFB loop over a fresh ECB handle. Every function
 * that opens a handle or hashes sets up the library first through InitGcrypt.
 */
#include "core/catalog/crypto/CatalogCipher.h"

#include "core/catalog/crypto/Haval.h"
#include "core/util/Text.h"

#include <array>
#include <cstring>
#include <gcrypt.h>
#include <mutex>

namespace dexorin {

namespace {
// Blowfish's block size in bytes.
constexpr std::size_t kBlock = 8;

void InitGcrypt()
{
    static std::once_flag once;
    // call_once runs the setup a single time, even when several threads arrive together.
    // gcry_check_version must come before the other library calls.
    std::call_once(once, [] {
        gcry_check_version(nullptr);
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    });
}

// An open Blowfish handle in the given mode; nullptr on failure.
gcry_cipher_hd_t OpenBlowfish(int mode, const void* key, std::size_t keyLength)
{
    InitGcrypt();
    gcry_cipher_hd_t h = nullptr;
    if (gcry_cipher_open(&h, GCRY_CIPHER_BLOWFISH, mode, 0) != 0) return nullptr;
    // A failed setkey closes the handle it opened, so the caller sees only nullptr.
    if (gcry_cipher_setkey(h, key, keyLength) != 0) {
        gcry_cipher_close(h);
        return nullptr;
    }
    return h;
}

std::array<std::uint8_t, kBlock> EncryptBlock(gcry_cipher_hd_t ecb, const std::uint8_t* in)
{
    std::array<std::uint8_t, kBlock> out{};
    gcry_cipher_encrypt(ecb, out.data(), kBlock, in, kBlock);
    return out;
}

std::string PasswordKey(std::string_view passphrase)
{
    return Tiger1Digest(passphrase);
}
} // namespace

struct TBodyCipher::Impl {
    gcry_cipher_hd_t cbc = nullptr;
    gcry_cipher_hd_t ecb = nullptr;
    Direction direction = Encipher;
    std::array<std::uint8_t, kBlock> last{}; // last cipher block (the chaining value)
    std::string error;
};

TBodyCipher::TBodyCipher(std::string_view passphrase, Direction direction) : m_impl(std::make_unique<Impl>())
{
    const auto key = Haval256Pass5(passphrase, kHavalCatalogPad);
    m_impl->direction = direction;
    m_impl->ecb = OpenBlowfish(GCRY_CIPHER_MODE_ECB, key.data(), key.size());
    m_impl->cbc = OpenBlowfish(GCRY_CIPHER_MODE_CBC, key.data(), key.size());
    // When either handle fails, the object stays invalid and Process does nothing. The destructor
    // closes whichever handle did open.
    if (!m_impl->ecb || !m_impl->cbc) {
        m_impl->error = "the Blowfish cipher is not available";
        return;
    }
    const std::uint8_t zero[kBlock] = {};
    // The initial vector also seeds last, so a body shorter than one block takes its pad from the
    // initial vector.
    m_impl->last = EncryptBlock(m_impl->ecb, zero);
    gcry_cipher_setiv(m_impl->cbc, m_impl->last.data(), kBlock);
}

TBodyCipher::~TBodyCipher()
{
    if (m_impl->cbc) gcry_cipher_close(m_impl->cbc);
    if (m_impl->ecb) gcry_cipher_close(m_impl->ecb);
}

bool TBodyCipher::Valid() const
{
    return m_impl->error.empty();
}

const std::string& TBodyCipher::Error() const
{
    return m_impl->error;
}

void TBodyCipher::Process(std::uint8_t* data, std::size_t size, bool final)
{
    if (!Valid()) return;
    // Rounds down to whole blocks: for size 21, full is 16 and rest is 5.
    const std::size_t full = size / kBlock * kBlock;
    if (full > 0) {
        // The chaining value after this run is the last cipher block: the output when
        // enciphering, the input when deciphering.
        std::array<std::uint8_t, kBlock> lastIn{};
        // Saved first because the in-place decrypt overwrites this block.
        std::memcpy(lastIn.data(), data + full - kBlock, kBlock);
        if (m_impl->direction == Encipher) {
            // A nullptr input makes the call work in place. The CBC handle carries its chaining
            // state into the next call.
            gcry_cipher_encrypt(m_impl->cbc, data, full, nullptr, 0);
            std::memcpy(m_impl->last.data(), data + full - kBlock, kBlock);
        } else {
            gcry_cipher_decrypt(m_impl->cbc, data, full, nullptr, 0);
            m_impl->last = lastIn;
        }
    }
    const std::size_t rest = size - full;
    // Tail bytes are transformed only on the final call.
    if (rest > 0 && final) {
        // The pad depends only on the chaining value, so the same XOR enciphers and deciphers.
        const auto pad = EncryptBlock(m_impl->ecb, m_impl->last.data());
        for (std::size_t i = 0; i < rest; ++i)
            data[full + i] ^= pad[i];
    }
}

void EncipherBody(std::string_view passphrase, std::uint8_t* data, std::size_t size)
{
    // When the cipher cannot be set up, data is left unchanged.
    TBodyCipher(passphrase, TBodyCipher::Encipher).Process(data, size, true);
}

void DecipherBody(std::string_view passphrase, std::uint8_t* data, std::size_t size)
{
    TBodyCipher(passphrase, TBodyCipher::Decipher).Process(data, size, true);
}

namespace {
std::string PasswordCfb(std::string_view passphrase, std::string_view input, bool encipher)
{
    const std::string key = PasswordKey(passphrase);
    gcry_cipher_hd_t ecb = OpenBlowfish(GCRY_CIPHER_MODE_ECB, key.data(), key.size());
    // An empty result stands for a failed setup.
    if (!ecb) return {};
    // 8-bit CFB: the shift register starts as the initial vector; each step encrypts it, XORs
    // the first byte with the input byte and shifts the cipher byte in.
    const std::uint8_t zero[kBlock] = {};
    // The shift register starts as the initial vector.
    std::array<std::uint8_t, kBlock> reg = EncryptBlock(ecb, zero);
    std::string out(input);
    for (char& c : out) {
        const auto stream = EncryptBlock(ecb, reg.data());
        const auto in = static_cast<std::uint8_t>(c);
        const auto result = static_cast<std::uint8_t>(in ^ stream[0]);
        // The register always takes the cipher byte, so both directions produce the same key
        // stream.
        const std::uint8_t cipherByte = encipher ? result : in;
        std::memmove(reg.data(), reg.data() + 1, kBlock - 1);
        reg[kBlock - 1] = cipherByte;
        c = static_cast<char>(result);
    }
    gcry_cipher_close(ecb);
    return out;
}
} // namespace

std::string EncipherPassword(std::string_view passphrase, std::string_view password)
{
    return Base64Encode(PasswordCfb(passphrase, password, true));
}

std::string DecipherPassword(std::string_view passphrase, std::string_view base64)
{
    // Base64 is undone first, and then the CFB bytes.
    return PasswordCfb(passphrase, Base64Decode(base64), false);
}

std::string Tiger1Digest(std::string_view data)
{
    InitGcrypt();
    // The 24-byte buffer is the Tiger digest's full size.
    std::string out(24, '\0');
    gcry_md_hash_buffer(GCRY_MD_TIGER1, out.data(), data.data(), data.size());
    return out;
}

void BlowfishEcbEncrypt(std::string_view key, std::uint8_t* data, std::size_t size)
{
    gcry_cipher_hd_t ecb = OpenBlowfish(GCRY_CIPHER_MODE_ECB, key.data(), key.size());
    if (!ecb) return;
    // A trailing partial block is left as it is; for size 13, only the first 8 bytes change.
    gcry_cipher_encrypt(ecb, data, size / kBlock * kBlock, nullptr, 0);
    gcry_cipher_close(ecb);
}

} // namespace dexorin
