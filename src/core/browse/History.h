#pragma once
// The navigation history: the tree paths the user selected, and a position in them.
//
// Entries after the position are never discarded: going back and then elsewhere inserts the new
// place right after the position and keeps the later entries behind it. Lookups ignore case.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dexorin {

struct THistoryMenuEntry {
    std::size_t Position; // what to pass to THistory::EntryAt when chosen
    std::string Caption;  // the normalised path
};

class THistory {
public:
    // Records the path of a newly selected node: appended to an empty history; inserted right
    // after the position when new; moved right after the position when already present. The
    // position ends on the entry.
    void Record(std::string_view path);

    // Moves the position one back (forward) and gives the normalised entry there, whose node the
    // caller selects when FindNodeByPath finds it (selecting records it again, which changes
    // nothing). nullopt when there is nowhere to go.
    std::optional<std::string> GoBack();
    std::optional<std::string> GoForward();

    [[nodiscard]] bool CanGoBack() const { return m_index > 0; }
    [[nodiscard]] bool CanGoForward() const { return m_index < static_cast<long>(m_entries.size()) - 1; }

    // The positions behind (nearest first) and ahead of the current one, normalised; empty lists
    // for an empty history. The menus end with "Clear History", which calls Clear.
    std::vector<THistoryMenuEntry> BackMenu();
    std::vector<THistoryMenuEntry> ForwardMenu();
    // The normalised entry at position (to select after a menu choice); empty when out of range.
    std::string EntryAt(std::size_t position);

    void Clear();

    [[nodiscard]] const std::vector<std::string>& Entries() const { return m_entries; }
    // -1 while the history is empty.
    [[nodiscard]] long Index() const { return m_index; }

    // Rewrites an entry made by an old release, recognised by a character 1 in it: everything up
    // to and including its first "\" becomes "My Catalog\".
    [[nodiscard]] static std::string Normalised(std::string_view entry);

private:
    long IndexOf(std::string_view path) const;
    std::string& NormaliseAt(std::size_t position);

    std::vector<std::string> m_entries;
    long m_index = -1;
};

} // namespace dexorin
