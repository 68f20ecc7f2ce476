// The object list models: sort order, selections kept across a sort, consistency while the tree
// changes under a listing, deferred file-type icons, the bookmark model, and fitted texts.

#include "core/browse/Editing.h"
#include "core/settings/MessageTable.h"
#include "gui/models/BookmarksModel.h"
#include "gui/models/ListDelegate.h"
#include "gui/models/ObjectListModels.h"
#include "tests/core/browse/BrowseFixture.h"
#include "tests/gui/GuiFixture.h"
#include "tests/gui/ModelTester.h"
#include "tests/gui/Wait.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QToolTip>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>

using namespace dexorin;
using namespace dexorin::gui;
using dexorin::gui::test::TesterFailures;
using dexorin::test::Make;
using dexorin::test::TBrowseFixture;

namespace {
// 2^30 = 1,073,741,824 as a 64-bit value, so products such as 9 * kGiB do not overflow int.
constexpr std::int64_t kGiB = std::int64_t(1) << 30;
constexpr int kNameSection = 0;
constexpr int kSizeSection = 2; // Name, Ext, Size, Date, Attributes

// Joins the captions in row order with commas; an empty model gives an empty string.
std::string captions(const ObjectListModel& model)
{
    std::string text;
    for (int row = 0; row < model.rowCount(); ++row)
        text += (row ? "," : "") + std::string(ObjectCaption(*model.objectAt(row)));
    return text;
}

// Only rows selected as a whole count, looked up under the top-level parent, in row order.
std::string selectedCaptions(const ObjectListModel& model, const QItemSelectionModel& selection)
{
    std::string text;
    for (int row = 0; row < model.rowCount(); ++row)
        if (selection.isRowSelected(row, {}))
            text += (text.empty() ? "" : ",") + std::string(ObjectCaption(*model.objectAt(row)));
    return text;
}

// A group holding one of each container kind and files around the 32-bit size limits.
struct Mixed {
    // The file sizes straddle 2^32: under.bin is 4,294,967,295 and big.bin is 4,294,967,297, so a
    // size kept in 32 bits would wrap big.bin to 1 and put it before tiny.txt.
    Mixed()
    {
        Root = Make(nullptr, "root", okGroup);
        Objects.push_back(Root);
        Make(Root, "f-folder", okFolder, 1);
        Make(Root, "A-folder", okFolder, 9 * kGiB);
        Make(Root, "g-group", okGroup);
        Make(Root, "z.zip", okArchive, 5 * kGiB);
        Make(Root, "big.bin", okFile, 4 * kGiB + 1);
        Make(Root, "under.bin", okFile, 4 * kGiB - 1);
        Make(Root, "huge.iso", okFile, 8 * kGiB);
        Make(Root, "tiny.txt", okFile, 10);
    }
    // Frees what Objects holds; copying is deleted, so the same objects can never be freed by two
    // destructors.
    ~Mixed() { FreeObjects(Objects); }
    Mixed(const Mixed&) = delete;
    Mixed& operator=(const Mixed&) = delete;

    PFileObject Root;
    TObjectList Objects; // owns Root for the destructor
};
} // namespace

