// The contents header: its column menu, the Select Columns dialog (Cancel changes nothing, OK
// applies) and the layout kept across a restart.

#include "core/settings/IniFile.h"
#include "tests/core/browse/BrowseFixture.h"
#include "tests/gui/GuiFixture.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeView>
#include <functional>

using namespace dexorin;
using namespace dexorin::gui;
using namespace dexorin::gui::test;

namespace {
class ColumnsWindow : public GuiFixture {};

// "Name:200,Ext:60,..." as the header shows it.
QString headerText(const QTreeView* list)
{
    const QHeaderView* header = list->header();
    QStringList sections;
    for (int s = 0; s < header->count(); ++s)
        sections.append(list->model()->headerData(s, Qt::Horizontal).toString() + ":" +
                        QString::number(header->sectionSize(s)));
    return sections.join(",");
}

// Runs the Select Columns dialog of the contents header: work is done on it once it shows.
void selectColumns(MainWindow& w, const std::function<void(QDialog&)>& work)
{
    bool done = false;
    QTimer::singleShot(0, &w, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName(), "frmSelectColumns");
        work(*dialog);
        done = true;
    });
    Child<QAction>(&w, "pmiPluginsColumns")->trigger();
    EXPECT_TRUE(done);
}

void click(QDialog& d, const char* button)
{
    Child<QPushButton>(&d, button)->click();
}
} // namespace

TEST_F(ColumnsWindow, MenuTogglesAndSelectColumnsCancelAndOk)
{
    const auto w = Show();
    auto* files = Child<QTreeView>(w.get(), "lbFiles");
    const QString designed = headerText(files);
    EXPECT_EQ(designed, "Name:200,Ext:60,Size:120,Date:120,Attributes:80");

    Child<QAction>(w.get(), "pmiPluginsExt")->trigger();
    Child<QAction>(w.get(), "pmiPluginsAudioArtist")->trigger();
    Child<QAction>(w.get(), "pmiPluginsName")->trigger(); // Name always stays
    EXPECT_EQ(headerText(files), "Name:200,Size:120,Date:120,Attributes:80,Artist:80");
    EXPECT_TRUE(Child<QAction>(w.get(), "pmiPluginsName")->isChecked());
    Child<QAction>(w.get(), "pmiPluginsExt")->trigger();
    Child<QAction>(w.get(), "pmiPluginsAudioArtist")->trigger();
    ASSERT_EQ(headerText(files), designed);

    // Hiding, moving and typing a width, then Cancel: the header is as it was.
    selectColumns(*w, [](QDialog& d) {
        auto* list = Child<QListWidget>(&d, "clbColumns");
        list->setCurrentRow(1); // Ext
        click(d, "btnHide");
        list->setCurrentRow(2); // Size
        click(d, "btnMoveDown");
        Child<QSpinBox>(&d, "edWidth")->setValue(333);
        click(d, "bbCancel");
    });
    EXPECT_EQ(headerText(files), designed);

    selectColumns(*w, [](QDialog& d) {
        auto* list = Child<QListWidget>(&d, "clbColumns");
        list->setCurrentRow(1);
        click(d, "btnHide");
        list->setCurrentRow(2);
        click(d, "btnMoveDown");
        Child<QSpinBox>(&d, "edWidth")->setValue(333);
        click(d, "bbOk");
    });
    EXPECT_EQ(headerText(files), "Name:200,Date:120,Size:333,Attributes:80");
    EXPECT_FALSE(Child<QAction>(w.get(), "pmiPluginsExt")->isChecked());
}

TEST_F(ColumnsWindow, LayoutSurvivesARestart)
{
    {
        const auto w = Show();
        QHeaderView* header = Child<QTreeView>(w.get(), "lbFiles")->header();
        header->resizeSection(2, 250); // as a drag of Size's edge would
        Q_EMIT header->sectionClicked(2);
        Q_EMIT header->sectionClicked(2); // by size, descending
        w->close();
    }
    TIniFile ini;
    ASSERT_TRUE(ini.LoadFromFile(SettingsPath()));
    EXPECT_EQ(ini.ReadString("FileColumns", "Size", ""), "2|250");

    const auto w = Show();
    auto* files = Child<QTreeView>(w.get(), "lbFiles");
    EXPECT_EQ(headerText(files), "Name:200,Ext:60,Size:250,Date:120,Attributes:80");
    EXPECT_EQ(files->header()->sortIndicatorSection(), 2);
    EXPECT_EQ(files->header()->sortIndicatorOrder(), Qt::DescendingOrder);
}

