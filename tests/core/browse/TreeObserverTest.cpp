/*
 * Checks that every change to the browse tree reaches subscribed ITreeObserver objects as a
 * before-call and an after-call naming the parent and rows. TMirrorObserver keeps its own map from
 * each node (nullptr for the top level) to its child pointers, updated only from the
 * notifications. At each before-call it checks that the map still equals the real tree, and after
 * each change that the updated map does. It also checks each node's Parent and Row and logs every
 * call as text. Tests compare that log with the expected calls for group, rename, remove and drop
 * edits, for attaching scans and loads, and for whole and stepwise syncs. TWatchedFixture
 * subscribes the observer for its lifetime, and TSyncedFixture adds a fake medium for the sync
 * tests.
 */
#include "core/browse/TreeObserver.h"

#include "core/browse/Editing.h"
#include "core/browse/Sync.h"
#include "tests/core/browse/BrowseFixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace dexorin {
namespace {

using test::Make;
using test::MakeVolume;
using test::TBrowseFixture;
using test::TFakeMedia;

// An observer that keeps its own copy of the tree's shape from the notifications alone, the way
// an item model does, and checks it against the real tree at every call:
//  - at a before-call the copy must still match (nothing changed without notice), and the rows
//    named must exist (remove, move) or fit (insert);
//  - at an after-call the copy, updated by the call, must match the changed tree.
// Every node must know its row, also after a reset. It also logs each call as text, with the
// parent's caption and the rows.
class TMirrorObserver : public ITreeObserver {
public:
    // Rebuilds at once so the mirror matches the tree before the first notification arrives.
    explicit TMirrorObserver(const TTree& tree) : m_tree(tree) { Rebuild(); }

    // Entries start with "?" for a before-call and "!" for an after-call, then the parent's
    // caption and "first-last"; moves add " -> target row".
    std::vector<std::string> Log;

    void AboutToInsert(const TTreeRows& rows) override
    {
        Before("?insert", rows);
        // LE, not LT: an insert may append right after the last existing row.
        EXPECT_LE(rows.First, Mirror(rows.Parent).size());
    }
    void Inserted(const TTreeRows& rows) override
    {
        auto& mirror = Mirror(rows.Parent);
        const auto& real = Real(rows.Parent);
        // By now the real tree holds the new rows, so they are copied from it along with their
        // subtrees, as an inserted node may bring children.
        for (std::size_t r = rows.First; r <= rows.Last && r < real.size(); ++r) {
            mirror.insert(mirror.begin() + static_cast<std::ptrdiff_t>(r), real[r].get());
            AddSubtree(real[r].get());
        }
        After("!insert", rows);
    }
    void AboutToRemove(const TTreeRows& rows) override
    {
        Before("?remove", rows);
        // ASSERT, so rows out of range stop the check before the mirror is indexed.
        ASSERT_LT(rows.Last, Mirror(rows.Parent).size());
        // Still valid here: the node and its subtree are freed only before Removed.
        for (std::size_t r = rows.First; r <= rows.Last; ++r)
            EXPECT_FALSE(TreePath(Mirror(rows.Parent)[r]).empty());
    }
    void Removed(const TTreeRows& rows) override
    {
        auto& mirror = Mirror(rows.Parent);
        // Subtrees are dropped by map key alone, so freed nodes are never dereferenced here.
        for (std::size_t r = rows.First; r <= rows.Last; ++r)
            DropSubtree(mirror[r]);
        mirror.erase(mirror.begin() + static_cast<std::ptrdiff_t>(rows.First),
                     mirror.begin() + static_cast<std::ptrdiff_t>(rows.Last + 1));
        After("!remove", rows);
    }
    void AboutToMove(const TTreeRows& from, const TTreeNode* to, std::size_t toRow) override
    {
        Before("?move", from, MoveText(to, toRow));
        ASSERT_LT(from.Last, Mirror(from.Parent).size());
        // toRow may equal the target's size when the rows go to its end.
        EXPECT_LE(toRow, Mirror(to).size());
    }
    void Moved(const TTreeRows& from, const TTreeNode* to, std::size_t toRow) override
    {
        auto& source = Mirror(from.Parent);
        const auto first = source.begin() + static_cast<std::ptrdiff_t>(from.First);
        const auto last = source.begin() + static_cast<std::ptrdiff_t>(from.Last + 1);
        const std::vector<const TTreeNode*> moving(first, last);
        source.erase(first, last);
        // toRow counts the rows before the move; in the same parent the moved rows were above it.
        std::size_t at = toRow;
        // Example: moving row 0 to toRow 2 in one parent of three rows erases one row first, so
        // the insert lands at 1.
        if (from.Parent == to && toRow > from.Last) at -= moving.size();
        // Mirror creates an empty entry for a target not yet seen, so moving onto a childless node
        // works.
        auto& target = Mirror(to);
        target.insert(target.begin() + static_cast<std::ptrdiff_t>(at), moving.begin(), moving.end());
        After("!move", from, MoveText(to, toRow));
    }
    void CaptionChanged(const TTreeNode* node) override { Log.push_back("caption " + node->Text); }
    void AboutToReset() override
    {
        Log.push_back("?reset");
        // A reset carries no rows, so at least nothing may have changed before it is announced.
        EXPECT_TRUE(Matches()) << "the tree changed without notice";
    }
    void Reset() override
    {
        Log.push_back("!reset");
        // After a reset the mirror is rebuilt from the tree; the check then only tests each node's
        // Parent and Row.
        Rebuild();
        EXPECT_TRUE(Matches()) << "a node does not know its row";
    }

