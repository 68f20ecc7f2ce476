#pragma once
// The enabled states of the main window's commands, as pure functions of what is selected and
// focused, the catalog's modified flag and read-only mode.
//
// IdleUpdate recomputes the states whenever the application is idle; some rules only apply in
// some situations (a node selected, a focused control), and states they do not reach keep their
// previous values, so the previous states are an input. PopupStates decides the entries of the
// operations popup when it opens.

#include "core/browse/BrowseModel.h"

namespace dexorin {

struct TCommandInput {
    const TTreeNode* Node = nullptr; // the selected tree node
    TFocus Focus = TFocus::None;
    std::size_t ContentsCount = 0;                 // rows of the contents list
    const TFileObject* FocusedItem = nullptr;      // its focused row
    std::vector<const TFileObject*> SelectedItems; // its selected rows, in list order
    std::size_t ResultsCount = 0;                  // rows of the search results
    bool ResultFocused = false;                    // a result row has the focus mark
    bool ResultsPageShown = false;                 // the right pane shows the results, not the contents
    bool Modified = false;
    bool ReadOnly = false;
    long HistoryIndex = -1;
    std::size_t HistoryCount = 0;
    bool BookmarkSelected = false;
    bool ConditionSelected = false; // a row of the search-condition panel
};

// The toolbar buttons of one list (contents or results) or of the tree.
struct TButtonStates {
    bool Rename = false;
    bool Remove = false;
    bool Properties = true;
    friend bool operator==(const TButtonStates&, const TButtonStates&) = default;
};

struct TCommandStates {
    bool FilesEnabled = false;   // the contents list
    bool ResultsEnabled = false; // the results list
    bool Save = false;
    bool ToTheRoot = false;
    bool LevelUp = false;
    bool SelectAll = false; // also Select None and Invert Selection
    bool Back = false;
    bool Forward = false;
    TButtonStates TreeButtons;
    TButtonStates ContentsButtons;
    TButtonStates ResultsButtons;
    int RenameContext = acTree;     // what the main-menu and popup Rename entries act on
    int RemoveContext = acTree;     // likewise Remove
    int PropertiesContext = acTree; // likewise Properties
    bool Rename = false;
    bool Remove = false;
    bool Add = false; // Add Group, Add Volume, Add Folder, Add File
    bool Sync = false;
    bool BookmarksRename = false; // also Remove on the bookmark page
    bool LocateInCatalog = false;
    bool DeleteCondition = false;
    friend bool operator==(const TCommandStates&, const TCommandStates&) = default;
};

[[nodiscard]] TCommandStates IdleUpdate(const TCommandInput& in, const TCommandStates& previous);

// The operations popup; every entry, separators included, is shown exactly when enabled.
struct TPopupStates {
    int Context = acTree;
    bool Add = false; // the four add commands
    bool Sync = false;
    bool OpenInExplorer = false;
    bool Execute = false;
    bool Rename = false; // also Remove
    bool Properties = false;
    bool AddBookmark = false;
    bool Sep1 = false;
    bool Sep2 = false;
    bool Sep3 = false; // also separator 4
    bool Sep5 = false;
    friend bool operator==(const TPopupStates&, const TPopupStates&) = default;
};

// The popup for focus on object: for the tree the selected node's object, for the contents list
// the focused row's, for the results the focused result's. With no focused control among the
// three, or no object, the states stay as they were.
[[nodiscard]] TPopupStates PopupStates(TFocus focus, const TFileObject* object, bool readOnly,
                                       const TPopupStates& previous);

} // namespace dexorin