TEST(ObjectListModel, SortsContainersFirstAndSizesAcrossFourGiB)
{
    const TMessageTable messages;
    Mixed m;
    ContentsModel model(messages, nullptr);
    model.setContainer(m.Root);
    // Containers come first, groups before folders before the archive, then files by caption.
    EXPECT_EQ(captions(model), "g-group,A-folder,f-folder,z.zip,big.bin,huge.iso,tiny.txt,under.bin");

    struct Step {
        int section;
        const char* order;
    } steps[] = {
        {kSizeSection, "g-group,A-folder,f-folder,z.zip,tiny.txt,under.bin,big.bin,huge.iso"},
        // Again: reversed for files and archives, containers stay first in caption order.
        {kSizeSection, "g-group,A-folder,f-folder,z.zip,huge.iso,big.bin,under.bin,tiny.txt"},
        // Another column starts ascending again.
        {kNameSection, "g-group,A-folder,f-folder,z.zip,big.bin,huge.iso,tiny.txt,under.bin"},
        {kNameSection, "g-group,A-folder,f-folder,z.zip,under.bin,tiny.txt,huge.iso,big.bin"},
    };
    for (const Step& s : steps) {
        // Each step also checks that the clicked column becomes the sort section.
        model.clickHeader(s.section);
        EXPECT_EQ(captions(model), s.order);
        EXPECT_EQ(model.sortSection(), s.section);
    }
    // The last two steps clicked Name twice, so the order ends descending.
    EXPECT_TRUE(model.sortKey().Descending);
    // Sizes above 4 GiB show whole; a group shows its marker instead.
    EXPECT_EQ(model.data(model.index(model.rowCount() - 1, kSizeSection), Qt::DisplayRole).toString(),
              "4,294,967,297");
    // Row 0 is always g-group, since containers stay first.
    EXPECT_EQ(model.data(model.index(0, kSizeSection), Qt::DisplayRole).toString(), "<GROUP>");
    // Names show without their extension, which has its own column.
    EXPECT_EQ(model.data(model.index(3, kNameSection), Qt::DisplayRole).toString(), "z");
    EXPECT_EQ(model.data(model.index(3, 1), Qt::DisplayRole).toString(), "zip");
}

// A hidden file's leading dot belongs to its name: the Ext column stays empty for it.
TEST(ObjectListModel, DotFilesKeepTheirWholeName)
{
    const TMessageTable messages;
    const PFileObject root = Make(nullptr, "root", okGroup);
    Make(root, ".hidden_note", okFile, 1);
    Make(root, ".config.bak", okFile, 2);
    ContentsModel model(messages, nullptr);
    model.setContainer(root);
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown << model.data(model.index(row, kNameSection), Qt::DisplayRole).toString() + "|" +
                     model.data(model.index(row, 1), Qt::DisplayRole).toString();
    // Rows are sorted as text first, because only the name/extension split is checked here, not
    // the row order.
    shown.sort();
    // ".config.bak" splits at its last dot after the leading one, giving ".config" and "bak";
    // ".hidden_note" has no other dot, so its extension is empty.
    EXPECT_EQ(shown, (QStringList{".config|bak", ".hidden_note|"}));
    // The root is not owned by any fixture here, so it is wrapped in a list to be freed.
    TObjectList objects{root};
    FreeObjects(objects);
}

