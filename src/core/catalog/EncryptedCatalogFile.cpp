// Reading and writing password-encrypted catalog files, and the password and key a catalog keeps.
#include "core/catalog/EncryptedCatalogFile.h"

#include "core/catalog/Catalog.h"
#include "core/util/FileIo.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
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

// Sealing and unsealing go on beside the catalog's writing and parsing, in batches of 16 chunks
// (1 MiB), at most four of them on their way from one thread to the other.
constexpr std::size_t kBatchChunks = 16;
constexpr std::size_t kBatchSize = kBatchChunks * kSealedChunkSize;
constexpr std::size_t kBatchesInFlight = 4;

// Hands items from one thread to another, holding at most depth of them.
template <typename T>
class TPipe {
public:
    explicit TPipe(std::size_t depth) : m_depth(depth) {}
    // Waits while the pipe is full; false once the taker stopped.
    bool Push(T item)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_stopped || m_items.size() < m_depth; });
        if (m_stopped) return false;
        m_items.push_back(std::move(item));
        m_changed.notify_all();
        return true;
    }
    // Waits while the pipe is empty; false once it is closed and empty, or stopped.
    bool Pop(T& item)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_stopped || m_closed || !m_items.empty(); });
        if (m_stopped || m_items.empty()) return false;
        item = std::move(m_items.front());
        m_items.pop_front();
        m_changed.notify_all();
        return true;
    }
    // Takes an item when one is there, without waiting.
    bool TryPop(T& item)
    {
        const std::lock_guard lock(m_mutex);
        if (m_items.empty()) return false;
        item = std::move(m_items.front());
        m_items.pop_front();
        m_changed.notify_all();
        return true;
    }
    // The giver: nothing more comes.
    void Close()
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
        m_changed.notify_all();
    }
    // The taker: nothing more is wanted.
    void Stop()
    {
        const std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<T> m_items;
    std::size_t m_depth;
    bool m_closed = false;
    bool m_stopped = false;
};

// Reads the sealed stream and opens its chunks in a thread of its own, batches of whole chunks
// ahead of the parser, so that reading, deciphering and parsing go on side by side and no more
// than a few batches of the plain file are ever held. A chunk that does not open ends the stream:
// nothing of it, nor of any chunk after it, is handed on.
class TOpenAhead {
public:
    // chunks is the count the stream must have and lastSize the sealed size of its last one;
    // header is the file's header, which the first chunk authenticates.
    TOpenAhead(const TSealedSource& source, TSealReader& reader, std::string_view header,
               std::uint64_t chunks, std::size_t lastSize)
        : m_source(source), m_reader(reader), m_header(header), m_chunks(chunks), m_lastSize(lastSize)
    {
        m_thread = std::thread([this] { Run(); });
    }
    ~TOpenAhead()
    {
        m_batches.Stop();
        m_thread.join();
    }
    TOpenAhead(const TOpenAhead&) = delete;
    TOpenAhead& operator=(const TOpenAhead&) = delete;
    // The next batch of plain bytes; false when the stream ended or was refused (see Refused).
    // The batch it replaces goes back to be opened into again.
    bool Next(std::string& batch)
    {
        if (batch.capacity() > 0) (void)m_spare.Push(std::move(batch));
        return m_batches.Pop(batch);
    }
    // True once a chunk could not be read or did not open; valid after Next returned false.
    [[nodiscard]] bool Refused() const { return m_refused.load(std::memory_order_acquire); }

private:
    void Run()
    {
        std::string sealed;
        for (std::uint64_t first = 0; first < m_chunks; first += kBatchChunks) {
            const std::uint64_t count = std::min<std::uint64_t>(kBatchChunks, m_chunks - first);
            const bool holdsLast = first + count == m_chunks;
            const std::size_t sealedSize = static_cast<std::size_t>(count - 1) * kSealedChunkSpan +
                                           (holdsLast ? m_lastSize : kSealedChunkSpan);
            const std::size_t plainSize = sealedSize - static_cast<std::size_t>(count) * kSealChunkOverhead;
            sealed.resize(sealedSize); // fills bytes only when the batch grows
            std::string plain;
            (void)m_spare.TryPop(plain);
            plain.resize(plainSize);
            bool opened = m_source.Read(sealed.data(), sealedSize);
            std::size_t in = 0, out = 0;
            for (std::uint64_t i = 0; opened && i < count; ++i) {
                const bool lastExpected = first + i + 1 == m_chunks;
                const std::size_t size = lastExpected ? m_lastSize : kSealedChunkSpan;
                bool last = false;
                opened =
                    m_reader.Open(Bytes(sealed, in), size, first + i == 0 ? m_header : std::string_view(),
                                  Bytes(plain, out), last) &&
                    last == lastExpected;
                in += size;
                out += size - kSealChunkOverhead;
            }
            if (!opened) {
                m_refused.store(true, std::memory_order_release);
                break;
            }
            if (!m_batches.Push(std::move(plain))) return;
        }
        m_batches.Close();
    }
    const TSealedSource& m_source;
    TSealReader& m_reader;
    std::string_view m_header;
    std::uint64_t m_chunks;
    std::size_t m_lastSize;
    std::atomic<bool> m_refused{false};
    TPipe<std::string> m_batches{kBatchesInFlight};
    TPipe<std::string> m_spare{kBatchesInFlight + 2}; // batches parsed, to be opened into again
    std::thread m_thread;
};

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
    source.Read = [fd](char* into, std::size_t size) { return ReadFull(fd, into, size).Bytes == size; };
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

