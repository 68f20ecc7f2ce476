#pragma once
// The ciphers of catalog files.
//
// Two keys are made from a passphrase: the body key is the 32-byte HAVAL-256/5 digest (0x80
// padding variant), the password key the 24-byte Tiger (first version) digest. Both drive
// Blowfish; the initial vector is the encryption of eight zero bytes under the key.
//
//  - Body: CBC over full blocks without padding; a final 1..7 bytes are XORed with the
//    encryption of the last cipher block (of the initial vector when there is no full block).
//    The enciphered body is as long as the plain one.
//  - Stored password: 8-bit CFB, then Base64.

#include "core/util/Status.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace dexorin {

// Streams a body through the cipher. Feed it in any pieces: bytes are processed as soon as a full
// block is there, and the tail rule applies at Finish.
class TBodyCipher {
public:
    enum Direction { Encipher, Decipher };
    TBodyCipher(std::string_view passphrase, Direction direction);
    ~TBodyCipher();
    TBodyCipher(const TBodyCipher&) = delete;
    TBodyCipher& operator=(const TBodyCipher&) = delete;

    // False when the cipher library could not be set up (the reason is in Error()).
    [[nodiscard]] bool Valid() const;
    [[nodiscard]] const std::string& Error() const;

    // Transforms data in place. Every call but the last must pass a multiple of 8 bytes; the last
    // call passes final = true and may end with 1..7 bytes.
    void Process(std::uint8_t* data, std::size_t size, bool final);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Whole-buffer helpers (in place).
void EncipherBody(std::string_view passphrase, std::uint8_t* data, std::size_t size);
void DecipherBody(std::string_view passphrase, std::uint8_t* data, std::size_t size);

// The stored form of a password and back. DecipherPassword skips characters outside the Base64
// alphabet, so a damaged field gives a wrong password rather than a failure.
[[nodiscard]] std::string EncipherPassword(std::string_view passphrase, std::string_view password);
[[nodiscard]] std::string DecipherPassword(std::string_view passphrase, std::string_view base64);

// Tiger (first version) digest, 24 bytes, words in little-endian order.
[[nodiscard]] std::string Tiger1Digest(std::string_view data);

// Raw Blowfish encryption of buffer in ECB (size a multiple of 8), for benchmarks and checks.
void BlowfishEcbEncrypt(std::string_view key, std::uint8_t* data, std::size_t size);

} // namespace dexorin
