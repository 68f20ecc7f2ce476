// Reading and writing password-encrypted catalog files, and the password and key a catalog keeps.
#include "core/catalog/EncryptedCatalogFile.h"

#include "core/catalog/Catalog.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace dexorin {

namespace {

constexpr std::size_t kVersionOffset = 526;
constexpr std::size_t kAlgorithmOffset = 527;
constexpr std::size_t kPassesOffset = 528;
constexpr std::size_t kMemoryOffset = 536;
constexpr std::size_t kSaltOffset = 544;
constexpr std::size_t kStreamHeaderOffset = kSaltOffset + kPasswordSaltSize;
constexpr std::uint8_t kLayoutVersion = 1;
constexpr std::uint8_t kArgon2id13 = 2;
constexpr std::size_t kSealedChunkSpan = kSealedChunkSize + kSealChunkOverhead;
static_assert(kStreamHeaderOffset + kSealHeaderSize <= kHeaderSize);
static_assert(kSealedChunkSize > kHeaderSize, "the first chunk holds the whole plain header");

std::uint64_t ReadU64(std::string_view bytes, std::size_t offset)
{
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < 8; ++i)
        v |= std::uint64_t(static_cast<std::uint8_t>(bytes[offset + i])) << (8 * i);
    return v;
}

void WriteU64(std::string& bytes, std::size_t offset, std::uint64_t v)
{
    for (std::size_t i = 0; i < 8; ++i)
        bytes[offset + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint8_t* Bytes(std::string& s, std::size_t offset = 0)
{
    return reinterpret_cast<std::uint8_t*>(s.data()) + offset;
}

Status Refused()
{
    return Status::Fail(kWrongPasswordMessage, StatusCode::WrongPassword);
}

} // namespace

bool IsPasswordEncryptedHeader(std::string_view header)
{
    return header.size() >= 5 && header[0] == '\x04' && header.substr(1, 4) == kPasswordSignature;
}

bool ReadSealedHeader(std::string_view header, TKeyCosts most, TSealedHeader& out)
{
    if (header.size() < kHeaderSize || !IsPasswordEncryptedHeader(header)) return false;
    if (static_cast<std::uint8_t>(header[kVersionOffset]) != kLayoutVersion ||
        static_cast<std::uint8_t>(header[kAlgorithmOffset]) != kArgon2id13)
        return false;
    out.Costs = {ReadU64(header, kPassesOffset), ReadU64(header, kMemoryOffset)};
    std::memcpy(out.Salt.data(), header.data() + kSaltOffset, kPasswordSaltSize);
    return KeyCostsWithin(out.Costs, most);
}

TSealedSource SealedSourceOfFile(int fd)
{
    TSealedSource source;
    struct stat st {};
    const off_t here = ::lseek(fd, 0, SEEK_CUR);
    if (::fstat(fd, &st) == 0 && here >= 0 && st.st_size > here)
        source.Size = static_cast<std::uint64_t>(st.st_size - here);
    source.Read = [fd](char* into, std::size_t size) {
        while (size > 0) {
            const ssize_t n = ::read(fd, into, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            into += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    };
    return source;
}

TSealedSource SealedSourceOfBytes(std::string_view bytes)
{
    auto rest = std::make_shared<std::string_view>(bytes);
    return {bytes.size(), [rest](char* into, std::size_t size) {
                if (size > rest->size()) return false;
                std::memcpy(into, rest->data(), size);
                rest->remove_prefix(size);
                return true;
            }};
}

// --- writing ---

TSealedCatalogWriter::TSealedCatalogWriter(TOutput output, const TPasswordKey& key)
    : m_output(std::move(output)), m_header(kHeaderSize, '\0'),
      m_writer(key.Key, Bytes(m_header, kStreamHeaderOffset))
{
    m_header[0] = '\x04';
    m_header.replace(1, 4, kPasswordSignature);
    m_header[kVersionOffset] = static_cast<char>(kLayoutVersion);
    m_header[kAlgorithmOffset] = static_cast<char>(kArgon2id13);
    WriteU64(m_header, kPassesOffset, key.Costs.Passes);
    WriteU64(m_header, kMemoryOffset, key.Costs.MemoryBytes);
    std::memcpy(m_header.data() + kSaltOffset, key.Salt.data(), kPasswordSaltSize);
    m_output(m_header);
    m_sealed.resize(kSealedChunkSpan);
}

void TSealedCatalogWriter::Write(std::string_view bytes)
{
    // Whole chunks are sealed straight from bytes; only a chunk's start waits in m_pending.
    if (!m_pending.empty()) {
        const std::size_t take = std::min(bytes.size(), kSealedChunkSize - m_pending.size());
        m_pending.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (m_pending.size() < kSealedChunkSize) return;
        SealChunk(m_pending, false);
        m_pending.clear();
    }
    while (bytes.size() >= kSealedChunkSize) {
        SealChunk(bytes.substr(0, kSealedChunkSize), false);
        bytes.remove_prefix(kSealedChunkSize);
    }
    m_pending.assign(bytes);
}

void TSealedCatalogWriter::Finish()
{
    SealChunk(m_pending, true);
    m_pending.clear();
}

void TSealedCatalogWriter::SealChunk(std::string_view plain, bool last)
{
    // The first chunk authenticates the header, which is in the clear.
    const std::string_view additional = m_first ? std::string_view(m_header) : std::string_view();
    m_writer.Seal(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size(), additional, last,
                  Bytes(m_sealed));
    m_output(std::string_view(m_sealed).substr(0, plain.size() + kSealChunkOverhead));
    m_first = false;
}

// --- the catalog's password and key ---

void TCatalog::SetFilePassword(TSecret password)
{
    m_secrets.Password = std::move(password);
}

void TCatalog::ForgetFilePassword()
{
    m_secrets.Password.Clear();
    m_secrets.Key = {};
}

Status TCatalog::KeyForSaving(TPasswordKey& fresh, const TPasswordKey*& key)
{
    if (!m_secrets.Password.empty()) {
        const TSecret password = std::move(m_secrets.Password); // wiped on return
        if (Status s = DerivePasswordKey(password, NewPasswordSalt(), NewKeyCosts, fresh); !s) return s;
        key = &fresh;
    } else if (!m_secrets.Key.empty()) {
        key = &m_secrets.Key;
    } else {
        return Status::Fail(kNeedsPasswordMessage, StatusCode::NeedsPassword);
    }
    return Status::Ok();
}

// --- reading ---

Status TCatalog::LoadPasswordEncrypted(std::string_view header, const TSealedSource& rest,
                                       const std::string& fileName, TFileSecrets secrets)
{
    Raise(psDecryptFile);
    if (secrets.Password.empty() && secrets.Key.empty())
        return Status::Fail(kNeedsPasswordMessage, StatusCode::NeedsPassword);
    TSealedHeader sealed;
    if (!ReadSealedHeader(header, MaxKeyCosts, sealed)) return Refused();

    // Every chunk but the last is full, and the last one holds at least its overhead; what is
    // sealed is at least a plain header. Checked before the key is made, and before any memory
    // is taken for the body.
    const std::uint64_t chunks = rest.Size / kSealedChunkSpan + 1;
    const std::uint64_t lastSize = rest.Size % kSealedChunkSpan;
    if (lastSize < kSealChunkOverhead) return Refused();
    const std::uint64_t plainSize = rest.Size - chunks * kSealChunkOverhead;
    if (plainSize < kHeaderSize) return Refused();

    if (!secrets.Password.empty()) {
        if (Status s = DerivePasswordKey(secrets.Password, sealed.Salt, sealed.Costs, secrets.Key); !s)
            return s;
        secrets.Password.Clear();
    } else if (secrets.Key.Salt != sealed.Salt || secrets.Key.Costs != sealed.Costs) {
        return Status::Fail(kNeedsPasswordMessage, StatusCode::NeedsPassword); // the key is another file's
    }

    TSealReader reader;
    if (!reader.Start(secrets.Key.Key,
                      reinterpret_cast<const std::uint8_t*>(header.data()) + kStreamHeaderOffset))
        return Refused();
    std::string cipher(kSealedChunkSpan, '\0');
    std::string first(kSealedChunkSize, '\0');
    std::string plainHeader;
    std::string body;
    std::uint64_t done = 0;
    for (std::uint64_t i = 0; i < chunks; ++i) {
        const bool lastExpected = i + 1 == chunks;
        const std::size_t size = lastExpected ? static_cast<std::size_t>(lastSize) : kSealedChunkSpan;
        const std::size_t plain = size - kSealChunkOverhead;
        if (!rest.Read(cipher.data(), size)) return Refused();
        std::uint8_t* out = i == 0 ? Bytes(first) : Bytes(body, static_cast<std::size_t>(done) - kHeaderSize);
        bool last = false;
        if (!reader.Open(Bytes(cipher), size, i == 0 ? header : std::string_view(), out, last) ||
            last != lastExpected)
            return Refused();
        if (i == 0) {
            // The key and the header proved right: only now is memory taken for the whole body.
            plainHeader.assign(first, 0, kHeaderSize);
            body.resize(static_cast<std::size_t>(plainSize) - kHeaderSize);
            std::memcpy(body.data(), first.data() + kHeaderSize, plain - kHeaderSize);
        }
        done += plain;
    }
    // What was sealed is a plain catalog file; anything else would be deciphered as a ".zke".
    if (plainHeader.compare(0, 5, std::string("\x04") + kPlainSignature) != 0) return Refused();
    if (Status parsed = Parse(plainHeader, body, fileName); !parsed) return parsed;
    Kind = TCatalogKind::PasswordEncrypted;
    Encrypted = false;
    m_secrets.Key = std::move(secrets.Key);
    return Status::Ok();
}

} // namespace dexorin
