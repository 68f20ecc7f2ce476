// Reading and writing catalog files: the header, the plug-in list and the object records.
#include "core/catalog/Catalog.h"
#include "core/catalog/EncryptedCatalogFile.h"
#include "core/catalog/crypto/CatalogCipher.h"
#include "core/util/AtomicFile.h"
#include "core/util/Dates.h"
#include "core/util/FileIo.h"
#include "core/util/Format.h"
#include "core/util/Text.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace dexorin {

namespace {

constexpr std::size_t kShortStringSize = 256;
constexpr std::size_t kLengthsSize = 40;
constexpr char kEscapeMarker = '\x01';

// --- little-endian helpers ---

template <typename T>
T ReadLE(const char* p)
{
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        v |= std::uint64_t(static_cast<std::uint8_t>(p[i])) << (8 * i);
    if constexpr (std::is_same_v<T, double>) {
        double d;
        std::memcpy(&d, &v, sizeof d);
        return d;
    } else {
        return static_cast<T>(v);
    }
}

template <typename T>
void AppendLE(std::string& out, T value)
{
    std::uint64_t v = 0;
    if constexpr (std::is_same_v<T, double>)
        std::memcpy(&v, &value, sizeof value);
    else
        v = static_cast<std::uint64_t>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void AppendShortString(std::string& out, std::string_view text)
{
    if (text.size() > 255) text = text.substr(0, 255);
    out += static_cast<char>(text.size());
    out.append(text);
    out.append(255 - text.size(), '\0');
}

std::string_view ShortString(const char* p)
{
    return {p + 1, static_cast<std::size_t>(static_cast<std::uint8_t>(p[0]))};
}

// The body as it is read: bytes come from the file (or memory) a run at a time and are
// deciphered as they arrive, so parsing starts with the first run and a file that is no catalog
// fails at its first record that does not parse, without being read whole. Every request is
// checked against the body's size before anything is read for it.
class TBodyStream {
public:
    // Reads up to size bytes to the given place; gives the count read (less only at the end).
    using TSource = std::function<Status(char* to, std::size_t size, std::size_t& got)>;

    TBodyStream(std::uint64_t size, TSource source, TBodyCipher* cipher)
        : m_size(size), m_source(std::move(source)), m_cipher(cipher)
    {}
    [[nodiscard]] std::uint64_t Size() const { return m_size; }
    [[nodiscard]] std::uint64_t Position() const { return m_pos; }
    [[nodiscard]] std::uint64_t Remaining() const { return m_size - m_pos; }
    [[nodiscard]] bool AtEnd() const { return m_pos >= m_size; }
    // Why the last Take or Peek failed when it was not the end of the body.
    [[nodiscard]] const Status& Failure() const { return m_failure; }

    // The next n bytes, valid until the next call; false when the body ends before them.
    bool Peek(std::uint64_t n, std::string_view& out)
    {
        if (n > Remaining() || !Fill(static_cast<std::size_t>(n))) return false;
        out = std::string_view(m_buffer.get() + m_at, static_cast<std::size_t>(n));
        return true;
    }
    bool Take(std::uint64_t n, std::string_view& out)
    {
        if (!Peek(n, out)) return false;
        m_at += out.size();
        m_pos += out.size();
        return true;
    }

private:
    static constexpr std::size_t kRun = std::size_t{1} << 20; // a multiple of the cipher block

    bool Fill(std::size_t n)
    {
        if (m_end - m_at >= n) return true;
        if (m_at > 0) {
            std::memmove(m_buffer.get(), m_buffer.get() + m_at, m_end - m_at);
            m_end -= m_at;
            m_at = 0;
        }
        while (m_end < n) {
            // Runs stay whole cipher blocks until the last one, which takes the rest.
            const std::size_t missing = (n - m_end + 7) / 8 * 8;
            const std::uint64_t unread = m_size - m_read;
            const auto want =
                static_cast<std::size_t>(std::min<std::uint64_t>(std::max(kRun, missing), unread));
            Reserve(m_end + want);
            const std::size_t old = m_end;
            std::size_t got = 0;
            m_failure = m_source(m_buffer.get() + old, want, got);
            m_end += got;
            m_read += got;
            if (!m_failure) return false;
            if (got < want) m_size = m_read; // the file shrank: its body ends here
            if (m_cipher)
                m_cipher->Process(reinterpret_cast<std::uint8_t*>(m_buffer.get() + old), got,
                                  m_read == m_size);
            if (got < want) return m_end >= n;
        }
        return true;
    }

    // Room for size bytes, keeping those held; the bytes beyond them are left as they are, never
    // filled, since every one is read into before it is looked at.
    void Reserve(std::size_t size)
    {
        if (size <= m_capacity) return;
        auto grown = std::make_unique_for_overwrite<char[]>(size);
        if (m_end > 0) std::memcpy(grown.get(), m_buffer.get(), m_end);
        m_buffer = std::move(grown);
        m_capacity = size;
    }

    std::uint64_t m_size;
    TSource m_source;
    TBodyCipher* m_cipher;
    std::unique_ptr<char[]> m_buffer; // deciphered bytes not yet taken lie from m_at to m_end
    std::size_t m_capacity = 0;
    std::size_t m_end = 0;
    std::size_t m_at = 0;
    std::uint64_t m_pos = 0;  // body bytes taken
    std::uint64_t m_read = 0; // body bytes read from the source
    Status m_failure = Status::Ok();
};

// Builds the tree from records in pre-order. A container's children are gathered while it is open
// and handed over in one list of exactly their number when it closes, so no list is grown a child
// at a time (holding up to twice its size) nor shrunk afterwards. Containers still open when the
// builder ends, after damage as after the last record, are closed then: every object read hangs
// in the tree, where freeing the roots reaches it.
class TTreeBuilder {
public:
    TTreeBuilder() = default;
    TTreeBuilder(const TTreeBuilder&) = delete;
    TTreeBuilder& operator=(const TTreeBuilder&) = delete;
    ~TTreeBuilder() { CloseTo(0); }

    // The containers on the way from the root to the last record: a record of level L goes into
    // the L-th of them, so it may go below any of them but never into a branch already left.
    [[nodiscard]] std::size_t Depth() const { return m_open.size(); }
    // Adds object below the container at depth level (1 .. Depth()), closing those deeper.
    void Add(PFileObject object, std::size_t level)
    {
        CloseTo(level);
        object->Parent = m_open.back().Container;
        m_gathered.push_back(object);
    }
    // Opens container as the deepest one: the next records may go into it.
    void Open(PFileObject container) { m_open.push_back({container, m_gathered.size()}); }
    void CloseTo(std::size_t depth)
    {
        while (m_open.size() > depth) {
            const TOpen open = m_open.back();
            m_open.pop_back();
            const auto first = m_gathered.begin() + static_cast<std::ptrdiff_t>(open.FirstChild);
            open.Container->Children->assign(first, m_gathered.end());
            m_gathered.erase(first, m_gathered.end());
        }
    }

private:
    struct TOpen {
        PFileObject Container;
        std::size_t FirstChild; // where its children start in m_gathered
    };
    std::vector<TOpen> m_open;
    std::vector<PFileObject> m_gathered; // the children of the open containers, the deepest last
};

TPluginEntry ParsePluginEntry(std::string_view e)
{
    TPluginEntry entry;
    entry.Name = ShortString(e.data());
    entry.Key = ShortString(e.data() + 256);
    entry.FieldType = static_cast<std::uint8_t>(e[512]);
    entry.Id = ReadLE<std::int32_t>(e.data() + 513);
    return entry;
}

void AppendPluginEntry(std::string& out, const TPluginEntry& e)
{
    AppendShortString(out, e.Name);
    AppendShortString(out, e.Key);
    out += static_cast<char>(e.FieldType);
    AppendLE<std::int32_t>(out, e.Id);
}

// Info text: lines split at CR LF, CR or LF; a final break adds no empty line.
void ParseInfoText(std::string_view text, TFileObject& object)
{
    TInfoList& list = object.EditInfo();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            list.Append(line, {}); // kept verbatim, written back without '='
        else
            list.Append(line.substr(0, eq), UnescapeInfoValue(line.substr(eq + 1)));
        start = end;
        if (start < text.size() && text[start] == '\r') ++start;
        if (start < text.size() && text[start] == '\n') ++start;
    }
}

std::string InfoText(const TFileObject& object)
{
    std::string text;
    for (const TInfoValue& v : object.Info()) {
        text += v.Key;
        if (!v.Value.empty()) {
            text += '=';
            text += EscapeInfoValue(v.Value);
        }
        text += "\r\n";
    }
    return text;
}

// A stored date as the program can use it: dates that are not finite or lie outside the years
// 100 to 9999 (which no file system gives and every conversion of a date assumes) become 0,
// the empty date, instead of reaching arithmetic that would overflow.
double SaneDate(double date)
{
    constexpr double kFirstDay = -657434.0;    // 1 January 100
    constexpr double kPastLastDay = 2958466.0; // 1 January 10000
    return std::isfinite(date) && date >= kFirstDay && date < kPastLastDay ? date : 0.0;
}

// Reads up to size bytes from fd; got is less only at the end of the file.
Status ReadFully(int fd, char* to, std::size_t size, std::size_t& got)
{
    const TTransfer read = ReadFull(fd, to, size);
    got = read.Bytes;
    if (read.Error != 0)
        return Status::Fail(std::string("cannot read the catalog: ") + std::strerror(read.Error));
    return Status::Ok();
}

// The kinds this program knows; a record of any other kind is damage, not an object.
bool KnownKind(std::uint8_t kind)
{
    return kind >= okCatalog && kind <= okFile;
}

// The field type codes of content plug-ins; 255 marks a plug-in entry itself.
bool KnownFieldType(std::uint8_t type)
{
    constexpr std::uint8_t kLastFieldType = 11; // a Unicode text field
    return type <= kLastFieldType || type == kPluginRecordType;
}

} // namespace

