/*
 * Keeps the navigation history as a list of paths plus a position. Record inserts new places after
 * the position and never cuts the entries ahead of it. Every read (GoBack, GoForward, the menus,
 * EntryAt) goes through NormaliseAt, which rewrites old-release entries in place.
 */
#include "core/browse/History.h"

#include "core/browse/CatalogTree.h"
#include "core/catalog/FileObject.h"

namespace dexorin {

// Linear, case-insensitive search that gives the first match or -1. Record calls it before
// inserting to find a duplicate, and again after erasing to find where the entry ended up.
long THistory::IndexOf(std::string_view path) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (SameTextIgnoringCase(m_entries[i], path)) return static_cast<long>(i);
    return -1;
}

void THistory::Record(std::string_view path)
{
    if (m_index < 0) {
        m_entries.assign(1, std::string(path));
        m_index = 0;
        return;
    }
    const long found = IndexOf(path);
    const auto insertAt = m_entries.begin() + m_index + 1;
    m_entries.insert(insertAt, std::string(path));
    if (found < 0) {
        ++m_index;
        return;
    }
    // The old entry moved one place back when it lay after the insertion point; deleting the
    // position it had before would drop its neighbour and keep a duplicate.
    const long old = found > m_index ? found + 1 : found;
    m_entries.erase(m_entries.begin() + old);
    // Searched again because the erase can shift the new entry. With [A,B,C] at position 2,
    // Record("A") inserts to give [A,B,C,A] and erases index 0, leaving [B,C,A] with the position
    // found at 2.
    m_index = IndexOf(path);
}

std::string THistory::Normalised(std::string_view entry)
{
    if (entry.find('\x01') == std::string_view::npos) return std::string(entry);
    const std::size_t slash = entry.find('\\');
    // Without a backslash the whole entry is kept as the part that follows the root caption.
    const std::string_view rest = slash == std::string_view::npos ? entry : entry.substr(slash + 1);
    return std::string(kRootCaption) + "\\" + std::string(rest);
}

// The rewritten text is stored back, so later IndexOf lookups compare against the normalised form.
std::string& THistory::NormaliseAt(std::size_t position)
{
    std::string& entry = m_entries[position];
    entry = Normalised(entry);
    return entry;
}

std::optional<std::string> THistory::GoBack()
{
    if (!CanGoBack()) return std::nullopt;
    --m_index;
    return NormaliseAt(static_cast<std::size_t>(m_index));
}

std::optional<std::string> THistory::GoForward()
{
    if (!CanGoForward()) return std::nullopt;
    ++m_index;
    return NormaliseAt(static_cast<std::size_t>(m_index));
}

std::vector<THistoryMenuEntry> THistory::BackMenu()
{
    std::vector<THistoryMenuEntry> menu;
    // Walks from just behind the position down to 0, so the nearest place comes first. At position
    // 0 or -1 the loop does not run.
    for (long i = m_index - 1; i >= 0; --i) {
        const auto p = static_cast<std::size_t>(i);
        menu.push_back({p, NormaliseAt(p)});
    }
    return menu;
}

std::vector<THistoryMenuEntry> THistory::ForwardMenu()
{
    std::vector<THistoryMenuEntry> menu;
    // While the history is empty the position is -1; this check keeps it from being cast to an
    // unsigned start.
    if (m_index < 0) return menu;
    for (auto p = static_cast<std::size_t>(m_index) + 1; p < m_entries.size(); ++p)
        menu.push_back({p, NormaliseAt(p)});
    return menu;
}

std::string THistory::EntryAt(std::size_t position)
{
    return position < m_entries.size() ? NormaliseAt(position) : std::string();
}

void THistory::Clear()
{
    m_entries.clear();
    m_index = -1;
}

} // namespace dexorin
