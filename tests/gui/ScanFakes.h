#pragma once
// Fakes for the add, synchronise and open-on-media commands: a desktop that records what it was
// asked, a prompter with scripted answers, and a hold that stops a scan at its first file until
// the progress window resumes or aborts it.

#include "gui/Prompter.h"
#include "gui/dialogs/ScanProgressDialog.h"
#include "gui/platform/DesktopServices.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dexorin::gui::test {

struct FakeDesktop : DesktopServices {
    struct Shown {
        std::string Folder, Item, Program;
    };
    std::vector<std::string> Opened;
    std::vector<Shown> ShownInFileManager;
    std::vector<std::string> Ejected;

    void openWithDefaultApplication(const std::string& path) override { Opened.push_back(path); }
    void showInFileManager(const std::string& folder, const std::string& item,
                           const std::string& explorerProgram) override
    {
        ShownInFileManager.push_back({folder, item, explorerProgram});
    }
    void eject(const std::string& mountPoint, const std::string&) override { Ejected.push_back(mountPoint); }
};

struct ScriptedPrompter : Prompter {
    std::vector<QString> Errors, Warnings, Questions, Reports, OpenFailures;
    bool YesNoAnswer = false;
    bool AbortAnswer = false;
    int AbortQuestions = 0;
    std::function<void()> OnAbortQuestion; // runs while the question is open
    QMessageBox::StandardButton ToAllAnswer = QMessageBox::Cancel;
    int ToAllQuestions = 0;

    void showError(QWidget*, const QString& text) override { Errors.push_back(text); }
    bool askYesNo(QWidget*, const QString& text) override
    {
        Questions.push_back(text);
        return YesNoAnswer;
    }
    bool askConfirmation(QWidget*, const QString&, const QString&) override
    {
        ++AbortQuestions;
        if (OnAbortQuestion) OnAbortQuestion();
        return AbortAnswer;
    }
    void showWarning(QWidget*, const QString& text) override { Warnings.push_back(text); }
    void showOpenFailed(QWidget*, const QString&, const QString& path) override
    {
        OpenFailures.push_back(path);
    }
    void showReport(QWidget*, const QString&, const QString& text, const QString&) override
    {
        Reports.push_back(text);
    }
    QMessageBox::StandardButton askYesNoToAll(QWidget*, const QString& text) override
    {
        Questions.push_back(text);
        ++ToAllQuestions;
        return ToAllAnswer;
    }
};

// Makes the walk of dialog's scanner pause itself at its first file (descriptions must be on), so
// a test acts on a scan that is certainly still running. Reached() turns true once it holds.
class ScanHold {
public:
    void Install(ScanProgressDialog& dialog)
    {
        TFSScanner* scanner = &dialog.scanner();
        auto inner = scanner->ExtractionHook;
        scanner->ExtractionHook = [scanner, inner, reached = m_reached](
                                      const std::string& path, TFileObject& file, TSearchStat& stats) {
            if (!reached->exchange(true)) {
                scanner->Pause();
                scanner->WaitWhilePaused();
            }
            if (inner) inner(path, file, stats);
        };
    }
    [[nodiscard]] bool Reached() const { return m_reached->load(); }

private:
    std::shared_ptr<std::atomic<bool>> m_reached = std::make_shared<std::atomic<bool>>(false);
};

// Installs replacement as the prompter for one test.
class PrompterScope {
public:
    explicit PrompterScope(Prompter& replacement) { setPrompter(&replacement); }
    ~PrompterScope() { setPrompter(nullptr); }
    PrompterScope(const PrompterScope&) = delete;
    PrompterScope& operator=(const PrompterScope&) = delete;
};

} // namespace dexorin::gui::test
