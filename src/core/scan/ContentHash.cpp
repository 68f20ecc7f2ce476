/*
 * Computes content hashes of files and of memory in the stored "kind:hex" form. THasher hides
 * either a libgcrypt SHA-256 handle or an XXH3 128-bit state behind one Update/Value pair.
 * HashBytes feeds it a single buffer, while HashFile feeds it a file in kBlockSize reads. HashFile
 * first checks that the opened descriptor is a regular file of the expected size, then reads to
 * end of file while polling the caller's THashControl, and reports Done only if size and
 * modification time still match the first fstat. The name helpers parse and split the stored form
 * at its first ':'.
 */
#include "core/scan/ContentHash.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gcrypt.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <xxhash.h>
#if defined(__x86_64__) || defined(__i386__)
#include <xxh_x86dispatch.h>
#define DEXORIN_XXH3_UPDATE XXH3_128bits_update_dispatch
#else
#define DEXORIN_XXH3_UPDATE XXH3_128bits_update
#endif

namespace dexorin {

namespace {

// Large enough that the system calls cost nothing beside the hashing, small enough to stay in
// the second-level cache while it is hashed.
constexpr std::size_t kBlockSize = std::size_t{1} << 20;
// The pages behind the reader are released in steps of this many bytes.
constexpr off_t kDropStep = off_t{8} << 20;

// libgcrypt must be initialised before the first handle is opened; call_once runs this setup
// exactly once even when several threads start hashing at the same moment.
void InitGcrypt()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gcry_check_version(nullptr);
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    });
}

// Two lower-case digits per byte, high nibble first: byte 0xA5 gives "a5", and the 32 bytes of a
// SHA-256 give 64 characters.
std::string Hex(const unsigned char* bytes, std::size_t count)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(count * 2, '0');
    for (std::size_t i = 0; i < count; ++i) {
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    return out;
}

// One running hash of either kind.
class THasher {
public:
    // Afterwards exactly one of m_sha and m_xxh is set. Update and Value tell the kinds apart by
    // m_sha alone, so every kind other than Sha256 takes the XXH3 branch.
    explicit THasher(THashKind kind) : m_kind(kind)
    {
        if (kind == THashKind::Sha256) {
            InitGcrypt();
            if (gcry_md_open(&m_sha, GCRY_MD_SHA256, 0) != 0)
                throw std::runtime_error("SHA-256 is not available");
        } else {
            m_xxh = XXH3_createState();
            if (!m_xxh) throw std::bad_alloc();
            XXH3_128bits_reset(m_xxh);
        }
    }
    ~THasher()
    {
        if (m_sha) gcry_md_close(m_sha);
        if (m_xxh) XXH3_freeState(m_xxh);
    }
    // The object owns raw library handles, and a copy would free them twice.
    THasher(const THasher&) = delete;
    THasher& operator=(const THasher&) = delete;

    void Update(const void* data, std::size_t size)
    {
        if (m_sha)
            gcry_md_write(m_sha, data, size);
        else
            // On x86 the library's dispatching entry point picks the widest vector unit the
            // processor has (AVX2, AVX-512) at run time; the plain one stays at the baseline SSE2.
            DEXORIN_XXH3_UPDATE(m_xxh, data, size);
    }
    // The XXH3 digest is converted to canonical big-endian byte order before hexing, which is the
    // order xxhsum prints.
    [[nodiscard]] std::string Value() const
    {
        std::string out(HashKindName(m_kind));
        out += ':';
        // 32 is the length of a SHA-256 digest in bytes.
        if (m_sha) return out + Hex(gcry_md_read(m_sha, GCRY_MD_SHA256), 32);
        XXH128_canonical_t canonical;
        XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(m_xxh));
        return out + Hex(canonical.digest, sizeof canonical.digest);
    }

private:
    THashKind m_kind;
    gcry_md_hd_t m_sha = nullptr;
    XXH3_state_t* m_xxh = nullptr;
};

// Closes the descriptor on every return path of HashFile, including the early failures.
struct TFd {
    int Fd = -1;
    ~TFd()
    {
        if (Fd >= 0) ::close(Fd);
    }
};

// Only size and nanosecond modification time are compared; a change that keeps both goes
// unnoticed.
bool SameState(const struct stat& a, const struct stat& b)
{
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

THashResult Failed(THashOutcome outcome, std::string error = {})
{
    THashResult r;
    r.Outcome = outcome;
    r.Error = std::move(error);
    return r;
}

} // namespace

std::string_view HashKindName(THashKind kind)
{
    switch (kind) {
    case THashKind::Xxh128:
        return "xxh128";
    case THashKind::Sha256:
        return "sha256";
    case THashKind::None:
        break;
    }
    return {};
}