std::string EscapeInfoValue(std::string_view value)
{
    const bool needs = value.find_first_of("\r\n") != std::string_view::npos ||
                       (!value.empty() && value.front() == kEscapeMarker);
    if (!needs) return std::string(value);
    return kEscapeMarker + EscapeLine(value);
}

std::string UnescapeInfoValue(std::string_view stored)
{
    if (stored.empty() || stored.front() != kEscapeMarker) return std::string(stored);
    std::string out;
    for (std::size_t i = 1; i < stored.size(); ++i) {
        if (stored[i] == '\\' && i + 1 < stored.size()) {
            const char n = stored[++i];
            out += n == 'r' ? '\r' : n == 'n' ? '\n' : n;
        } else {
            out += stored[i];
        }
    }
    return out;
}

Status TCatalog::LoadFromFile(const std::string& fileName)
{
    TFileSecrets secrets = std::move(m_secrets); // what this load does not keep is wiped on return
    FreeRoots();
    PluginList.clear();
    Bookmarks.clear();
    Stats = {};
    Raise(psFileOpenning);
    std::string reason;
    const int fd = OpenRegularFileForReading(fileName, reason);
    if (fd < 0) return Status::Fail(reason);
    struct stat st {};
    std::string header(kHeaderSize, '\0');
    std::size_t got = 0;
    Status read = ::fstat(fd, &st) == 0
                      ? ReadFully(fd, header.data(), header.size(), got)
                      : Status::Fail(std::string("cannot read the catalog: ") + std::strerror(errno));
    if (read && got < kHeaderSize) read = ShortHeader();
    if (read && IsPasswordEncryptedHeader(header)) {
        const Status loaded =
            LoadPasswordEncrypted(header, SealedSourceOfFile(fd), fileName, std::move(secrets));
        ::close(fd);
        return loaded;
    }
    if (read) {
        // The body is read as it is parsed, up to the size the file had when it was opened.
        const std::uint64_t bodySize =
            static_cast<std::uint64_t>(std::max<off_t>(st.st_size, static_cast<off_t>(kHeaderSize))) -
            kHeaderSize;
        read = Parse(
            header, bodySize,
            [fd](char* to, std::size_t size, std::size_t& n) { return ReadFully(fd, to, size, n); },
            fileName);
    }
    ::close(fd);
    return read;
}

