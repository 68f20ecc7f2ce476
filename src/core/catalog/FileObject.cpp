#include "core/catalog/FileObject.h"

#include "core/util/Dates.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <utility>

namespace dexorin {

namespace {
// Packed entries: a LEB128 length followed by that many bytes.
void PutLength(std::string& out, std::size_t n)
{
    while (n >= 0x80) {
        out += static_cast<char>((n & 0x7F) | 0x80);
        n >>= 7;
    }
    out += static_cast<char>(n);
}

std::size_t GetLength(const std::string& data, std::size_t& pos)
{
    std::size_t n = 0;
    for (int shift = 0; pos < data.size(); shift += 7) {
        const auto b = static_cast<unsigned char>(data[pos++]);
        n |= static_cast<std::size_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) break;
    }
    return n;
}

std::string_view GetBytes(const std::string& data, std::size_t& pos)
{
    const std::size_t n = GetLength(data, pos);
    const std::string_view bytes(data.data() + pos, n);
    pos += n;
    return bytes;
}
} // namespace

TInfoList::TInfoList(std::initializer_list<TInfoValue> values)
{
    for (const TInfoValue& v : values)
        Append(v.Key, v.Value);
}

TInfoValue TInfoList::const_iterator::operator*() const
{
    std::size_t pos = m_pos;
    TInfoValue v;
    v.Key = GetBytes(*m_data, pos);
    v.Value = GetBytes(*m_data, pos);
    return v;
}

TInfoList::const_iterator& TInfoList::const_iterator::operator++()
{
    GetBytes(*m_data, m_pos);
    GetBytes(*m_data, m_pos);
    return *this;
}

std::size_t TInfoList::size() const
{
    std::size_t n = 0;
    for (auto it = begin(); it != end(); ++it)
        ++n;
    return n;
}

TInfoValue TInfoList::operator[](std::size_t index) const
{
    auto it = begin();
    while (index-- > 0)
        ++it;
    return *it;
}

std::pair<std::size_t, std::size_t> TInfoList::Locate(std::string_view key) const
{
    std::size_t pos = 0;
    while (pos < m_data.size()) {
        const std::size_t start = pos;
        const std::string_view k = GetBytes(m_data, pos);
        GetBytes(m_data, pos);
        if (k == key) return {start, pos};
    }
    return {std::string::npos, std::string::npos};
}

std::optional<std::string_view> TInfoList::Find(std::string_view key) const
{
    const auto [start, end] = Locate(key);
    if (start == std::string::npos) return std::nullopt;
    std::size_t pos = start;
    GetBytes(m_data, pos);
    return GetBytes(m_data, pos);
}

void TInfoList::Set(std::string_view key, std::string_view value)
{
    const auto [start, end] = Locate(key);
    if (start == std::string::npos) {
        if (!value.empty()) Append(key, value);
        return;
    }
    std::string entry;
    if (!value.empty()) {
        PutLength(entry, key.size());
        entry.append(key);
        PutLength(entry, value.size());
        entry.append(value);
    }
    m_data.replace(start, end - start, entry);
}

void TInfoList::Append(std::string_view key, std::string_view value)
{
    PutLength(m_data, key.size());
    m_data.append(key);
    PutLength(m_data, value.size());
    m_data.append(value);
}

std::string_view TFileObject::Name() const
{
    if (Extra && Extra->HasNameOverride) return Text(otNameOverride);
    return {InlineName(), NameLength};
}

void TFileObject::SetName(std::string_view name)
{
    // The inline storage cannot grow; a changed name lives in the extra block from then on.
    SetText(otNameOverride, name);
    Extra->HasNameOverride = true;
}

void TFileObject::SetReadProblem(TReadProblem problem)
{
    if (problem == TReadProblem::None && !Extra) return;
    EnsureExtra().ReadProblem = static_cast<std::uint8_t>(problem);
}

TObjectExtra& TFileObject::EnsureExtra()
{
    if (!Extra) Extra = std::make_unique<TObjectExtra>();
    return *Extra;
}