// Information and plug-in columns and the order chosen come back at the next start, the plug-in
// column with the catalog that has its plug-in.
TEST_F(ColumnsWindow, ChosenColumnsAndTheirOrderSurviveARestart)
{
    dexorin::test::TBrowseFixture f;
    TPluginEntry media{"media.wdx", "", kPluginRecordType, 0, {}};
    media.Fields = {{"Codec",
                     "media.wdx\x11"
                     "Codec",
                     8,
                     0,
                     {}}};
    f.Catalog.PluginList = {media};
    ASSERT_TRUE(f.Catalog.SaveToFile(Path("plugins.zkc"), *f.Root, f.Model.Tree.NodeCount()));
    const QString chosen = "Name:200,Ext:60,Date:120,Size:120,Attributes:80,Artist:80,Codec:80";
    {
        const auto w = Show();
        ASSERT_TRUE(w->openCatalog(Path("plugins.zkc")));
        Child<QAction>(w.get(), "pmiPluginsAudioArtist")->trigger();
        QMenu* sub = Child<QMenu>(w.get(), "pmFilesColumns")->actions().last()->menu();
        ASSERT_NE(sub, nullptr);
        sub->actions().at(0)->trigger(); // Codec
        selectColumns(*w, [](QDialog& d) {
            Child<QListWidget>(&d, "clbColumns")->setCurrentRow(2); // Size
            click(d, "btnMoveDown");
            click(d, "bbOk");
        });
        ASSERT_EQ(headerText(Child<QTreeView>(w.get(), "lbFiles")), chosen);
        w->close();
    }
    const auto w = Show();
    QCoreApplication::processEvents(); // the last catalog opens
    ASSERT_EQ(w->browse().Catalog.FileName, Path("plugins.zkc"));
    EXPECT_EQ(headerText(Child<QTreeView>(w.get(), "lbFiles")), chosen);
}

// Each content plug-in of the catalog with fields gets a sub-menu after the fixed items; a
// field named "-" is a separator there, and a plug-in without fields adds nothing.
TEST_F(ColumnsWindow, PluginSubMenusFollowTheOpenCatalog)
{
    dexorin::test::TBrowseFixture f;
    TPluginEntry media{"media.wdx", "", kPluginRecordType, 0, {}};
    media.Fields = {{"Bitrate",
                     "media.wdx\x11"
                     "Bitrate",
                     2,
                     0,
                     {}},
                    {"-", "media.wdx\x11-", 2, 1, {}},
                    {"Codec",
                     "media.wdx\x11"
                     "Codec",
                     8,
                     2,
                     {}}};
    f.Catalog.PluginList = {media, TPluginEntry{"empty.wdx", "", kPluginRecordType, 0, {}}};
    ASSERT_TRUE(f.Catalog.SaveToFile(Path("plugins.zkc"), *f.Root, f.Model.Tree.NodeCount()));
    const auto w = Show();
    ASSERT_TRUE(w->openCatalog(Path("plugins.zkc")));

    auto* menu = Child<QMenu>(w.get(), "pmFilesColumns");
    const QList<QAction*> items = menu->actions();
    const qsizetype plugins = items.indexOf(Child<QAction>(w.get(), "N7")) + 1;
    ASSERT_EQ(items.size(), plugins + 1);
    QMenu* sub = items.at(plugins)->menu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->title(), "MEDIA");
    ASSERT_EQ(sub->actions().size(), 3);
    EXPECT_TRUE(sub->actions().at(1)->isSeparator());

    sub->actions().at(2)->trigger(); // Codec
    auto* files = Child<QTreeView>(w.get(), "lbFiles");
    EXPECT_EQ(headerText(files), "Name:200,Ext:60,Size:120,Date:120,Attributes:80,Codec:80");
}