Status TCatalog::LoadFromMemory(std::string_view file, const std::string& fileName)
{
    TFileSecrets secrets = std::move(m_secrets); // what this load does not keep is wiped on return
    FreeRoots();
    PluginList.clear();
    Bookmarks.clear();
    Stats = {};
    if (file.size() < kHeaderSize) return ShortHeader();
    if (IsPasswordEncryptedHeader(file))
        return LoadPasswordEncrypted(file.substr(0, kHeaderSize),
                                     SealedSourceOfBytes(file.substr(kHeaderSize)), fileName,
                                     std::move(secrets));
    std::string_view body = file.substr(kHeaderSize);
    return Parse(file.substr(0, kHeaderSize), body.size(), BodyInMemory(body), fileName);
}

TCatalog::TBodySource TCatalog::BodyInMemory(std::string_view& rest)
{
    return [&rest](char* to, std::size_t size, std::size_t& got) {
        got = std::min(size, rest.size());
        std::memcpy(to, rest.data(), got);
        rest.remove_prefix(got);
        return Status::Ok();
    };
}

Status TCatalog::ShortHeader()
{
    return Status::Fail("not a catalog file: shorter than its " + std::to_string(kHeaderSize) +
                        "-byte header");
}

Status TCatalog::Parse(std::string_view header, std::uint64_t bodySize, const TBodySource& source,
                       const std::string& fileName)
{
    const char* h = header.data();
    Author = ShortString(h + 5);
    Created = SaneDate(ReadLE<double>(h + 261));
    Protected = h[269] == 1;
    Password = Protected ? DecipherPassword(Passphrase, ShortString(h + 270)) : std::string();

    // Only the plain signature makes a plain body; every other one is read as enciphered, and a
    // file that is no catalog fails at the first bytes that do not parse.
    const bool plain = std::memcmp(h, "\x04zkc!", 5) == 0;
    Encrypted = !plain;
    Kind = plain ? TCatalogKind::Plain : TCatalogKind::Scrambled;
    std::unique_ptr<TBodyCipher> cipher;
    if (plain) {
        Raise(psExpandToMem);
    } else {
        Raise(psDecryptFile);
        cipher = std::make_unique<TBodyCipher>(Passphrase, TBodyCipher::Decipher);
        if (!cipher->Valid()) return Status::Fail(cipher->Error());
    }
    TBodyStream in(bodySize, source, cipher.get());
    // A failure at a position of the file: a read error as it is, damage with its byte offset.
    auto damaged = [&in](const std::string& what, std::uint64_t at) {
        if (!in.Failure()) return in.Failure();
        return Status::Fail("damaged catalog: " + what + " at byte " + std::to_string(kHeaderSize + at));
    };

    Raise(psLoadPluginsListBegin);
    for (;;) {
        const std::uint64_t at = in.Position();
        std::string_view marker;
        if (!in.Peek(6, marker)) return damaged("the plug-in list has no end", at);
        if (marker == kPluginListEnd) {
            in.Take(6, marker);
            break;
        }
        std::string_view entry;
        if (!in.Take(kPluginEntrySize, entry)) return damaged("a plug-in entry is cut short", at);
        TPluginEntry e = ParsePluginEntry(entry);
        if (!KnownFieldType(e.FieldType))
            return damaged(
                "the plug-in entry has an unknown field type (" + std::to_string(e.FieldType) + ")", at);
        if (e.FieldType == kPluginRecordType) {
            PluginList.push_back(std::move(e));
        } else {
            if (PluginList.empty()) return damaged("a plug-in field comes before its plug-in", at);
            PluginList.back().Fields.push_back(std::move(e));
        }
    }
    Raise(psLoadPluginsListEnd);
    Raise(psBeginLoading);

    TTreeBuilder tree;
    int lastPercent = -1;
    while (!in.AtEnd()) {
        if (OnProgressPercent) {
            const int percent = static_cast<int>(
                std::lround(100.0 * static_cast<double>(in.Position()) / static_cast<double>(in.Size())));
            if (percent != lastPercent) OnProgressPercent(lastPercent = percent);
        }
        const std::uint64_t at = in.Position();
        std::string_view lengthsBytes;
        if (!in.Take(kLengthsSize, lengthsBytes)) return damaged("the object record is cut short", at);
        std::int32_t lengths[10];
        for (int i = 0; i < 10; ++i)
            lengths[i] = ReadLE<std::int32_t>(lengthsBytes.data() + 4 * i);
        std::uint64_t rest = kObjectFixedBlockSize;
        for (int i = 0; i < 9; ++i) {
            if (lengths[i] < 0) return damaged("the object record has a negative text length", at);
            rest += static_cast<std::uint64_t>(lengths[i]);
        }
        std::string_view record;
        if (!in.Take(rest, record)) return damaged("the object record runs past the end", at);
        // Seven texts, the fixed block, the comment and the information text.
        std::string_view texts[9];
        std::string_view fixed;
        std::size_t offset = 0;
        for (int i = 0; i < 9; ++i) {
            if (i == 7) {
                fixed = record.substr(offset, kObjectFixedBlockSize);
                offset += kObjectFixedBlockSize;
            }
            texts[i] = record.substr(offset, static_cast<std::size_t>(lengths[i]));
            offset += texts[i].size();
        }

        const std::int32_t level = lengths[9];
        const bool first = Objects.empty();
        if (first ? level != 0 : level < 1 || static_cast<std::size_t>(level) > tree.Depth())
            return damaged("the object record's level (" + std::to_string(level) + ") does not fit the tree",
                           at);
        const std::uint8_t kindByte = static_cast<std::uint8_t>(fixed[18]);
        if (!KnownKind(kindByte))
            return damaged("the object record has an unknown kind (" + std::to_string(kindByte) + ")", at);

        const auto kind = static_cast<TObjectKind>(kindByte);
        PFileObject o =
            NewObject(texts[0], kind, kind != okFile, SaneDate(ReadLE<double>(fixed.data() + 10)));
        o->Size = ReadLE<std::int64_t>(fixed.data());
        o->Attributes = ReadLE<std::uint16_t>(fixed.data() + 8);
        o->InArchive = fixed[40] != 0;
        if (first)
            Objects.push_back(o);
        else
            tree.Add(o, static_cast<std::size_t>(level));
        if (o->Children) tree.Open(o);

        // The rare fields: most records have none, and an object that has one gets its extra
        // block, kept as small as what it holds (the object is complete once it is read).
        if (const auto driveType = static_cast<std::uint8_t>(fixed[19]); driveType != 0)
            o->SetDriveType(driveType);
        if (const auto diskSize = ReadLE<std::int64_t>(fixed.data() + 24); diskSize != 0)
            o->SetDiskSize(diskSize);
        if (const auto diskFree = ReadLE<std::int64_t>(fixed.data() + 32); diskFree != 0)
            o->SetDiskFree(diskFree);
        auto set = [o](void (TFileObject::*setter)(std::string_view), std::string_view text) {
            if (!text.empty()) (o->*setter)(text);
        };
        set(&TFileObject::SetPath, texts[1]);
        set(&TFileObject::SetDisplayName, texts[2]);
        set(&TFileObject::SetVolumeLabel, texts[3]);
        set(&TFileObject::SetSerialNumber, texts[4]);
        set(&TFileObject::SetFileSystem, texts[5]);
        set(&TFileObject::SetBookmark, texts[6]);
        set(&TFileObject::SetComment, texts[7]);
        if (!texts[8].empty()) ParseInfoText(texts[8], *o);
        if (o->Extra) {
            o->Extra->Texts.shrink_to_fit();
            o->Extra->Info.ShrinkToFit();
        }
        CountObject(Stats, *o, +1);
    }
    tree.CloseTo(0);
    Raise(psEndLoading);
    FileName = fileName;
    return Status::Ok();
}

