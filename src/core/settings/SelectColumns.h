#pragma once
// What the Select Columns dialog does to a column set, without the dialog: one item per column
// in the set's order, which buttons are enabled for the selected item, and what Show, Hide, Move
// Up, Move Down and a typed width change.
//
// The dialog edits a copy: the set it was opened on changes only when the caller takes Result()
// after OK, so Cancel leaves order, visibility and widths as they were. Name is always first and
// always shown; columns captioned "-" (plug-in separators) can be neither shown, hidden, moved
// nor sized.

#include "core/settings/Columns.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dexorin {

class TMessageTable;

class TSelectColumns {
public:
    // An empty set gives no items (every query says "disabled").
    TSelectColumns(const TColumnSet& set, const TMessageTable& messages);

    [[nodiscard]] std::size_t Count() const { return m_set.size(); }
    // The text of item i: "<plug-in file without its extension> - <caption>" for plug-in columns,
    // the heading text otherwise.
    [[nodiscard]] const std::string& Text(std::size_t i) const { return m_texts[i]; }
    [[nodiscard]] bool Checked(std::size_t i) const { return m_set[i].Visible; }
    // False for Name and for "-" columns: their check cannot change.
    [[nodiscard]] bool Checkable(std::size_t i) const;
    [[nodiscard]] std::int32_t Width(std::size_t i) const { return m_set[i].Width; }

    [[nodiscard]] std::size_t Selected() const { return m_selected; }
    void Select(std::size_t i);

    [[nodiscard]] bool CanShow() const;
    [[nodiscard]] bool CanHide() const;
    [[nodiscard]] bool CanMoveUp() const;
    [[nodiscard]] bool CanMoveDown() const;
    [[nodiscard]] bool CanSetWidth() const;

    // Each does nothing when its Can... is false. Moves keep the moved item selected.
    void Show();
    void Hide();
    // A check box clicked: the same as Show or Hide for item i.
    void SetChecked(std::size_t i, bool checked);
    void MoveUp();
    void MoveDown();
    // The selected column's width, bounded (see BoundedColumnWidth).
    void SetWidth(std::int64_t width);

    // The set as edited, in the dialog's order: what OK hands back.
    [[nodiscard]] const TColumnSet& Result() const { return m_set; }

private:
    [[nodiscard]] bool IsSeparator(std::size_t i) const;
    [[nodiscard]] bool HasSelection() const { return m_selected < m_set.size(); }
    void Swap(std::size_t a, std::size_t b);

    TColumnSet m_set;
    std::vector<std::string> m_texts;
    std::size_t m_selected = 0;
};

} // namespace dexorin