    // Starts at the top level, keyed by nullptr, and recurses through every node.
    [[nodiscard]] bool Matches() const { return Matches(nullptr); }

private:
    using TLevel = std::vector<std::unique_ptr<TTreeNode>>;

    static std::string Caption(const TTreeNode* parent) { return parent ? parent->Text : "(top)"; }
    static std::string RowsText(const TTreeRows& rows)
    {
        return Caption(rows.Parent) + " " + std::to_string(rows.First) + "-" + std::to_string(rows.Last);
    }
    static std::string MoveText(const TTreeNode* to, std::size_t toRow)
    {
        return " -> " + Caption(to) + " " + std::to_string(toRow);
    }

    void Before(const char* what, const TTreeRows& rows, const std::string& extra = {})
    {
        Log.push_back(what + (" " + RowsText(rows)) + extra);
        EXPECT_TRUE(Matches()) << "the tree changed before " << Log.back();
    }
    void After(const char* what, const TTreeRows& rows, const std::string& extra = {})
    {
        Log.push_back(what + (" " + RowsText(rows)) + extra);
        EXPECT_TRUE(Matches()) << "the notification does not describe the change: " << Log.back();
    }

    const TLevel& Real(const TTreeNode* parent) const { return parent ? parent->Children : m_tree.Roots; }
    // operator[] adds an empty list for a parent not seen before.
    std::vector<const TTreeNode*>& Mirror(const TTreeNode* parent) { return m_children[parent]; }

    void AddSubtree(const TTreeNode* node)
    {
        // Cleared first, so a node inserted again does not keep stale children.
        auto& mirror = m_children[node];
        mirror.clear();
        for (const auto& c : node->Children) {
            mirror.push_back(c.get());
            AddSubtree(c.get());
        }
    }
    void DropSubtree(const TTreeNode* node)
    {
        const auto it = m_children.find(node);
        if (it == m_children.end()) return;
        // Copied before erasing, since erasing the entry frees the list being walked.
        const std::vector<const TTreeNode*> children = it->second;
        m_children.erase(it);
        for (const TTreeNode* c : children)
            DropSubtree(c);
    }
    void Rebuild()
    {
        m_children.clear();
        auto& top = m_children[nullptr];
        for (const auto& r : m_tree.Roots) {
            top.push_back(r.get());
            AddSubtree(r.get());
        }
    }

    // A node without an entry matches only when it has no real children; otherwise pointers,
    // Parent links and Row indexes must all agree, level by level.
    bool Matches(const TTreeNode* parent) const
    {
        const auto it = m_children.find(parent);
        const TLevel& real = Real(parent);
        if (it == m_children.end()) return real.empty();
        if (it->second.size() != real.size()) return false;
        for (std::size_t i = 0; i < real.size(); ++i)
            if (it->second[i] != real[i].get() || real[i]->Parent != parent || real[i]->Row != i ||
                !Matches(real[i].get()))
                return false;
        return true;
    }

