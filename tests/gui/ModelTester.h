#pragma once
// Runs QAbstractItemModelTester so that a broken signal fails the test instead of only printing a
// warning: the tester's "FAIL!" messages are collected while a TesterFailures lives.

#include <QAbstractItemModelTester>
#include <QtGlobal>
#include <string>
#include <vector>

namespace dexorin::gui::test {

class TesterFailures {
public:
    TesterFailures() { s_previous = qInstallMessageHandler(&collect); }
    ~TesterFailures()
    {
        qInstallMessageHandler(s_previous);
        s_messages.clear();
    }
    TesterFailures(const TesterFailures&) = delete;
    TesterFailures& operator=(const TesterFailures&) = delete;

    [[nodiscard]] static const std::vector<std::string>& messages() { return s_messages; }

private:
    static void collect(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (message.contains(QLatin1String("FAIL!")))
            s_messages.push_back(message.toStdString());
        else if (s_previous)
            s_previous(type, context, message);
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline std::vector<std::string> s_messages;
};

} // namespace dexorin::gui::test
