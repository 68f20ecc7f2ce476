// Reading and writing catalog files: the header, the plug-in list and the object records.
#include "core/catalog/Catalog.h"
#include "core/catalog/EncryptedCatalogFile.h"
#include "core/catalog/crypto/CatalogCipher.h"
#include "core/util/AtomicFile.h"
#include "core/util/Dates.h"
#include "core/util/FileIo.h"
#include "core/util/Format.h"
#include "core/util/Text.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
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

// A bounded cursor over the body: every read checks what remains.
class TBodyReader {
public:
    explicit TBodyReader(std::string_view body) : m_body(body) {}
    [[nodiscard]] std::size_t Position() const { return m_pos; }
    [[nodiscard]] std::size_t Remaining() const { return m_body.size() - m_pos; }
    [[nodiscard]] bool AtEnd() const { return m_pos >= m_body.size(); }
    bool Take(std::size_t n, std::string_view& out)
    {
        if (n > Remaining()) return false;
        out = m_body.substr(m_pos, n);
        m_pos += n;
        return true;
    }
    void Back(std::size_t n) { m_pos -= n; }

private:
    std::string_view m_body;
    std::size_t m_pos = 0;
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

// Reads up to out.size() bytes from fd; out keeps what was read.
Status ReadFully(int fd, std::string& out)
{
    const TTransfer read = ReadFull(fd, out.data(), out.size());
    if (read.Error != 0)
        return Status::Fail(std::string("cannot read the catalog: ") + std::strerror(read.Error));
    out.resize(read.Bytes);
    return Status::Ok();
}

// Only the signatures this program writes make a catalog.
Status CheckHeader(std::string_view header)
{
    if (header[0] == '\x04' &&
        (header.substr(1, 4) == kPlainSignature || header.substr(1, 4) == kEncryptedSignature ||
         header.substr(1, 4) == kPasswordSignature))
        return Status::Ok();
    return Status::Fail("not a catalog file: its header has no catalog signature");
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
    // The header is read and checked first: a file that is no catalog is refused before its
    // body is read into memory or deciphered.
    std::string header(kHeaderSize, '\0');
    std::string body;
    Status read = ReadFully(fd, header);
    if (read && header.size() < kHeaderSize) read = ShortHeader();
    if (read) read = CheckHeader(header);
    if (read && IsPasswordEncryptedHeader(header)) {
        const Status loaded =
            LoadPasswordEncrypted(header, SealedSourceOfFile(fd), fileName, std::move(secrets));
        ::close(fd);
        return loaded;
    }
    if (read) {
        struct stat st {};
        ::fstat(fd, &st);
        body.resize(st.st_size > static_cast<off_t>(kHeaderSize)
                        ? static_cast<std::size_t>(st.st_size) - kHeaderSize
                        : 0);
        read = ReadFully(fd, body); // the body stays in the one buffer it was read into
    }
    ::close(fd);
    if (!read) return read;
    return Parse(header, body, fileName);
}

Status TCatalog::LoadFromMemory(std::string_view file, const std::string& fileName)
{
    TFileSecrets secrets = std::move(m_secrets); // what this load does not keep is wiped on return
    FreeRoots();
    PluginList.clear();
    Bookmarks.clear();
    Stats = {};
    if (file.size() < kHeaderSize) return ShortHeader();
    if (Status s = CheckHeader(file.substr(0, kHeaderSize)); !s) return s;
    if (IsPasswordEncryptedHeader(file))
        return LoadPasswordEncrypted(file.substr(0, kHeaderSize),
                                     SealedSourceOfBytes(file.substr(kHeaderSize)), fileName,
                                     std::move(secrets));
    std::string body(file.substr(kHeaderSize));
    return Parse(file.substr(0, kHeaderSize), body, fileName);
}

Status TCatalog::ShortHeader()
{
    return Status::Fail("not a catalog file: shorter than its " + std::to_string(kHeaderSize) +
                        "-byte header");
}

Status TCatalog::Parse(std::string_view header, std::string& body, const std::string& fileName)
{
    const char* h = header.data();
    Author = ShortString(h + 5);
    Created = SaneDate(ReadLE<double>(h + 261));
    Protected = h[269] == 1;
    Password = Protected ? DecipherPassword(Passphrase, ShortString(h + 270)) : std::string();

    // The body is deciphered in place.
    const bool plain = std::memcmp(h, "\x04zkc!", 5) == 0;
    Encrypted = !plain;
    Kind = plain ? TCatalogKind::Plain : TCatalogKind::Scrambled;
    if (plain) {
        Raise(psExpandToMem);
    } else {
        Raise(psDecryptFile);
        TBodyCipher cipher(Passphrase, TBodyCipher::Decipher);
        if (!cipher.Valid()) return Status::Fail(cipher.Error());
        cipher.Process(reinterpret_cast<std::uint8_t*>(body.data()), body.size(), true);
    }

    TBodyReader in(body);
    Raise(psLoadPluginsListBegin);
    for (;;) {
        std::string_view marker;
        if (!in.Take(6, marker)) return Status::Fail("damaged catalog: the plug-in list has no end");
        if (marker == kPluginListEnd) break;
        in.Back(6);
        std::string_view entry;
        if (!in.Take(kPluginEntrySize, entry))
            return Status::Fail("damaged catalog: a plug-in entry is cut short");
        TPluginEntry e = ParsePluginEntry(entry);
        if (e.FieldType == kPluginRecordType) {
            PluginList.push_back(std::move(e));
        } else {
            if (PluginList.empty())
                return Status::Fail("damaged catalog: a plug-in field comes before its plug-in");
            PluginList.back().Fields.push_back(std::move(e));
        }
    }
    Raise(psLoadPluginsListEnd);
    Raise(psBeginLoading);

    // levels[L] is the container that records of Level L + 1 are appended to.
    std::vector<PFileObject> levels;
    int lastPercent = -1;
    while (!in.AtEnd()) {
        if (OnProgressPercent) {
            const int percent = static_cast<int>(
                std::lround(100.0 * static_cast<double>(in.Position()) / static_cast<double>(body.size())));
            if (percent != lastPercent) OnProgressPercent(lastPercent = percent);
        }
        std::string_view lengthsBytes;
        if (!in.Take(kLengthsSize, lengthsBytes))
            return Status::Fail("damaged catalog: an object record is cut short");
        std::int32_t lengths[10];
        for (int i = 0; i < 10; ++i)
            lengths[i] = ReadLE<std::int32_t>(lengthsBytes.data() + 4 * i);
        for (int i = 0; i < 9; ++i)
            if (lengths[i] < 0) return Status::Fail("damaged catalog: a negative text length");
        std::string_view texts[9];
        for (int i = 0; i < 7; ++i)
            if (!in.Take(static_cast<std::size_t>(lengths[i]), texts[i]))
                return Status::Fail("damaged catalog: a text runs past the end");
        std::string_view fixed;
        if (!in.Take(kObjectFixedBlockSize, fixed) ||
            !in.Take(static_cast<std::size_t>(lengths[7]), texts[7]) ||
            !in.Take(static_cast<std::size_t>(lengths[8]), texts[8]))
            return Status::Fail("damaged catalog: an object record runs past the end");

        const std::int32_t level = lengths[9];
        const bool first = Objects.empty();
        if (!first && (level < 1 || static_cast<std::size_t>(level) > levels.size()))
            return Status::Fail("damaged catalog: an object's level does not fit the tree");

        const auto kind = static_cast<TObjectKind>(static_cast<std::uint8_t>(fixed[18]));
        PFileObject o = NewObject(texts[0], kind, kind != okFile);
        o->Size = ReadLE<std::int64_t>(fixed.data());
        o->Attributes = ReadLE<std::uint16_t>(fixed.data() + 8);
        o->Date = SaneDate(ReadLE<double>(fixed.data() + 10));
        o->SetDriveType(static_cast<std::uint8_t>(fixed[19]));
        o->SetDiskSize(ReadLE<std::int64_t>(fixed.data() + 24));
        o->SetDiskFree(ReadLE<std::int64_t>(fixed.data() + 32));
        o->InArchive = fixed[40] != 0;
        o->SetPath(texts[1]);
        o->SetDisplayName(texts[2]);
        o->SetVolumeLabel(texts[3]);
        o->SetSerialNumber(texts[4]);
        o->SetFileSystem(texts[5]);
        o->SetBookmark(texts[6]);
        o->SetComment(texts[7]);
        if (!texts[8].empty()) ParseInfoText(texts[8], *o);
        CountObject(Stats, *o, +1);

        if (first) {
            Objects.push_back(o);
            levels.assign(1, o->Children ? o : nullptr);
            if (!o->Children) levels.clear();
            continue;
        }
        PFileObject parent = levels[static_cast<std::size_t>(level - 1)];
        AppendChild(parent, o);
        if (o->Children) {
            if (static_cast<std::size_t>(level) >= levels.size())
                levels.push_back(o);
            else
                levels[static_cast<std::size_t>(level)] = o;
        }
    }
    for (PFileObject root : Objects)
        CompactTree(*root);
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
