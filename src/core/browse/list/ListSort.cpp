#include "core/browse/list/ListSort.h"

#include "core/catalog/InfoCompare.h"
#include "core/catalog/TreeNode.h"
#include "core/util/Format.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <optional>
#include <string>

namespace dexorin {
namespace {

// Everything a comparison reads, gathered once per row so that the comparator never searches an
// Info list or recomputes a caption: sorting a million rows makes ~20 million comparisons.
struct TSortRow {
    const TFileObject* Object = nullptr;
    std::string_view Caption;
    std::string_view Tag;               // Path text, extension or Info value, by column
    bool Unranked = false;              // information column: no Info list, or the value "0"
    std::optional<std::int64_t> Number; // information column: the value when a whole number
};

int CompareBytes(std::string_view a, std::string_view b)
{
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

template <typename T>
int CompareNumbers(T a, T b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

std::string_view ExtensionOf(std::string_view name)
{
    const std::size_t dot = ExtensionDot(name);
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

bool IsContainerKind(TObjectKind k)
{
    return k == okGroup || k == okDisk || k == okFolder;
}

class TRowOrder {
public:
    TRowOrder(int column, bool isInfo, bool descending)
        : m_column(column), m_isInfo(isInfo), m_descending(descending)
    {}

    bool operator()(const TSortRow& a, const TSortRow& b) const { return Compare(a, b) < 0; }

private:
    int Compare(const TSortRow& a, const TSortRow& b) const
    {
        const TObjectKind ka = a.Object->Kind, kb = b.Object->Kind;
        if (ka != kb) return ka < kb ? -1 : 1;
        if (IsContainerKind(ka)) return CompareCaptions(a.Caption, b.Caption);
        if (ka != okArchive && ka != okFile) return 0; // the catalog root is never listed
        if (m_isInfo) return CompareInfo(a, b);
        const int c = CompareColumn(a, b);
        if (m_column == kColumnName) return m_descending ? -c : c;
        if (c != 0) return m_descending ? -c : c;
        return CompareCaptions(a.Caption, b.Caption);
    }

    int CompareColumn(const TSortRow& a, const TSortRow& b) const
    {
        switch (m_column) {
        case kColumnExt:
        case kColumnPath:
            return CompareTextIgnoringCase(a.Tag, b.Tag);
        case kColumnSize:
            return CompareNumbers(a.Object->Size, b.Object->Size);
        case kColumnDate:
            return CompareNumbers(a.Object->Date, b.Object->Date);
        case kColumnAttributes:
            return CompareNumbers(a.Object->Attributes, b.Object->Attributes);
        default:
            return CompareCaptions(a.Caption, b.Caption);
        }
    }

    int CompareInfo(const TSortRow& a, const TSortRow& b) const
    {
        if (a.Unranked || b.Unranked) return a.Unranked == b.Unranked ? 0 : (a.Unranked ? -1 : 1);
        // Whole numbers order as numbers and before every other text, so that the order stays
        // transitive in a column that mixes both ("9" < "10", both before "5x").
        int c = 0;
        if (a.Number && b.Number)
            c = CompareNumbers(*a.Number, *b.Number);
        else if (a.Number || b.Number)
            c = a.Number ? -1 : 1;
        else
            c = m_descending ? -CompareBytes(a.Tag, b.Tag) : CompareTextIgnoringCase(a.Tag, b.Tag);
        if (m_descending && (a.Number || b.Number)) c = -c;
        return c != 0 ? c : CompareCaptions(a.Caption, b.Caption);
    }

    int m_column;
    bool m_isInfo;
    bool m_descending;
};

// The built-in column a key names, or 0 for an information or plug-in key. A text key "-1".."-6"
// names a built-in column as well, as the key is read as text.
int BuiltInColumnOf(const TMySortType& key)
{
    if (const int* id = std::get_if<int>(&key.Column)) return (*id >= -6 && *id <= -1) ? *id : kColumnName;
    const std::string& text = std::get<std::string>(key.Column);
    if (text.size() == 2 && text[0] == '-' && text[1] >= '1' && text[1] <= '6') return '0' - text[1];
    return 0;
}

std::vector<TSortRow> GatherRows(const TObjectList& objects, const std::vector<std::string_view>* paths,
                                 int column, std::string_view infoKey)
{
    std::vector<TSortRow> rows(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        TSortRow& r = rows[i];
        r.Object = objects[i];
        r.Caption = ObjectCaption(*r.Object);
        if (column == kColumnExt)
            r.Tag = ExtensionOf(r.Object->Name());
        else if (column == kColumnPath && paths)
            r.Tag = (*paths)[i];
        else if (column == 0) {
            r.Tag = r.Object->InfoValue(infoKey);
            r.Unranked = !r.Object->HasInfoList() || r.Tag == "0";
            r.Number = WholeNumber(r.Tag);
        }
    }
    return rows;
}

} // namespace

int CompareCaptions(std::string_view a, std::string_view b)
{
    return CompareTextIgnoringCase(a, b);
}

std::vector<std::size_t> SortOrder(const TObjectList& objects, const std::vector<std::string_view>* paths,
                                   const TMySortType& key)
{
    const int column = BuiltInColumnOf(key);
    const std::string* infoKey = column == 0 ? std::get_if<std::string>(&key.Column) : nullptr;
    std::vector<TSortRow> rows = GatherRows(objects, paths, column, infoKey ? *infoKey : std::string_view());
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const TRowOrder less(column, column == 0, key.Descending);
    std::sort(order.begin(), order.end(),
              [&](std::size_t x, std::size_t y) { return less(rows[x], rows[y]); });
    return order;
}

void SortByKey(TObjectList& list, const TMySortType& key)
{
    const std::vector<std::size_t> order = SortOrder(list, nullptr, key);
    TObjectList sorted(list.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        sorted[k] = list[order[k]];
    list.swap(sorted);
}

} // namespace dexorin
