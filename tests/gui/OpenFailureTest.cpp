// Opening a file, a folder or the manual where no program is set up for it: the desktop's opener
// ends with a failure status, and the user is told which path it was, with a way to copy it.

#include "gui/Prompter.h"
#include "gui/main/TrayAndShellCommands.h"
#include "gui/platform/DesktopServices.h"
#include "tests/gui/FakeXdgOpen.h"
#include "tests/gui/GuiFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

using namespace dexorin;
using namespace dexorin::gui;
using namespace dexorin::gui::test;

namespace {
class OpenFailure : public GuiFixture {};

struct FailurePrompter : Prompter {
    QStringList Texts, Paths;
    void showError(QWidget*, const QString&) override {}
    bool askYesNo(QWidget*, const QString&) override { return false; }
    void showOpenFailed(QWidget*, const QString& text, const QString& path) override
    {
        Texts << text;
        Paths << path;
    }
};
} // namespace

// Only a failure status counts: 0 is silence, whatever the opener did meanwhile.
TEST_F(OpenFailure, TheDesktopReportsThePathWhenXdgOpenEndsWithAFailure)
{
    QTemporaryDir media;
    const std::string file = (media.path() + "/song one.mp3").toStdString();
    for (const int status : {0, 3, 4}) {
        SCOPED_TRACE(status);
        FakeXdgOpen opener(status);
        QObject window;
        std::vector<std::string> reported;
        const std::unique_ptr<DesktopServices> desktop = makeSessionDesktopServices();
        desktop->FailureContext = &window;
        desktop->OpenFailed = [&](const std::string& path) { reported.push_back(path); };
        desktop->openWithDefaultApplication(file);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.opened().isEmpty(); }, 10000));
        EXPECT_EQ(opener.opened(), QStringList{QString::fromStdString(file)});
        if (status == 0) {
            QTest::qWait(300); // the process ends; nothing may follow
            EXPECT_TRUE(reported.empty());
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !reported.empty(); }, 10000));
            EXPECT_EQ(reported, std::vector<std::string>{file});
        }
    }
}

// F1 without a program for HTML: the message names the manual.
TEST_F(OpenFailure, HelpWithoutABrowserSaysWhichManualItTriedToOpen)
{
    FailurePrompter prompter;
    setPrompter(&prompter);
    FakeXdgOpen opener(3);
    const auto w = Show();
    Child<QAction>(w.get(), "mmiHelpContents")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompter.Paths.isEmpty(); }, 10000));
    EXPECT_TRUE(prompter.Paths[0].endsWith(QLatin1String("manual/index.html")))
        << prompter.Paths[0].toStdString();
    EXPECT_TRUE(prompter.Texts[0].contains(prompter.Paths[0]));
    ASSERT_EQ(opener.opened().size(), 1);
    EXPECT_EQ(QUrl(opener.opened()[0]).toLocalFile(), prompter.Paths[0]);
    setPrompter(nullptr);
}

// The message box itself: Copy Path puts the path on the clipboard and leaves the box open; Close
// ends it.
TEST_F(OpenFailure, TheMessageCopiesThePath)
{
    QGuiApplication::clipboard()->clear();
    int copies = 0;
    std::function<void()> act = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return QTimer::singleShot(20, act);
        if (copies++ == 0) {
            box->findChild<QPushButton*>(QStringLiteral("btnCopyPath"))->click();
            QTimer::singleShot(20, act);
        } else {
            box->button(QMessageBox::Close)->click();
        }
    };
    QTimer::singleShot(0, act);
    prompter().showOpenFailed(nullptr, QStringLiteral("No program could open it."),
                              QStringLiteral("/media/x/a b.pdf"));
    EXPECT_EQ(copies, 2);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("/media/x/a b.pdf"));
}
