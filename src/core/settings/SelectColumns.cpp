/*
 * Models the Select Columns dialog over a private copy of a column set, with a parallel vector of
 * item texts that Swap keeps in step. Each edit (Show, Hide, SetChecked, moves, SetWidth) first
 * asks its own Can... or Checkable test. Every Can... test checks the selection against the set's
 * size, so a selection past the end disables them all.
 */
#include "core/settings/SelectColumns.h"

#include "core/settings/ColumnLayout.h"

#include <utility>

namespace dexorin {

namespace {
std::string ItemText(const TMySection& c, const TMessageTable& messages)
{
    if (!IsPluginColumn(c)) return ColumnHeadingText(c, messages);
    const std::string_view key = c.Key;
    // A plug-in column key holds the plug-in file name before a separator byte; without that byte
    // find gives npos and substr keeps the whole key.
    std::string_view plugin = key.substr(0, key.find('\x11'));
    // The plug-in's file name loses its extension (".wdx").
    if (const std::size_t dot = plugin.rfind('.'); dot != std::string_view::npos)
        plugin = plugin.substr(0, dot);
    return std::string(plugin) + " - " + c.Caption;
}
} // namespace

TSelectColumns::TSelectColumns(const TColumnSet& set, const TMessageTable& messages) : m_set(set)
{
    // Name is moved to the front before the texts are built, so m_texts[i] matches m_set[i] and
    // the move tests can treat index 0 as Name.
    KeepNameFirst(m_set);
    for (const TMySection& c : m_set)
        m_texts.push_back(ItemText(c, messages));
}

bool TSelectColumns::IsSeparator(std::size_t i) const
{
    return m_set[i].Caption == "-";
}

bool TSelectColumns::Checkable(std::size_t i) const
{
    return i < m_set.size() && m_set[i].ColumnId != kColumnName && !IsSeparator(i);
}

void TSelectColumns::Select(std::size_t i)
{
    if (i < m_set.size()) m_selected = i;
}

bool TSelectColumns::CanShow() const
{
    return HasSelection() && Checkable(m_selected) && !m_set[m_selected].Visible;
}

bool TSelectColumns::CanHide() const
{
    return HasSelection() && Checkable(m_selected) && m_set[m_selected].Visible;
}

// Name is the first item and stays there: it cannot move, nor can anything move above it.
bool TSelectColumns::CanMoveUp() const
{
    // m_selected > 1 keeps index 0 in place and stops item 1 from swapping above it; a separator
    // never moves.
    return HasSelection() && m_selected > 1 && !IsSeparator(m_selected);
}

bool TSelectColumns::CanMoveDown() const
{
    // m_selected > 0 keeps Name from moving down, and the last item has nothing below it to swap
    // with.
    return HasSelection() && m_selected > 0 && m_selected + 1 < m_set.size() && !IsSeparator(m_selected);
}

bool TSelectColumns::CanSetWidth() const
{
    return HasSelection() && !IsSeparator(m_selected);
}

void TSelectColumns::Show()
{
    if (CanShow()) m_set[m_selected].Visible = true;
}

void TSelectColumns::Hide()
{
    if (CanHide()) m_set[m_selected].Visible = false;
}

void TSelectColumns::SetChecked(std::size_t i, bool checked)
{
    if (Checkable(i)) m_set[i].Visible = checked;
}

void TSelectColumns::Swap(std::size_t a, std::size_t b)
{
    std::swap(m_set[a], m_set[b]);
    std::swap(m_texts[a], m_texts[b]);
}

void TSelectColumns::MoveUp()
{
    if (!CanMoveUp()) return;
    // The item above takes the selected index and the selection follows the moved item, so
    // repeated MoveUp calls carry one column upward.
    Swap(m_selected, m_selected - 1);
    --m_selected;
}

void TSelectColumns::MoveDown()
{
    if (!CanMoveDown()) return;
    Swap(m_selected, m_selected + 1);
    ++m_selected;
}

void TSelectColumns::SetWidth(std::int64_t width)
{
    if (CanSetWidth()) m_set[m_selected].Width = BoundedColumnWidth(width);
}

} // namespace dexorin