std::string_view TFileObject::Text(TObjectText field) const
{
    if (!Extra) return {};
    const std::string& data = Extra->Texts;
    std::size_t pos = 0;
    while (pos < data.size()) {
        const auto id = static_cast<std::uint8_t>(data[pos++]);
        const std::string_view bytes = GetBytes(data, pos);
        if (id == field) return bytes;
    }
    return {};
}

void TFileObject::SetText(TObjectText field, std::string_view v)
{
    if (v.empty() && !Extra && field != otNameOverride) return;
    std::string& data = EnsureExtra().Texts;
    // Drop the old entry of this field, then append the new one (fields keep no order).
    std::size_t pos = 0;
    while (pos < data.size()) {
        const std::size_t start = pos;
        const auto id = static_cast<std::uint8_t>(data[pos++]);
        GetBytes(data, pos);
        if (id == field) {
            data.erase(start, pos - start);
            break;
        }
    }
    if (v.empty() && field != otNameOverride) return;
    data += static_cast<char>(field);
    PutLength(data, v.size());
    data.append(v);
}

std::int64_t TFileObject::Number(TObjectText field) const
{
    const std::string_view bytes = Text(field);
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < bytes.size() && i < 8; ++i)
        v |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return static_cast<std::int64_t>(v);
}

void TFileObject::SetNumber(TObjectText field, std::int64_t v)
{
    if (v == 0) return SetText(field, {});
    char bytes[8];
    for (std::size_t i = 0; i < 8; ++i)
        bytes[i] = static_cast<char>(static_cast<std::uint64_t>(v) >> (8 * i));
    SetText(field, std::string_view(bytes, 8));
}

void TFileObject::SetDriveType(std::uint8_t v)
{
    SetNumber(otDriveType, v);
}

void TFileObject::SetDiskSize(std::int64_t v)
{
    SetNumber(otDiskSize, v);
}

void TFileObject::SetDiskFree(std::int64_t v)
{
    SetNumber(otDiskFree, v);
}

const TInfoList& TFileObject::Info() const
{
    static const TInfoList kEmpty;
    return HasInfoList() ? Extra->Info : kEmpty;
}

std::string_view TFileObject::InfoValue(std::string_view key) const
{
    if (!HasInfoList()) return {};
    return Extra->Info.Find(key).value_or(std::string_view());
}

void TFileObject::SetInfo(std::string_view key, std::string_view value)
{
    if (!HasInfoList()) {
        if (value.empty()) return;
        EnsureInfoList();
    }
    Extra->Info.Set(key, value);
}

void TFileObject::EnsureInfoList()
{
    EnsureExtra().HasInfoList = true;
}