namespace {

// Streams the body either straight to the file or through the cipher, or into the sealed file.
class TBodyWriter {
public:
    TBodyWriter(TAtomicFile& file, TBodyCipher* cipher, TSealedCatalogWriter* sealed)
        : m_file(file), m_cipher(cipher), m_sealed(sealed)
    {}
    void Write(std::string_view bytes)
    {
        // Only the cipher needs whole blocks gathered; the sealed file gathers its own chunks.
        if (!m_cipher) {
            if (m_sealed)
                m_sealed->Write(bytes);
            else
                m_file.Write(bytes);
            return;
        }
        m_pending.append(bytes);
        if (m_pending.size() >= kRun) Drain(false);
    }
    void Finish() { Drain(true); }

private:
    static constexpr std::size_t kRun = 8192 * 32;
    void Drain(bool final)
    {
        std::size_t n = final ? m_pending.size() : m_pending.size() / 8 * 8;
        if (m_cipher) m_cipher->Process(reinterpret_cast<std::uint8_t*>(m_pending.data()), n, final);
        if (m_sealed)
            m_sealed->Write(std::string_view(m_pending).substr(0, n));
        else
            m_file.Write(m_pending.data(), n);
        m_pending.erase(0, n);
    }
    TAtomicFile& m_file;
    TBodyCipher* m_cipher;
    TSealedCatalogWriter* m_sealed;
    std::string m_pending;
};

void AppendRecord(std::string& out, const TFileObject& o, std::int32_t level)
{
    const std::string info = InfoText(o);
    const std::string_view texts[8] = {o.Name(),         o.Path(),       o.DisplayName(), o.VolumeLabel(),
                                       o.SerialNumber(), o.FileSystem(), o.Bookmark(),    o.Comment()};
    for (const std::string_view t : texts)
        AppendLE<std::int32_t>(out, static_cast<std::int32_t>(t.size()));
    AppendLE<std::int32_t>(out, static_cast<std::int32_t>(info.size()));
    AppendLE<std::int32_t>(out, level);
    for (int i = 0; i < 7; ++i)
        out.append(texts[i]);
    AppendLE<std::int64_t>(out, o.Size);
    AppendLE<std::uint16_t>(out, o.Attributes);
    AppendLE<double>(out, o.Date);
    out += static_cast<char>(o.Kind);
    out += static_cast<char>(o.DriveType());
    AppendLE<std::int32_t>(out, -1); // icon index: run-time only
    AppendLE<std::int64_t>(out, o.DiskSize());
    AppendLE<std::int64_t>(out, o.DiskFree());
    out += static_cast<char>(o.InArchive ? 1 : 0);
    out.append(texts[7]);
    out.append(info);
}

} // namespace

