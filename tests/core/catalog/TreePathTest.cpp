// Tree paths as users type them and as the program stores them, resolved by one walk.
#include "core/catalog/TreeNode.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace dexorin;

namespace {

// Objects and their nodes, built side by side as the catalog tree mirrors its objects.
class PathTree {
public:
    PathTree() { m_root = m_tree.AddRoot("My Catalog", m_rootObject); }
    ~PathTree() { FreeObjectTree(m_rootObject); }
    PathTree(const PathTree&) = delete;
    PathTree& operator=(const PathTree&) = delete;

    TTreeNode* Root() const { return m_root; }
    const TTree& Tree() const { return m_tree; }

    TTreeNode* Node(TTreeNode* parent, std::string_view name, TObjectKind kind = okFolder,
                    std::string_view display = {})
    {
        PFileObject o = NewObject(name, kind, true);
        o->SetDisplayName(display);
        AppendChild(parent->Data, o);
        return parent->AddChild(o);
    }
    PFileObject Row(TTreeNode* parent, std::string_view name)
    {
        PFileObject o = NewObject(name, okFile, false);
        AppendChild(parent->Data, o);
        return o;
    }

private:
    PFileObject m_rootObject = NewObject("My Catalog", okCatalog, true);
    TTree m_tree;
    TTreeNode* m_root = nullptr;
};

} // namespace

TEST(TreePath, TypedPathsFollowCaptionsSeparatorsAndCase)
{
    PathTree t;
    TTreeNode* backup = t.Node(t.Root(), "Backup", okGroup);
    TTreeNode* disk = t.Node(backup, "/media/data", okDisk, "DATA (/media/data)");
    TTreeNode* music = t.Node(disk, "Music");
    PFileObject upper = t.Row(music, "Song.mp3");
    PFileObject lower = t.Row(music, "song.mp3");
    TTreeNode* rockUpper = t.Node(backup, "Rock", okGroup);
    TTreeNode* rockLower = t.Node(backup, "rock", okGroup);
    t.Node(rockLower, "only-here");
    TTreeNode* twin = t.Node(t.Root(), "My Catalog", okGroup);
    TTreeNode* inner = t.Node(twin, "inner", okGroup);

    struct Case {
        const char* Path;
        TTreeNode* Node;
        PFileObject Row;
    } cases[] = {
        {"", t.Root(), nullptr},
        {"/", t.Root(), nullptr},
        {"\\", t.Root(), nullptr},
        {"Backup", backup, nullptr},
        {"My Catalog\\Backup", backup, nullptr},
        {"my catalog/BACKUP", backup, nullptr},
        // A caption holding the separator is typed as it is, with either separator.
        {"Backup/DATA (/media/data)/Music", music, nullptr},
        {"Backup\\DATA (/media/data)\\Music", music, nullptr},
        {"\\Backup\\\\DATA (/media/data)\\Music\\\\", music, nullptr},
        // The root's caption taken as the root's first, then as its child's.
        {"My Catalog\\My Catalog\\inner", inner, nullptr},
        {"My Catalog\\inner", inner, nullptr},
        // Exact before ignoring case, at each level, for nodes and for rows.
        {"Backup/rock", rockLower, nullptr},
        {"Backup/ROCK", rockUpper, nullptr},
        {"Backup/DATA (/media/data)/Music/song.mp3", nullptr, lower},
        {"Backup/DATA (/media/data)/Music/SONG.MP3", nullptr, upper},
        {"Backup/DATA (/media/data)/Music/song.mp3/", nullptr, lower},
        // An exact caption is followed without going back to one that matches ignoring case.
        {"Backup/Rock/only-here", nullptr, nullptr},
        {"Backup/Nope", nullptr, nullptr},
        {"Backup/Nope/song.mp3", nullptr, nullptr},
        {"Backup/DATA (", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        const TTreePathTarget found = ResolveTreePath(t.Tree(), c.Path, TTreePathForm::Typed);
        EXPECT_EQ(found.Node, c.Node);
        EXPECT_EQ(found.Object, c.Node ? c.Node->Data : c.Row);
        if (c.Row) {
            EXPECT_EQ(found.Container, music);
        } else if (c.Node) {
            EXPECT_EQ(found.Container, c.Node->Parent);
        }
    }
}

TEST(TreePath, StoredPathsLeadBackToEveryNodeEvenWithTheSeparatorInACaption)
{
    PathTree t;
    TTreeNode* disk = t.Node(t.Root(), "/media/data", okDisk, "DATA (/media/data)");
    TTreeNode* a = t.Node(disk, "a");
    const TTreeNode* c = t.Node(a, "c");
    const TTreeNode* slashed = t.Node(disk, "a\\b"); // a Linux name may hold a backslash
    const TTreeNode* deeper = t.Node(t.Node(disk, "x\\y"), "z");
    for (const TTreeNode* node : std::vector<const TTreeNode*>{t.Root(), disk, a, c, slashed, deeper}) {
        SCOPED_TRACE(TreePath(node));
        EXPECT_EQ(FindNodeByPath(TreePath(node), '\\', t.Tree()), node);
    }
    EXPECT_EQ(FindNodeByPath("My Catalog\\DATA (/media/data)\\A", '\\', t.Tree()), nullptr);
    EXPECT_EQ(FindNodeByPath("My Catalog\\", '\\', t.Tree()), nullptr);
    EXPECT_EQ(ResolveTreePath(t.Tree(), "DATA (/media/data)", TTreePathForm::Stored).Node, nullptr);
}

// Every failed reading used to be tried again ignoring case, doubling the work at each level; 40
// levels resolve at once now, found or not.
TEST(TreePath, FortyLevelsResolveInOneWalk)
{
    PathTree t;
    TTreeNode* node = t.Root();
    std::string path;
    for (int i = 0; i < 40; ++i) {
        node = t.Node(node, "d");
        path += "d/";
    }
    const PFileObject leaf = t.Row(node, "leaf.txt");
    EXPECT_EQ(ResolveTreePath(t.Tree(), path, TTreePathForm::Typed).Node, node);
    EXPECT_EQ(ResolveTreePath(t.Tree(), path + "LEAF.TXT", TTreePathForm::Typed).Object, leaf);
    EXPECT_EQ(ResolveTreePath(t.Tree(), path + "nope", TTreePathForm::Typed).Object, nullptr);
    EXPECT_EQ(ResolveTreePath(t.Tree(), "d/" + path + "d", TTreePathForm::Typed).Object, nullptr);
}
