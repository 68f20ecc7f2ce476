#pragma once
// The password-encrypted catalog file (".zkp"): a whole plain catalog file, its header included,
// sealed under a key made from a password (see crypto/PasswordCipher.h).
//
// Layout (integers little-endian):
//   header, 653 bytes as every catalog file has, showing nothing of the catalog:
//        0    5  signature "zkp!" as a short string
//        5  521  zero bytes (where a plain header keeps author, date and protection)
//      526    1  layout version: 1
//      527    1  key derivation: 2, Argon2id version 1.3
//      528    8  Argon2id passes
//      536    8  Argon2id memory in bytes
//      544   16  salt
//      560   24  header of the sealed stream
//      584   69  zero bytes
//   sealed stream: chunks of 65,536 plain bytes, each sealed into 65,553; then the last chunk,
//     sealed as the stream's end, with the remaining 0 to 65,535 bytes. The first chunk
//     authenticates the whole header with it, so no header byte can change unnoticed.
// What is sealed is the catalog as a plain file would hold it: its own header (signature "zkc!",
// author, date, protection) and body. A reader that takes every signature but the plain one for
// a ".zke" deciphers the stream into bytes that do not parse.

#include "core/catalog/crypto/PasswordCipher.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace dexorin {

inline constexpr std::size_t kSealedChunkSize = 65536;

// True when header (at least 5 bytes) carries the ".zkp" signature.
[[nodiscard]] bool IsPasswordEncryptedHeader(std::string_view header);

// What a ".zkp" header says about its key.
struct TSealedHeader {
    TPasswordSalt Salt{};
    TKeyCosts Costs;
};
// Reads the salt and costs of a whole header; false when its layout version or key derivation is
// unknown or its costs are not within most.
[[nodiscard]] bool ReadSealedHeader(std::string_view header, TKeyCosts most, TSealedHeader& out);

// Where the sealed stream of a ".zkp" file is read from: Size bytes, read in order by Read, which
// fills exactly the bytes asked for or returns false.
struct TSealedSource {
    std::uint64_t Size = 0;
    std::function<bool(char* into, std::size_t size)> Read;
};
// The rest of an open file, from its current position.
[[nodiscard]] TSealedSource SealedSourceOfFile(int fd);
// Bytes in memory (which must outlive the source).
[[nodiscard]] TSealedSource SealedSourceOfBytes(std::string_view bytes);

// Writes a ".zkp" file to output: its header at once, then the plain file given to Write, sealed
// chunk by chunk under key. Sealing and output run in a thread of their own, so the caller goes on
// producing bytes meanwhile; output is called from that thread only, until Finish returns.
class TSealedCatalogWriter {
public:
    using TOutput = std::function<void(std::string_view bytes)>;
    TSealedCatalogWriter(TOutput output, const TPasswordKey& key);
    // Stops the thread; unless Finish was called, the output then holds no whole file.
    ~TSealedCatalogWriter();
    TSealedCatalogWriter(const TSealedCatalogWriter&) = delete;
    TSealedCatalogWriter& operator=(const TSealedCatalogWriter&) = delete;
    void Write(std::string_view bytes);
    // Seals what remains as the last chunk, and returns once everything went to output.
    void Finish();

private:
    struct TSealer;
    std::unique_ptr<TSealer> m_sealer;
    std::string m_batch;
};

} // namespace dexorin