// Lower-cases ASCII letters only, so "SHA256" gives Sha256 and "XXH3" gives Xxh128, while an empty
// text gives nullopt.
std::optional<THashKind> ParseHashKind(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (lower == "xxh3" || lower == "xxh128") return THashKind::Xxh128;
    if (lower == "sha256") return THashKind::Sha256;
    return std::nullopt;
}

// Only the text before the first ':' decides, compared case-sensitively: "SHA256:ab" gives None.
// The digest itself is not checked.
THashKind KindOfHashValue(std::string_view value)
{
    const std::size_t colon = value.find(':');
    if (colon == std::string_view::npos) return THashKind::None;
    const std::string_view name = value.substr(0, colon);
    if (name == HashKindName(THashKind::Xxh128)) return THashKind::Xxh128;
    if (name == HashKindName(THashKind::Sha256)) return THashKind::Sha256;
    return THashKind::None;
}

// The kind test guarantees a ':', so find cannot give npos here; "sha256:" gives an empty digest.
std::string_view DigestOfHashValue(std::string_view value)
{
    if (KindOfHashValue(value) == THashKind::None) return {};
    return value.substr(value.find(':') + 1);
}

std::string HashBytes(std::string_view bytes, THashKind kind)
{
    THasher hasher(kind);
    hasher.Update(bytes.data(), bytes.size());
    return hasher.Value();
}

THashResult HashFile(const std::string& path, THashKind kind, std::int64_t expectedSize,
                     const THashControl& control)
{
    if (kind == THashKind::None) return Failed(THashOutcome::NotRegular);
    // Non-blocking, so that a FIFO met on the way does not hold the reader; O_NOATIME where the
    // file is ours, so hashing does not change what the next scan reads.
    constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    // O_NOATIME is refused with EPERM on files the caller does not own, so the open is then
    // retried without it. O_NOFOLLOW makes a final symbolic link fail with ELOOP, which is
    // reported as NotRegular.
    TFd fd{::open(path.c_str(), kFlags | O_NOATIME)};
    if (fd.Fd < 0 && errno == EPERM) fd.Fd = ::open(path.c_str(), kFlags);
    if (fd.Fd < 0) {
        if (errno == ELOOP) return Failed(THashOutcome::NotRegular);
        return Failed(THashOutcome::Unreadable, std::strerror(errno));
    }
    struct stat before {};
    // The checks use fstat on the opened descriptor rather than the path, so they describe the
    // very file that will be read. A size mismatch is reported as Changed before anything is read.
    if (::fstat(fd.Fd, &before) != 0) return Failed(THashOutcome::Unreadable, std::strerror(errno));
    if (!S_ISREG(before.st_mode)) return Failed(THashOutcome::NotRegular);
    if (expectedSize >= 0 && before.st_size != expectedSize) return Failed(THashOutcome::Changed);
    ::fcntl(fd.Fd, F_SETFL, O_RDONLY);
    ::posix_fadvise(fd.Fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    THasher hasher(kind);
    // Allocated once per thread and reused for every file that thread hashes.
    thread_local std::unique_ptr<unsigned char[]> buffer(new unsigned char[kBlockSize]);
    off_t total = 0;
    off_t dropped = 0;
    bool first = true;
    for (;;) {
        // The stop request is polled before every read, the first one included.
        if (control.CheckPoint && control.CheckPoint()) return Failed(THashOutcome::Stopped);
        const ssize_t n = ::read(fd.Fd, buffer.get(), kBlockSize);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Failed(THashOutcome::Unreadable, std::strerror(errno));
        }
        // Reading goes to end of file rather than to st_size; any difference is caught at the
        // final comparison.
        if (n == 0) break;
        hasher.Update(buffer.get(), static_cast<std::size_t>(n));
        total += n;
        if (control.BytesRead) control.BytesRead->fetch_add(n, std::memory_order_relaxed);
        // With 1 MiB blocks and an 8 MiB step, the eighth block brings total minus dropped to 8
        // MiB, so the pages of [0, 8 MiB) are released.
        if (total - dropped >= kDropStep) {
            ::posix_fadvise(fd.Fd, dropped, total - dropped, POSIX_FADV_DONTNEED);
            dropped = total;
        }
        // Runs once, after the first non-empty block; an empty file never triggers it.
        if (first && control.AfterFirstBlock) control.AfterFirstBlock(path);
        first = false;
    }
    // Releases the tail that stayed below one full drop step.
    if (total > dropped) ::posix_fadvise(fd.Fd, dropped, total - dropped, POSIX_FADV_DONTNEED);
    struct stat after {};
    if (::fstat(fd.Fd, &after) != 0) return Failed(THashOutcome::Unreadable, std::strerror(errno));
    // A file truncated or extended during the read fails here even when its modification time kept
    // its value.
    if (!SameState(before, after) || total != before.st_size) return Failed(THashOutcome::Changed);
    THashResult r;
    r.Outcome = THashOutcome::Done;
    r.Value = hasher.Value();
    return r;
}

} // namespace dexorin
