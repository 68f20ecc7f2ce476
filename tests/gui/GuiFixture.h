#pragma once
// A main window on a settings file and a program data folder of the test's own.

#include "core/settings/IniFile.h"
#include "gui/main/MainWindow.h"

#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace dexorin::gui::test {

// The build tree's program data folder (the build stages Languages/ beside the executables).
inline std::string ProgramFolder()
{
    return std::string(DEXORIN_BIN_DIR) + "/";
}

class GuiFixture : public ::testing::Test {
protected:
    QTemporaryDir m_dir;

    [[nodiscard]] std::string Path(const char* name) const
    {
        return (m_dir.path() + "/" + name).toStdString();
    }
    [[nodiscard]] std::string SettingsPath() const { return Path("Dexorin.ini"); }

    void WriteSettings(const std::string& text) const
    {
        ASSERT_TRUE(TIniFile::FromText(text).SaveToFile(SettingsPath()));
    }

    [[nodiscard]] StartOptions Start() const
    {
        StartOptions start;
        start.SettingsPath = SettingsPath();
        start.ProgramFolder = ProgramFolder();
        return start;
    }

    // A window shown and active, with its first selection made.
    std::unique_ptr<MainWindow> Show(StartOptions start)
    {
        auto window = std::make_unique<MainWindow>(std::move(start));
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->updateCommandStates();
        return window;
    }

    std::unique_ptr<MainWindow> Show() { return Show(Start()); }
};

// The title the window system shows: Qt's modified mark in place of "[*]".
inline QString ShownTitle(const QWidget* window)
{
    return window->windowHandle() ? window->windowHandle()->title() : QString();
}

template <typename T>
T* Child(const QObject* window, const char* name)
{
    T* child = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

} // namespace dexorin::gui::test