TInfoList& TFileObject::EditInfo()
{
    EnsureInfoList();
    return Extra->Info;
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define DEXORIN_NODE_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DEXORIN_NODE_POOL 0
#endif
#endif
#ifndef DEXORIN_NODE_POOL
#define DEXORIN_NODE_POOL 1
#endif

// Nodes of catalogs come and go by the million: a pool of 8-byte size classes carved from 1 MiB
// slabs saves the allocator's per-block header and 16-byte rounding (about 16 bytes a node).
// Freed nodes are kept on their class's free list for reuse; slabs are never returned.
// Each thread carves from a slab of its own and keeps free lists of its own, so making and freeing
// a node takes no lock (a node freed by another thread than made it serves that thread then); the
// shared pool is locked only to hand out a slab, and it takes over the lists and the rest of the
// slab of a thread that ends, for the next thread that needs a slab.
// Sanitizer builds use the system allocator so that every node stays individually checked.
class TNodePool {
public:
    static constexpr std::size_t kGranule = 8;
    static constexpr std::size_t kLargest = 512;
    static constexpr std::size_t kClasses = kLargest / kGranule + 1;

    struct TCache {
        void* Free[kClasses] = {}; // per size class: a list linked through each block's first bytes
        char* Bump = nullptr;
        std::size_t Left = 0;
    };

    // Gives the cache a slab to carve, or a free list of the class of bytes from the pool;
    // false when no memory can be had.
    bool Refill(TCache& cache, std::size_t bytes)
    {
        std::lock_guard lock(m_mutex);
        void*& shared = m_shared.Free[bytes / kGranule];
        if (shared) {
            std::swap(cache.Free[bytes / kGranule], shared);
            return true;
        }
        if (m_shared.Left >= bytes) {
            std::swap(cache.Bump, m_shared.Bump);
            std::swap(cache.Left, m_shared.Left);
            return true;
        }
        char* slab = static_cast<char*>(std::malloc(kSlabSize));
        if (!slab) return false;
        m_slabs.push_back(slab);
        cache.Bump = slab;
        cache.Left = kSlabSize;
        return true;
    }

    // Takes over what the cache of an ending thread holds.
    void Adopt(TCache& cache)
    {
        std::lock_guard lock(m_mutex);
        for (std::size_t c = 0; c < kClasses; ++c) {
            if (!cache.Free[c]) continue;
            if (!m_shared.Free[c]) {
                m_shared.Free[c] = std::exchange(cache.Free[c], nullptr);
                continue;
            }
            void* tail = cache.Free[c];
            while (*static_cast<void**>(tail))
                tail = *static_cast<void**>(tail);
            *static_cast<void**>(tail) = m_shared.Free[c];
            m_shared.Free[c] = std::exchange(cache.Free[c], nullptr);
        }
        if (cache.Left > m_shared.Left) {
            std::swap(cache.Bump, m_shared.Bump);
            std::swap(cache.Left, m_shared.Left);
        }
        cache.Bump = nullptr;
        cache.Left = 0;
    }

    static std::size_t RoundUp(std::size_t n) { return (n + kGranule - 1) / kGranule * kGranule; }

private:
    static constexpr std::size_t kSlabSize = 1 << 20;
    std::mutex m_mutex;
    TCache m_shared;            // what ended threads left
    std::vector<char*> m_slabs; // keeps the slabs reachable for leak checkers
};

TNodePool& NodePool()
{
    static auto* pool = new TNodePool; // never destroyed: nodes may outlive static destruction
    return *pool;
}

// The thread's cache is trivially destructible, so it stays usable to the thread's very end; what
// it holds goes back to the pool when the thread ends (whatever is freed after that is not reused).
thread_local TNodePool::TCache t_nodeCache;
struct TNodeCacheReturn {
    ~TNodeCacheReturn() { NodePool().Adopt(t_nodeCache); }
};
thread_local TNodeCacheReturn t_nodeCacheReturn;

void* AllocateNode(std::size_t bytes)
{
    bytes = TNodePool::RoundUp(bytes);
    if (!DEXORIN_NODE_POOL || bytes > TNodePool::kLargest) return std::malloc(bytes);
    TNodePool::TCache& cache = t_nodeCache;
    void*& head = cache.Free[bytes / TNodePool::kGranule];
    if (!head && cache.Left < bytes) {
        (void)&t_nodeCacheReturn; // the thread hands its cache back when it ends
        if (!NodePool().Refill(cache, bytes)) return nullptr;
    }
    if (head) {
        void* block = head;
        head = *static_cast<void**>(block);
        return block;
    }
    void* block = cache.Bump;
    cache.Bump += bytes;
    cache.Left -= bytes;
    return block;
}

void FreeNode(void* block, std::size_t bytes)
{
    bytes = TNodePool::RoundUp(bytes);
    if (!DEXORIN_NODE_POOL || bytes > TNodePool::kLargest) return std::free(block);
    (void)&t_nodeCacheReturn;
    void*& head = t_nodeCache.Free[bytes / TNodePool::kGranule];
    *static_cast<void**>(block) = head;
    head = block;
}

} // namespace

PFileObject NewObject(std::string_view name, TObjectKind kind, bool withChildren)
{
    return NewObject(name, kind, withChildren, NowAsDate());
}

PFileObject NewObject(std::string_view name, TObjectKind kind, bool withChildren, double date)
{
    void* memory = AllocateNode(sizeof(TFileObject) + name.size());
    if (!memory) throw std::bad_alloc();
    auto* object = new (memory) TFileObject();
    if (!name.empty()) std::memcpy(const_cast<char*>(object->InlineName()), name.data(), name.size());
    object->NameLength = static_cast<std::uint32_t>(name.size());
    object->Kind = kind;
    object->Date = date;
    if (withChildren) object->Children = std::make_unique<TObjectList>();
    return object;
}