TEST(ObjectListModel, SortKeepsSelectionAndCurrentRowOnTheirObjects)
{
    const TMessageTable messages;
    Mixed m;
    ContentsModel model(messages, nullptr);
    // The collector is installed before the tester, so the tester's warnings, reported in Warning
    // mode, become messages the test can check.
    TesterFailures failures;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.setContainer(m.Root);
    QItemSelectionModel selection(&model);
    // Returns -1 for a caption not listed, which gives an invalid index.
    const auto rowOf = [&](const char* caption) {
        for (int row = 0; row < model.rowCount(); ++row)
            if (ObjectCaption(*model.objectAt(row)) == caption) return row;
        return -1;
    };
    for (const char* c : {"tiny.txt", "A-folder"})
        selection.select(model.index(rowOf(c), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // NoUpdate moves the current index without touching the selection.
    selection.setCurrentIndex(model.index(rowOf("huge.iso"), 0), QItemSelectionModel::NoUpdate);

    // Two size clicks reorder the rows to
    // g-group,A-folder,f-folder,z.zip,huge.iso,big.bin,under.bin,tiny.txt: tiny.txt goes from row
    // 6 to row 7, so the selection keeps its object only if the model moves the persistent indexes
    // the selection model holds.
    model.clickHeader(kSizeSection);
    model.clickHeader(kSizeSection);

    EXPECT_EQ(selectedCaptions(model, selection), "A-folder,tiny.txt");
    EXPECT_EQ(ObjectCaption(*model.objectAt(selection.currentIndex().row())), "huge.iso");
    EXPECT_EQ(failures.messages(), std::vector<std::string>{});
}

// The contents of USB while the tree around it changes: rows always match the container's
// children, and a listing never outlives its container's place in the tree.
TEST(ObjectListModel, ContentsFollowTheTreeUnderTheTester)
{
    // Builds a prompt callback that always answers with the given text; it names the group added
    // below.
    const auto answer = [](std::string text) {
        return [text](std::string_view) { return std::optional<std::string>(text); };
    };
    struct Case {
        const char* name;
        std::function<void(TBrowseFixture&)> edit;
        // Set for edits that take the listed container out of the tree, after which the listing
        // must be empty.
        bool emptied = false;
    } cases[] = {
        {"remove a sub-container",
         [](TBrowseFixture& f) {
             TBrowseSelection s;
             s.Focus = TFocus::Contents;
             s.Node = f.Node(f.Usb);
             // Removes Zip and Rock from USB's contents, with the confirmation answering yes.
             s.SelectedItems = {f.Zip, f.Rock};
             s.FocusedItem = f.Zip;
             TSearchResults none;
             RemoveObjects(f.Model, acContents, s, none, [] { return true; });
         }},
        {"remove the listed container",
         [](TBrowseFixture& f) {
             TBrowseSelection s;
             s.Focus = TFocus::Tree;
             s.Node = f.Node(f.Music);
             TSearchResults none;
             // Removing Music from the tree takes USB with it, so the listing must drop its
             // container.
             RemoveObjects(f.Model, acTree, s, none, [] { return true; });
         },
         true},
        {"move a row out",
         [](TBrowseFixture& f) {
             DropOnNode(f.Model, {false, nullptr, f.Node(f.Usb), {f.Rock}, nullptr}, f.Model.RootNode());
         }},
        {"move a node in",
         [](TBrowseFixture& f) {
             // Moves the Photos node under USB, so a row appears in the listing.
             DropOnNode(f.Model, {true, f.Node(f.Photos), nullptr, {}, nullptr}, f.Node(f.Usb));
         }},
        {"attach scanned folders",
         [](TBrowseFixture& f) {
             TBrowseChange change;
             // Attaches a newly made folder under USB, as a scan would.
             AttachScannedObjects(f.Model, f.Node(f.Usb), {Make(nullptr, "Scanned", okFolder)}, true, change);
         }},
        {"add a group elsewhere",
         [&](TBrowseFixture& f) { AddGroup(f.Model, f.Model.RootNode(), answer("New")); }},
        {"load again", [](TBrowseFixture& f) { AttachLoadedCatalog(f.Model); }, true},
    };
    const TMessageTable messages;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the fixture, model and tester, so it is destroyed after them and still
        // collects anything the tester reports during teardown.
        TesterFailures failures;
        TBrowseFixture f;
        ContentsModel model(messages, nullptr);
        model.setBrowseModel(&f.Model);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        model.setContainer(f.Usb);
        // Sorting by size first makes row order differ from child order, so every edit has to be
        // mapped into the sorted rows.
        model.clickHeader(kSizeSection);

        c.edit(f);

        EXPECT_EQ(failures.messages(), std::vector<std::string>{});
        if (c.emptied) {
            EXPECT_EQ(model.container(), nullptr);
            EXPECT_EQ(model.rowCount(), 0);
            continue;
        }
        // The rows may arrive after the edit, so the count is polled for up to 5000 ms.
        WAIT_EQ_FOR(std::size_t(model.rowCount()), f.Usb->ChildCount(), 5000);
        for (int row = 0; row < model.rowCount(); ++row)
            EXPECT_EQ(model.objectAt(row)->Parent, f.Usb) << row;
    }
}

TEST(ObjectListModel, ResultsSortTheirOwnListSoRowsArePositions)
{
    TBrowseFixture f;
    const TMessageTable messages;
    ResultsModel model(messages, nullptr);
    TesterFailures failures;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    // Each result pairs an object with the path shown in column 2.
    model.setResults({{f.Notes, "My Catalog\\Music\\USB (/media/usb)"},
                      {f.B, "My Catalog\\Music\\USB (/media/usb)\\Rock"},
                      {f.P, "My Catalog\\Win (D:)\\Photos"}});
    // Two clicks sort by size descending.
    model.clickHeader(3); // Name, Ext, Path, Size: by size
    model.clickHeader(3);
    EXPECT_EQ(captions(model), "b.mp3,notes.txt,p.jpg");
    for (int row = 0; row < model.rowCount(); ++row)
        EXPECT_EQ(model.results().Object(std::size_t(row)), model.objectAt(row));
    // Row 0 is now b.mp3, and its path column shows its own path.
    EXPECT_EQ(model.data(model.index(0, 2), Qt::DisplayRole).toString(),
              "My Catalog\\Music\\USB (/media/usb)\\Rock");
    EXPECT_EQ(failures.messages(), std::vector<std::string>{});
}

// The first request for a file's icon answers with the generic image and looks the type up
// afterwards, once per extension; the rows are then announced again.
TEST(ObjectListModel, FileTypeIconsArriveAfterTheRows)
{
    TBrowseFixture f;
    const TMessageTable messages;
    ContentsModel model(messages, nullptr);
    model.setContainer(f.Rock); // a.mp3, b.mp3
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    for (int row = 0; row < model.rowCount(); ++row)
        (void)model.data(model.index(row, 0), Qt::DecorationRole);
    // The icon lookup is deferred, so no change is announced during the data calls themselves.
    EXPECT_EQ(changed.count(), 0);
    // Both files end in mp3, so one lookup serves them and exactly one dataChanged is expected;
    // its third argument lists the changed roles, here only the icon.
    WAIT_EQ_FOR(changed.count(), 1, 5000);
    EXPECT_EQ(changed.at(0).at(2).value<QList<int>>(), QList<int>{Qt::DecorationRole});
    for (int row = 0; row < model.rowCount(); ++row)
        (void)model.data(model.index(row, 0), Qt::DecorationRole);
    // Lets any queued lookup run; a known extension must not start another one.
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1); // the extension is known now
}

