// Which catalog the window opens once it is shown: the one named on the command line, else the
// last one when AutoOpenLastCat is on; a missing file opens nothing, an unreadable one says so.

#include "gui/Prompter.h"
#include "tests/core/browse/BrowseFixture.h"
#include "tests/gui/GuiFixture.h"

#include <QLabel>
#include <fstream>

using namespace dexorin;
using namespace dexorin::gui;
using namespace dexorin::gui::test;

namespace {
class RecordingPrompter : public Prompter {
public:
    void showError(QWidget*, const QString& text) override { Errors << text; }
    bool askYesNo(QWidget*, const QString& text) override
    {
        Errors << text;
        return false;
    }
    QStringList Errors;
};

class OpenAtStart : public GuiFixture {
protected:
    void SetUp() override
    {
        setPrompter(&m_prompter);
        dexorin::test::TBrowseFixture f;
        ASSERT_TRUE(f.Catalog.SaveToFile(Path("music.zkc"), *f.Root, f.Model.Tree.NodeCount()));
        std::ofstream(Path("broken.zkc")) << "not a catalog";
    }
    void TearDown() override { setPrompter(nullptr); }

    RecordingPrompter m_prompter;
};
} // namespace

TEST_F(OpenAtStart, CommandLineThenLastCatalog)
{
    const struct {
        const char* settings;
        const char* argument; // nullptr: none
        bool opensMusic;
        bool error;
    } cases[] = {
        {"", nullptr, false, false},
        {"[General]\nLastCatalog=@music.zkc\n", nullptr, true, false},
        {"[General]\nLastCatalog=@music.zkc\n[Catalogs]\nAutoOpenLastCat=0\n", nullptr, false, false},
        {"[General]\nLastCatalog=@missing.zkc\n", nullptr, false, false},
        {"[Catalogs]\nAutoOpenLastCat=0\n", "@music.zkc", true, false},
        {"[General]\nLastCatalog=@broken.zkc\n", "@music.zkc", true, false},
        {"", "@missing.zkc", false, false},
        {"", "@broken.zkc", false, true},
    };
    const auto expand = [this](std::string text) {
        for (std::size_t at; (at = text.find('@')) != std::string::npos;)
            text.replace(at, 1, Path(""));
        return text;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.settings) + " / " + (c.argument ? c.argument : "-"));
        m_prompter.Errors.clear();
        WriteSettings(expand(c.settings));
        StartOptions start = Start();
        if (c.argument) start.CatalogPath = expand(c.argument);
        const auto w = Show(start);
        // The catalog opens in the first turn of the event loop after showing.
        QCoreApplication::processEvents();
        EXPECT_EQ(w->browse().Catalog.FileName == Path("music.zkc"), c.opensMusic);
        EXPECT_EQ(ShownTitle(w.get()) == "Dexorin 1.20", !c.opensMusic);
        EXPECT_EQ(m_prompter.Errors, c.error ? QStringList{"Unable to open this file!"} : QStringList{});
        // Whatever happened, the window shows a catalog with its root selected.
        ASSERT_NE(w->selectedNode(), nullptr);
        EXPECT_EQ(w->selectedNode(), w->browse().RootNode());
        EXPECT_EQ(Child<QLabel>(w.get(), "lbAddress")->text(), "  My Catalog");
    }
}