    const TTree& m_tree;
    // Children per parent, with nullptr for the top level, kept only from notifications.
    std::map<const TTreeNode*, std::vector<const TTreeNode*>> m_children;
};

// Stands for a user who always types text, whatever the prompt.
TAskName Answer(std::string text)
{
    return [text](std::string_view) { return std::optional<std::string>(text); };
}

// A fixture whose tree is watched from the start.
struct TWatchedFixture : TBrowseFixture {
    TMirrorObserver Observer{Model.Tree};
    // The destructor body runs before members are destroyed, so Observer is unsubscribed while it
    // still exists.
    TWatchedFixture() { Model.Observers.Subscribe(&Observer); }
    ~TWatchedFixture() { Model.Observers.Unsubscribe(&Observer); }

    TBrowseSelection Select(PFileObject object, TFocus focus, std::vector<PFileObject> rows = {})
    {
        TBrowseSelection s;
        s.Node = Node(object);
        s.Focus = focus;
        s.SelectedItems = std::move(rows);
        // The first selected row becomes the focused item, or nullptr when nothing is selected.
        s.FocusedItem = s.SelectedItems.empty() ? nullptr : s.SelectedItems.front();
        return s;
    }
};

// The fixture's tree, sorted (groups, disks, folders, archives; then by caption):
//   My Catalog: Music, Win (D:)   Music: USB (/media/usb)   USB: Rock, Live.zip   Win: Photos
TEST(TreeObserver, EveryEditIsAnnouncedBeforeItHappensWithItsParentAndRows)
{
    struct Case {
        const char* name;
        std::function<void(TWatchedFixture&)> edit;
        std::vector<std::string> log;
    } cases[] = {
        {"add group sorts it in",
         [](TWatchedFixture& f) { AddGroup(f.Model, f.Model.RootNode(), Answer("Alpha")); },
         {"?insert My Catalog 0-0", "!insert My Catalog 0-0"}},
        {"add group after the other groups",
         [](TWatchedFixture& f) { AddGroup(f.Model, f.Model.RootNode(), Answer("Notes")); },
         {"?insert My Catalog 1-1", "!insert My Catalog 1-1"}},
        {"rename moves the node to its new place",
         [](TWatchedFixture& f) {
             RenameObject(f.Model, acTree, f.Select(f.Music, TFocus::Tree), {}, Answer("Zeta"));
             AddGroup(f.Model, f.Model.RootNode(), Answer("Alpha"));
             // Once Music is renamed Zeta and Alpha is added, the top holds Alpha, Zeta and Win;
             // renaming Alpha to Zulu moves it from row 0 to row 2.
             RenameObject(f.Model, acTree, f.Select(f.Model.RootNode()->Children[0]->Data, TFocus::Tree), {},
                          Answer("Zulu"));
         },
         {"caption Zeta", "?insert My Catalog 0-0", "!insert My Catalog 0-0", "caption Zulu",
          "?move My Catalog 0-0 -> My Catalog 2", "!move My Catalog 0-0 -> My Catalog 2"}},
        {"rename in place raises no move",
         [](TWatchedFixture& f) {
             RenameObject(f.Model, acTree, f.Select(f.Rock, TFocus::Tree), {}, Answer("Stone"));
         },
         {"caption Stone"}},
        {"rename of a file touches no node",
         [](TWatchedFixture& f) {
             // Notes is a file with no tree node, so its rename sends no notification.
             RenameObject(f.Model, acContents, f.Select(f.Usb, TFocus::Contents, {f.Notes}), {}, Answer("x"));
         },
         {}},
        {"remove a node from the tree",
         [](TWatchedFixture& f) {
             TSearchResults none;
             RemoveObjects(f.Model, acTree, f.Select(f.Rock, TFocus::Tree), none, [] { return true; });
         },
         {"?remove USB (/media/usb) 0-0", "!remove USB (/media/usb) 0-0"}},
        {"remove rows of the contents list: only containers have nodes",
         [](TWatchedFixture& f) {
             TSearchResults none;
             // Notes has no node, so only Live.zip, USB's second child node at row 1, is
             // announced.
             RemoveObjects(f.Model, acContents, f.Select(f.Usb, TFocus::Contents, {f.Notes, f.Zip}), none,
                           [] { return true; });
         },
         {"?remove USB (/media/usb) 1-1", "!remove USB (/media/usb) 1-1"}},
        {"remove a search result",
         [](TWatchedFixture& f) {
             TSearchResults results{{f.Photos, "My Catalog\\Win (D:)"}};
             TBrowseSelection sel = f.Select(nullptr, TFocus::Results);
             sel.SelectedResults = {0};
             RemoveObjects(f.Model, acResults, sel, results, [] { return true; });
         },
         {"?remove Win (D:) 0-0", "!remove Win (D:) 0-0"}},
        {"drop a node onto another parent",
         [](TWatchedFixture& f) {
             // Win leaves the top level at row 1 and lands under Music at row 1, after the USB
             // disk.
             DropOnNode(f.Model, {true, f.Node(f.Win), nullptr, {}, nullptr}, f.Node(f.Music));
         },
         {"?move My Catalog 1-1 -> Music 1", "!move My Catalog 1-1 -> Music 1"}},
        {"drop a group onto its own parent keeps its place",
         [](TWatchedFixture& f) {
             DropOnNode(f.Model, {true, f.Node(f.Music), nullptr, {}, nullptr}, f.Model.RootNode());
         },
         {}},
        {"drop rows: the file has no node, the folder moves",
         [](TWatchedFixture& f) {
             // Rock is a folder, so it sorts after the Music group and the Win disk at the top
             // level, landing at row 2.
             DropOnNode(f.Model, {false, nullptr, f.Node(f.Usb), {f.Notes, f.Rock}, nullptr},
                        f.Model.RootNode());
         },
         {"?move USB (/media/usb) 0-0 -> My Catalog 2", "!move USB (/media/usb) 0-0 -> My Catalog 2"}},
        {"drop onto a group row",
         [](TWatchedFixture& f) {
             DropOnRow(f.Model, {false, nullptr, f.Model.RootNode(), {f.Win}, f.Win}, f.Music);
         },
         {"?move My Catalog 1-1 -> Music 1", "!move My Catalog 1-1 -> Music 1"}},
        {"attaching a scan inserts each object whole",
         [](TWatchedFixture& f) {
             PFileObject disk = test::MakeDisk(nullptr, "/mnt/a/", "A (/mnt/a)", dtRemovable, "1");
             Make(Make(disk, "sub", okFolder), "deep", okFolder);
             PFileObject folder = Make(nullptr, "Loose", okFolder);
             TBrowseChange change;
             // One insert per object, with its subtree already attached: Loose sorts after disks
             // at row 1, then disk A before USB at row 0, in list order.
             AttachScannedObjects(f.Model, f.Node(f.Music), {folder, disk}, true, change);
         },
         {"?insert Music 1-1", "!insert Music 1-1", "?insert Music 0-0", "!insert Music 0-0"}},
        {"loading replaces the whole tree",
         [](TWatchedFixture& f) { AttachLoadedCatalog(f.Model); },
         {"?reset", "!reset"}},
        {"a new catalog replaces the whole tree",
         [](TWatchedFixture& f) { AttachNewRoot(f.Model); },
         {"?reset", "!reset"}},
    };
    for (const Case& c : cases) {
        TWatchedFixture f;
        c.edit(f);
        EXPECT_EQ(f.Observer.Log, c.log) << c.name;
        EXPECT_TRUE(f.Observer.Matches()) << c.name;
    }
}

// The fixture's USB disk mounted elsewhere, with Rock changed on it and notes.txt gone.
struct TSyncedFixture : TWatchedFixture {
    TFakeMedia Media;
    TFixedVolumeTable Volumes{{}};
    TScanOptions Options;