TEST(ObjectListModel, BookmarksUnderTheTester)
{
    // Each entry is "name=path": the name is displayed and the path is the tool tip.
    std::vector<std::string> list{"fav=My Catalog\\Music", "work=My Catalog\\Win (D:)"};
    BookmarksModel model;
    TesterFailures failures;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.setList(&list);
    EXPECT_EQ(model.data(model.index(1), Qt::DisplayRole).toString(), "work");
    EXPECT_EQ(model.data(model.index(1), Qt::ToolTipRole).toString(), "My Catalog\\Win (D:)");
    // The hovered row is shown underlined.
    model.setHoveredRow(1);
    EXPECT_TRUE(model.data(model.index(1), Qt::FontRole).value<QFont>().underline());
    list.pop_back();
    // After the list shrinks to one entry, refresh rereads it through the pointer, and hovered row
    // 1 no longer exists, so it resets to -1.
    model.refresh();
    EXPECT_EQ(model.hoveredRow(), -1);
    // A null list gives no rows.
    model.setList(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(failures.messages(), std::vector<std::string>{});
}

TEST(ListDelegate, FitsTextsWithTwoDots)
{
    const QFontMetrics metrics(QFont{});
    const QString text = QStringLiteral("a long file name");
    // A width equal to the text's own advance leaves it unchanged.
    EXPECT_EQ(ListDelegate::fitted(text, metrics, metrics.horizontalAdvance(text)), text);
    const QString cut =
        ListDelegate::fitted(text, metrics, metrics.horizontalAdvance(QStringLiteral("a long..")));
    EXPECT_EQ(cut, "a long..");
    // Even at width 1 the first character stays before the two dots, so the result can be wider
    // than asked.
    EXPECT_EQ(ListDelegate::fitted(text, metrics, 1), "a..");
}

// Hovering a cell: a cut text shows whole as the tool tip, a model's own tip wins, a text that
// fits shows none.
TEST(ListDelegate, CutCellsShowTheirWholeTextAsToolTip)
{
    struct Case {
        const char* Text;
        const char* ModelTip;
        const char* Shown;
    };
    const Case cases[] = {
        {"a.txt", nullptr, ""},
        {"a rather long file name that cannot fit.txt", nullptr,
         "a rather long file name that cannot fit.txt"},
        {"a rather long file name that cannot fit.txt", "/media/usb/a rather long",
         "/media/usb/a rather long"},
    };
    QStandardItemModel model;
    for (const Case& c : cases) {
        auto* item = new QStandardItem(QString::fromUtf8(c.Text));
        if (c.ModelTip) item->setToolTip(QString::fromUtf8(c.ModelTip));
        model.appendRow(item);
    }
    QTreeView view;
    view.setModel(&model);
    // The view takes ownership of the delegate as its parent.
    view.setItemDelegate(new ListDelegate(&view));
    view.header()->setStretchLastSection(false); // as in the window's lists
    // The column is "a.txt" plus 40 pixels wide, so only the first row fits; stretching is off so
    // this width is kept.
    view.header()->resizeSection(0,
                                 QFontMetrics(view.font()).horizontalAdvance(QStringLiteral("a.txt")) + 40);
    view.resize(400, 200);
    view.show();
    // The view must be exposed before visual rects and tool tips are meaningful.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (int row = 0; row < model.rowCount(); ++row) {
        SCOPED_TRACE(row);
        // Hiding any earlier tip first makes isVisible reflect only this row's help event.
        QToolTip::hideText();
        const QPoint at = view.visualRect(model.index(row, 0)).center();
        // A tool tip help event carries both the viewport position and the global one, as Qt sends
        // it.
        QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &help);
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), QString::fromUtf8(cases[row].Shown));
    }
    QToolTip::hideText();
}

