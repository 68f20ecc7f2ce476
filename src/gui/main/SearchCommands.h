#pragma once
// The main window's side of searching: the Search page, its end (the results listed and shown),
// the results page, Locate In Catalog, double-clicking a result, and closing the date editor.

#include "core/browse/CommandStates.h"

#include <QObject>
#include <memory>
#include <string>

namespace dexorin::gui {

class Command;
class SearchPage;
struct SearchPageWidgets;
class WindowContext;

class SearchCommands : public QObject {
    Q_OBJECT
public:
    // Builds the Search page on widgets of the form. properties: what a double-clicked result
    // shows when the option says so.
    SearchCommands(WindowContext& context, const SearchPageWidgets& widgets, Command* properties);
    ~SearchCommands() override;

    struct Actions {
        Command *LocateInCatalog, *CloseDateEditor;
    };
    [[nodiscard]] const Actions& actions() const { return m_act; }
    [[nodiscard]] SearchPage* page() const { return m_page.get(); }

    // "Locate In Catalog": selects the focused result's node in the tree and its row in the
    // contents, and shows the Browse and Contents pages. Nothing changes when the result's
    // container or row is no longer found. A hit of a library search first opens its catalog
    // (asking to save the current one) unless that is the one open.
    void locateInCatalog();

private:
    // Selects the object found in the container at path: found itself, or else the row with
    // caption.
    void locate(const std::string& path, const TFileObject* found, const std::string& caption);
    void applyStates(const TCommandStates& s);
    void searchEnded(bool interrupted);
    void resultsTabSelected();
    void resultActivated();

    WindowContext& m_ctx;
    Command* m_properties;
    Actions m_act{};
    // Destroyed before the catalog it searches (the context outlives this part).
    std::unique_ptr<SearchPage> m_page;
};

} // namespace dexorin::gui