struct TSealedCatalogWriter::TSealer {
    struct TBatch {
        std::string Bytes; // whole chunks, except in the last batch
        bool Last = false;
    };
    TSealer(TOutput output, const TPasswordKey& key)
        : Output(std::move(output)), Header(kHeaderSize, '\0'),
          Writer(key.Key, Bytes(Header, kStreamHeaderOffset))
    {}
    void Run()
    {
        std::string sealed;
        TBatch batch;
        while (Batches.Pop(batch)) {
            std::string_view rest = batch.Bytes;
            const std::size_t chunks = rest.size() / kSealedChunkSize + (batch.Last ? 1 : 0);
            sealed.resize(chunks * kSealedChunkSpan);
            std::size_t at = 0;
            for (std::size_t i = 0; i < chunks; ++i) {
                const std::string_view plain = rest.substr(0, kSealedChunkSize);
                rest.remove_prefix(plain.size());
                // The first chunk authenticates the header, which is in the clear.
                Writer.Seal(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size(),
                            First ? std::string_view(Header) : std::string_view(),
                            batch.Last && i + 1 == chunks, Bytes(sealed, at));
                at += plain.size() + kSealChunkOverhead;
                First = false;
            }
            Output(std::string_view(sealed).substr(0, at));
            batch.Bytes.clear();
            (void)Spare.Push(std::move(batch.Bytes));
        }
    }
    TOutput Output;
    std::string Header;
    TSealWriter Writer;
    TPipe<TBatch> Batches{kBatchesInFlight};
    TPipe<std::string> Spare{kBatchesInFlight + 2}; // batches sealed, to be filled again
    std::thread Thread;
    bool First = true;
};

TSealedCatalogWriter::TSealedCatalogWriter(TOutput output, const TPasswordKey& key)
    : m_sealer(std::make_unique<TSealer>(std::move(output), key))
{
    std::string& header = m_sealer->Header;
    header[0] = '\x04';
    header.replace(1, 4, kPasswordSignature);
    header[kVersionOffset] = static_cast<char>(kLayoutVersion);
    header[kAlgorithmOffset] = static_cast<char>(kArgon2id13);
    WriteU64(header, kPassesOffset, key.Costs.Passes);
    WriteU64(header, kMemoryOffset, key.Costs.MemoryBytes);
    std::memcpy(header.data() + kSaltOffset, key.Salt.data(), kPasswordSaltSize);
    m_sealer->Output(header);
    m_sealer->Thread = std::thread([sealer = m_sealer.get()] { sealer->Run(); });
}

TSealedCatalogWriter::~TSealedCatalogWriter()
{
    if (m_sealer->Thread.joinable()) {
        m_sealer->Batches.Stop();
        m_sealer->Thread.join();
    }
}

void TSealedCatalogWriter::Write(std::string_view bytes)
{
    while (!bytes.empty()) {
        if (m_batch.capacity() < kBatchSize && !m_sealer->Spare.TryPop(m_batch)) m_batch.reserve(kBatchSize);
        const std::size_t take = std::min(bytes.size(), kBatchSize - m_batch.size());
        m_batch.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (m_batch.size() == kBatchSize) {
            (void)m_sealer->Batches.Push({std::move(m_batch), false});
            m_batch = std::string();
        }
    }
}

void TSealedCatalogWriter::Finish()
{
    (void)m_sealer->Batches.Push({std::move(m_batch), true});
    m_batch = std::string();
    m_sealer->Batches.Close();
    m_sealer->Thread.join();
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
    // The plain file is parsed as its chunks open: the first one must begin with a plain
    // catalog header (anything else would be deciphered as a ".zke"), and a chunk that does not
    // open fails the load, which then keeps nothing it read.
    TOpenAhead ahead(rest, reader, header, chunks, static_cast<std::size_t>(lastSize));
    std::string batch;
    if (!ahead.Next(batch) || batch.size() < kHeaderSize ||
        batch.compare(0, 5, std::string("\x04") + kPlainSignature) != 0)
        return Refused();
    const std::string plainHeader = batch.substr(0, kHeaderSize);
    std::size_t at = kHeaderSize;
    const TBodySource body = [&](char* to, std::size_t size, std::size_t& got) {
        got = 0;
        while (got < size) {
            if (at == batch.size()) {
                if (!ahead.Next(batch)) return ahead.Refused() ? Refused() : Status::Ok();
                at = 0;
            }
            const std::size_t n = std::min(size - got, batch.size() - at);
            std::memcpy(to + got, batch.data() + at, n);
            at += n;
            got += n;
        }
        return Status::Ok();
    };
    if (Status parsed = Parse(plainHeader, plainSize - kHeaderSize, body, fileName); !parsed) {
        FreeRoots();
        PluginList.clear();
        Stats = {};
        return parsed;
    }
    Kind = TCatalogKind::PasswordEncrypted;
    Encrypted = false;
    m_secrets.Key = std::move(secrets.Key);
    return Status::Ok();
}

} // namespace dexorin