void FreeObjectTree(PFileObject object)
{
    if (!object) return;
    // Iterative, so that a deep tree from a hostile file cannot overflow the stack.
    std::vector<PFileObject> pending{object};
    while (!pending.empty()) {
        PFileObject o = pending.back();
        pending.pop_back();
        if (o->Children) pending.insert(pending.end(), o->Children->begin(), o->Children->end());
        const std::size_t bytes = sizeof(TFileObject) + o->NameLength;
        o->~TFileObject();
        FreeNode(o, bytes);
    }
}

void FreeObjects(TObjectList& list)
{
    for (PFileObject o : list)
        FreeObjectTree(o);
    list.clear();
}

void AppendChild(PFileObject parent, PFileObject child)
{
    parent->Children->push_back(child);
    child->Parent = parent;
}

PFileObject DetachChild(PFileObject parent, std::size_t index)
{
    TObjectList& list = *parent->Children;
    PFileObject child = list[index];
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    child->Parent = nullptr;
    return child;
}

bool DetachFromParent(PFileObject object)
{
    PFileObject parent = object->Parent;
    if (!parent || !parent->Children) return false;
    TObjectList& list = *parent->Children;
    auto it = std::find(list.begin(), list.end(), object);
    if (it == list.end()) return false;
    DetachChild(parent, static_cast<std::size_t>(it - list.begin()));
    return true;
}

std::string_view ObjectCaption(const TFileObject& object)
{
    std::string_view display = object.DisplayName();
    return display.empty() ? object.Name() : display;
}

namespace {
constexpr unsigned char FoldAscii(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}
} // namespace

bool SameTextIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(static_cast<unsigned char>(a[i])) != FoldAscii(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string UniqueCaption(std::string_view name, const TObjectList* siblings, long skipIndex)
{
    auto taken = [&](std::string_view candidate) {
        if (!siblings) return false;
        for (std::size_t i = 0; i < siblings->size(); ++i) {
            if (static_cast<long>(i) == skipIndex) continue;
            if (SameTextIgnoringCase(ObjectCaption(*(*siblings)[i]), candidate)) return true;
        }
        return false;
    };
    std::string candidate(name);
    for (unsigned n = 1; taken(candidate); ++n)
        candidate = std::string(name) + " (" + std::to_string(n) + ")";
    return candidate;
}

long IndexOfCaption(const TFileObject& object, const TObjectList* list)
{
    if (!list) return -1;
    const std::string_view caption = ObjectCaption(object);
    for (std::size_t i = 0; i < list->size(); ++i)
        if (SameTextIgnoringCase(ObjectCaption(*(*list)[i]), caption)) return static_cast<long>(i);
    return -1;
}

void CompactTree(TFileObject& root)
{
    std::vector<TFileObject*> pending{&root};
    while (!pending.empty()) {
        TFileObject* o = pending.back();
        pending.pop_back();
        if (o->Extra) {
            o->Extra->Texts.shrink_to_fit();
            o->Extra->Info.ShrinkToFit();
        }
        if (o->Children) {
            o->Children->shrink_to_fit();
            for (PFileObject c : *o->Children)
                if (c->Children || c->Extra) pending.push_back(c);
        }
    }
}

std::size_t CountObjects(const TFileObject& object)
{
    std::size_t count = 0;
    std::vector<const TFileObject*> pending{&object};
    while (!pending.empty()) {
        const TFileObject* o = pending.back();
        pending.pop_back();
        ++count;
        if (o->Children) pending.insert(pending.end(), o->Children->begin(), o->Children->end());
    }
    return count;
}

void AddToFolderSizes(PFileObject container, std::int64_t delta)
{
    for (PFileObject f = container; f && f->Kind == okFolder; f = f->Parent) {
        std::int64_t sum = 0;
        if (__builtin_add_overflow(f->Size, delta, &sum))
            sum = delta < 0 ? std::numeric_limits<std::int64_t>::min()
                            : std::numeric_limits<std::int64_t>::max();
        f->Size = sum;
    }
}

} // namespace dexorin
