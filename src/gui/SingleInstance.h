#pragma once
// "Only one copy of the program may run": the first copy listens on a local socket whose name is
// derived from the user and the program's path; a later copy connects, asks it to restore and
// raise its window, and ends. Nothing else is passed on: the later copy's catalog and language
// arguments are dropped.

#include <QObject>
#include <QString>

class QLocalServer;

namespace dexorin::gui {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // programPath is the program file's full path; copies of different builds or installations, and
    // of different users, never meet.
    explicit SingleInstance(const QString& programPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket name for a user and a program path.
    [[nodiscard]] static QString serverName(const QString& user, const QString& programPath);

    // True when another copy answered and was asked to show itself: this copy should end. False when
    // this copy now listens for later ones. When the socket cannot be made, this copy runs on as if
    // it were alone (false).
    bool activateRunningInstance();

Q_SIGNALS:
    // A later copy asked this one to restore and raise its window.
    void activationRequested();

private:
    void listen();

    QString m_name;
    QLocalServer* m_server = nullptr;
};

} // namespace dexorin::gui
