#include "gui/SingleInstance.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <pwd.h>
#include <unistd.h>

namespace dexorin::gui {

namespace {
constexpr char kRequest[] = "raise\n";
constexpr int kConnectTimeoutMs = 1000;

QString currentUser()
{
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name) return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(getuid());
}
} // namespace

SingleInstance::SingleInstance(const QString& programPath, QObject* parent)
    : QObject(parent), m_name(serverName(currentUser(), programPath))
{}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString& user, const QString& programPath)
{
    // Socket names are short; the path goes in as a hash. The user stays readable so that a
    // stale socket in the temporary folder can be told apart by its owner.
    const QByteArray hash =
        QCryptographicHash::hash(programPath.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("dexorin-%1-%2").arg(user, QString::fromLatin1(hash));
}

bool SingleInstance::activateRunningInstance()
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (socket.waitForConnected(kConnectTimeoutMs)) {
        socket.write(kRequest);
        socket.waitForBytesWritten(kConnectTimeoutMs);
        socket.disconnectFromServer();
        return true;
    }
    listen();
    return false;
}

void SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Nobody answered: a socket file left by a copy that crashed is stale.
    QLocalServer::removeServer(m_name);
    if (!m_server->listen(m_name)) return;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = m_server->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                if (client->readAll().contains('\n')) Q_EMIT activationRequested();
            });
        }
    });
}

} // namespace dexorin::gui