// A path cut in its middle keeps its end, where the file's own folder is; other texts keep their
// start.
TEST(ListDelegate, PathsAreCutInTheirMiddle)
{
    // Exposes the text that initStyleOption leaves in the option for a cell of the given width.
    struct Shown : ListDelegate {
        QString text(const QModelIndex& index, int width) const
        {
            QStyleOptionViewItem option;
            option.rect = QRect(0, 0, width, 20);
            initStyleOption(&option, index);
            return option.text;
        }
    };
    const QString path = QStringLiteral("/media/usb/Music/Rock/Live/Albums/2019");
    QStandardItemModel model;
    model.appendRow({new QStandardItem(path), new QStandardItem(path)});
    // Only column 1 asks to be cut in its middle; column 0 keeps the default cut at the end.
    model.setData(model.index(0, 1), true, kElideMiddleRole);
    // Half the path's width forces both cells to be cut.
    const int width = QFontMetrics(QFont{}).horizontalAdvance(path) / 2;
    const QString start = Shown().text(model.index(0, 0), width);
    const QString middle = Shown().text(model.index(0, 1), width);
    EXPECT_TRUE(start.startsWith(QStringLiteral("/media")) && start.endsWith(QStringLiteral("..")))
        << start.toStdString();
    EXPECT_TRUE(middle.startsWith(QLatin1Char('/')) && middle.endsWith(QStringLiteral("/2019")))
        << middle.toStdString();
    // The middle cut must really shorten the path, not only keep both ends.
    EXPECT_LT(middle.size(), path.size());
}