    TSyncedFixture()
    {
        const TVolume usb = MakeVolume("/run/media/u/USB", dtRemovable, "1234ABCD", "USB");
        Volumes.Volumes().push_back(usb);
        Media.Volume(usb);
        Media.Dir("/run/media/u/USB/Rock");
        Media.File("/run/media/u/USB/Rock/a.mp3", 111);
        Media.File("/run/media/u/USB/Live.zip", 70);
    }

    // There is no Rescan callback, since the stepwise session leaves scanning to the caller; every
    // deletion is answered yes.
    TSyncCallbacks Callbacks()
    {
        TSyncCallbacks cb;
        cb.Exists = [this](const std::string& p, bool dir) { return Media.Exists(p, dir); };
        cb.AskDelete = [](std::string_view) { return TDeleteAnswer::YesToAll; };
        cb.ConfirmDelete = [](std::string_view) { return true; };
        return cb;
    }
};

TEST(TreeObserver, SyncStepsAnnounceEachReplacement)
{
    TSyncedFixture f;
    const TBrowseSelection sel = f.Select(f.Usb, TFocus::Contents, {f.Rock, f.Notes, f.Zip});
    const TSyncCallbacks callbacks = f.Callbacks();
    TSyncSession session(f.Model, sel, f.Volumes, f.Options, callbacks);
    std::vector<std::string> scanned;
    // Next yields the path to scan next and an empty result when none is left; each path must be
    // answered by Replace before the next step.
    while (const auto path = session.Next()) {
        // Between the steps the tree stands still: a window scans on its worker here.
        EXPECT_TRUE(f.Observer.Matches());
        scanned.push_back(*path);
        session.Replace(TOwnedObject(f.Media.Scan(*path)));
    }
    const TSyncResult result = session.Finish();

    // notes.txt is missing, so it is deleted and never scanned.
    EXPECT_EQ(scanned, (std::vector<std::string>{"/run/media/u/USB/Rock", "/run/media/u/USB/Live.zip"}));
    EXPECT_EQ(result.Replaced, 2u);
    EXPECT_EQ(result.Deleted, 1u); // notes.txt, a file: no node
    // Rock leaves row 0 and its fresh copy comes back in sorted order; the archive is replaced by
    // a file, which has no node.
    EXPECT_EQ(f.Observer.Log,
              (std::vector<std::string>{"?remove USB (/media/usb) 0-0", "!remove USB (/media/usb) 0-0",
                                        "?insert USB (/media/usb) 0-0", "!insert USB (/media/usb) 0-0",
                                        "?remove USB (/media/usb) 1-1", "!remove USB (/media/usb) 1-1"}));
    EXPECT_TRUE(f.Observer.Matches());
    EXPECT_TRUE(f.StatsConsistent());
}

TEST(TreeObserver, SyncOfTheSelectedNodeInsertsTheFreshCopyBeforeRemovingTheOld)
{
    TSyncedFixture f;
    const TSyncResult r =
        SynchronizeObjects(f.Model, f.Select(f.Rock, TFocus::Tree), f.Volumes, f.Options, [&] {
            TSyncCallbacks cb = f.Callbacks();
            // Rescan is set here because the one-call SynchronizeObjects scans through the
            // callback itself.
            cb.Rescan = [&](const std::string& p, const TScanOptions&) { return f.Media.Scan(p); };
            return cb;
        }());
    EXPECT_EQ(r.Replaced, 1u);
    // The fresh Rock sorts after the old one (equal captions keep their order).
    EXPECT_EQ(f.Observer.Log,
              (std::vector<std::string>{"?insert USB (/media/usb) 1-1", "!insert USB (/media/usb) 1-1",
                                        "?remove USB (/media/usb) 0-0", "!remove USB (/media/usb) 0-0"}));
    // After the old Rock at row 0 leaves, the fresh copy moves up from row 1, and the change
    // selects it there.
    EXPECT_EQ(r.Change.Select, f.Node(f.Usb)->Children[0].get());
    EXPECT_TRUE(f.Observer.Matches());
}

TEST(TreeObserver, UnsubscribedObserversHearNothing)
{
    TWatchedFixture f;
    TMirrorObserver second(f.Model.Tree);
    f.Model.Observers.Subscribe(&second);
    // The repeated Subscribe is ignored, so the second observer logs only the two calls for group
    // A.
    f.Model.Observers.Subscribe(&second); // once only
    AddGroup(f.Model, f.Model.RootNode(), Answer("A"));
    f.Model.Observers.Unsubscribe(&second);
    AddGroup(f.Model, f.Model.RootNode(), Answer("B"));
    EXPECT_EQ(second.Log.size(), 2u);
    // The fixture's observer stays subscribed and logs both groups, four calls in all.
    EXPECT_EQ(f.Observer.Log.size(), 4u);
}

} // namespace
} // namespace dexorin
