#include "catalog/FileObject.h"

#include "util/Dates.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace dexorin {

std::string_view TFileObject::Name() const
{
    if (Extra && Extra->HasNameOverride) return Extra->NameOverride;
    return {InlineName(), NameLength};
}

void TFileObject::SetName(std::string_view name)
{
    // The inline storage cannot grow; a changed name lives in the extra block from then on.
    TObjectExtra& extra = EnsureExtra();
    extra.NameOverride.assign(name);
    extra.HasNameOverride = true;
}

TObjectExtra& TFileObject::EnsureExtra()
{
    if (!Extra) Extra = std::make_unique<TObjectExtra>();
    return *Extra;
}

void TFileObject::SetText(std::string TObjectExtra::*field, std::string_view v)
{
    if (v.empty() && !Extra) return;
    (EnsureExtra().*field).assign(v);
}

void TFileObject::SetDriveType(std::uint8_t v)
{
    if (v != 0 || Extra) EnsureExtra().DriveType = v;
}

void TFileObject::SetDiskSize(std::int64_t v)
{
    if (v != 0 || Extra) EnsureExtra().DiskSize = v;
}

void TFileObject::SetDiskFree(std::int64_t v)
{
    if (v != 0 || Extra) EnsureExtra().DiskFree = v;
}

const TInfoList& TFileObject::Info() const
{
    static const TInfoList kEmpty;
    return HasInfoList() ? *Extra->Info : kEmpty;
}

std::string_view TFileObject::InfoValue(std::string_view key) const
{
    for (const TInfoValue& v : Info())
        if (v.Key == key) return v.Value;
    return {};
}

void TFileObject::SetInfo(std::string_view key, std::string_view value)
{
    if (!HasInfoList()) {
        if (value.empty()) return;
        EnsureInfoList();
    }
    TInfoList& list = *Extra->Info;
    auto it = std::find_if(list.begin(), list.end(), [&](const TInfoValue& v) { return v.Key == key; });
    if (value.empty()) {
        if (it != list.end()) list.erase(it);
    } else if (it != list.end()) {
        it->Value.assign(value);
    } else {
        list.push_back({std::string(key), std::string(value)});
    }
}

void TFileObject::EnsureInfoList()
{
    TObjectExtra& extra = EnsureExtra();
    if (!extra.Info) extra.Info = std::make_unique<TInfoList>();
}

TInfoList& TFileObject::EditInfo()
{
    EnsureInfoList();
    return *Extra->Info;
}

void TFileObject::ClearInfoList()
{
    if (Extra) Extra->Info.reset();
}

PFileObject NewObject(std::string_view name, TObjectKind kind, bool withChildren)
{
    void* memory = std::malloc(sizeof(TFileObject) + name.size());
    if (!memory) throw std::bad_alloc();
    auto* object = new (memory) TFileObject();
    if (!name.empty()) std::memcpy(const_cast<char*>(object->InlineName()), name.data(), name.size());
    object->NameLength = static_cast<std::uint32_t>(name.size());
    object->Kind = kind;
    object->Date = NowAsDate();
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
        o->~TFileObject();
        std::free(o);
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

void InsertChild(PFileObject parent, std::size_t index, PFileObject child)
{
    TObjectList& list = *parent->Children;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(index, list.size())), child);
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

} // namespace dexorin