TCatalogKind CatalogKindForFileName(std::string_view fileName)
{
    const std::size_t dot = fileName.rfind('.');
    const std::string_view extension =
        dot == std::string_view::npos ? std::string_view() : fileName.substr(dot);
    if (extension == ".zke") return TCatalogKind::Scrambled;
    if (extension == ".zkp") return TCatalogKind::PasswordEncrypted;
    return TCatalogKind::Plain;
}

Status TCatalog::SaveToFile(const std::string& fileName, const TFileObject& root, std::size_t nodeCount)
{
    const TCatalogKind kind = CatalogKindForFileName(fileName);
    const bool encrypted = kind == TCatalogKind::Scrambled;
    // A ".zkp" file's key is made (which takes a while) or found before anything is written.
    TPasswordKey freshKey;
    const TPasswordKey* key = nullptr;
    if (kind == TCatalogKind::PasswordEncrypted) {
        Raise(psEncryptFile);
        if (Status s = KeyForSaving(freshKey, key); !s) return s;
    }
    Encrypted = encrypted;
    Kind = kind;

    TAtomicFile file;
    if (Status s = file.Open(fileName); !s) return s;
    std::unique_ptr<TSealedCatalogWriter> sealed;
    if (key)
        sealed = std::make_unique<TSealedCatalogWriter>(
            [&file](std::string_view bytes) { file.Write(bytes); }, *key);

    std::string header;
    header.reserve(kHeaderSize);
    header += '\x04';
    header += encrypted ? kEncryptedSignature : kPlainSignature;
    AppendShortString(header, Author.empty() ? CurrentUserName() : Author);
    AppendLE<double>(header, Created != 0 ? Created : NowAsDate());
    header += static_cast<char>(Protected ? 1 : 0);
    if (Protected)
        AppendShortString(header, EncipherPassword(Passphrase, Password));
    else
        header.append(kShortStringSize, '\0');
    header.append(kHeaderSize - header.size(), '\0');
    if (sealed)
        sealed->Write(header);
    else
        file.Write(header);

    std::unique_ptr<TBodyCipher> cipher;
    if (encrypted) {
        cipher = std::make_unique<TBodyCipher>(Passphrase, TBodyCipher::Encipher);
        if (!cipher->Valid()) return Status::Fail(cipher->Error());
    }
    TBodyWriter body(file, cipher.get(), sealed.get());

    Raise(psSavePluginsListBegin);
    std::string chunk;
    for (const TPluginEntry& plugin : PluginList) {
        AppendPluginEntry(chunk, plugin);
        for (const TPluginEntry& field : plugin.Fields)
            AppendPluginEntry(chunk, field);
    }
    chunk += kPluginListEnd;
    body.Write(chunk);
    Raise(psSavePluginsListEnd);

    Raise(psBeginSaving);
    std::size_t containers = 0;
    int lastPercent = -1;
    // Pre-order walk with an explicit stack, so deep trees cannot overflow the call stack.
    std::vector<std::pair<const TFileObject*, std::int32_t>> pending{{&root, 0}};
    chunk.clear();
    while (!pending.empty()) {
        const auto [o, level] = pending.back();
        pending.pop_back();
        AppendRecord(chunk, *o, level);
        if (chunk.size() >= (1u << 16)) {
            body.Write(chunk);
            chunk.clear();
        }
        if (o->Kind != okFile) {
            ++containers;
            if (OnProgressPercent && nodeCount > 0) {
                const int percent = static_cast<int>(
                    std::lround(100.0 * static_cast<double>(containers) / static_cast<double>(nodeCount)));
                if (percent != lastPercent) OnProgressPercent(lastPercent = percent);
            }
        }
        if (o->Children)
            for (auto it = o->Children->rbegin(); it != o->Children->rend(); ++it)
                pending.emplace_back(*it, level + 1);
    }
    body.Write(chunk);
    Raise(psEndSaving);
    if (encrypted) Raise(psEncryptFile);
    body.Finish();
    if (sealed) sealed->Finish();

    if (Status s = file.Commit(); !s) return s;
    if (!freshKey.empty()) m_secrets.Key = std::move(freshKey); // the new password holds from now on
    FileName = fileName;
    return Status::Ok();
}

} // namespace dexorin
