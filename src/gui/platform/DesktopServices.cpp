/*
 * Carries out the desktop services for a Linux session through D-Bus and helper programs. Opening
 * a file goes through xdgOpen with a callback that reports failure. Showing a folder or item asks
 * the freedesktop FileManager1 service asynchronously and, when that call errors, falls back to
 * xdg-open of the folder. Ejecting resolves the device with udisks2, unmounts its filesystem,
 * reads the block's Drive property and ejects that drive; if resolving or unmounting fails, it
 * falls back to the eject program. Every asynchronous step goes through whenAnswered, and its
 * lambdas capture copies so they never need the calling object.
 */
#include "gui/platform/DesktopServices.h"

#include "gui/Logging.h"
#include "gui/platform/XdgOpen.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <QVariantMap>
#include <functional>

namespace dexorin::gui {

namespace {
// File names are bytes; QFile::decodeName keeps names that are not UTF-8 reachable.
QString localPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

QString fileUri(const std::string& path)
{
    return QUrl::fromLocalFile(localPath(path)).toString(QUrl::FullyEncoded);
}

// Runs then on the answer of an asynchronous call: true when it came without an error, which is
// logged (what then does instead is the fallback).
void whenAnswered(const QDBusPendingCall& call, std::function<void(const QDBusMessage&, bool)> then)
{
    // The watcher has no parent and deletes itself after its callback. Because it is also the
    // connection's context object, the lambda is dropped together with it.
    auto* watcher = new QDBusPendingCallWatcher(call);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [then = std::move(then)](QDBusPendingCallWatcher* w) {
                         if (w->isError())
                             qCInfo(lcDbus).noquote() << w->error().name() << w->error().message();
                         // then runs on errors too, with ok false, so each caller decides its own
                         // fallback.
                         then(w->reply(), !w->isError());
                         w->deleteLater();
                     });
}

constexpr char kUdisks[] = "org.freedesktop.UDisks2";

// Every udisks2 call goes to the same service; only the object path, interface and method differ.
QDBusMessage udisksCall(const QString& object, const char* interface, const char* method)
{
    return QDBusMessage::createMethodCall(QString::fromLatin1(kUdisks), object,
                                          QString::fromLatin1(interface), QString::fromLatin1(method));
}

// Only a string starting with "/dev/" counts as a device; an empty or unknown value sends eject to
// the mount-point route.
bool isDevicePath(const QString& device)
{
    return device.startsWith(QLatin1String("/dev/"));
}

// The "eject" program unmounts and ejects; it is given the device, or the mount point when the
// device is not known (it finds the device of a mount point itself). Never the root.
void ejectWithProgram(const QString& device, const QString& mountPoint)
{
    // The device is preferred. A mount point must be absolute and must not be "/". If neither
    // applies, nothing is started and nothing is reported.
    if (isDevicePath(device))
        QProcess::startDetached(QStringLiteral("eject"), {device});
    else if (mountPoint.startsWith(QLatin1Char('/')) && mountPoint != QLatin1String("/"))
        QProcess::startDetached(QStringLiteral("eject"), {mountPoint});
}

class SessionDesktop : public DesktopServices {
public:
    void openWithDefaultApplication(const std::string& path) override { open(localPath(path), path); }

    void showInFileManager(const std::string& folder, const std::string& item,
                           const std::string& explorerProgram) override
    {
        const QString dir = localPath(folder);
        // An explorer program that exists as a file wins over D-Bus. If it fails to start, the
        // failure is reported and no other route is tried.
        if (!explorerProgram.empty() && QFileInfo(localPath(explorerProgram)).isFile()) {
            if (!QProcess::startDetached(localPath(explorerProgram), {dir})) failed(folder);
            return;
        }
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            qCInfo(lcDbus).noquote() << "no session bus:" << bus.lastError().message();
            // Without a session bus the fallback runs at once and opens only the folder, even when
            // an item was given.
            return open(dir, folder);
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"),
            item.empty() ? QStringLiteral("ShowFolders") : QStringLiteral("ShowItems"));
        // ShowItems and ShowFolders take a list of URIs and a startup id, which is sent empty. The
        // list holds the item when there is one, otherwise the folder.
        call << QStringList{fileUri(item.empty() ? folder : item)} << QString();
        // This object may be gone by the time the bus answers: the fallback takes copies.
        whenAnswered(bus.asyncCall(call, 5000), [dir, folder, context = failureContext(),
                                                 report = OpenFailed](const QDBusMessage&, bool ok) {
            // context is a QPointer, so the fallback runs only while the window (or the
            // application) still exists.
            if (!ok && context) openWatched(dir, folder, context, report);
        });
    }

    void eject(const std::string& mountPoint, const std::string& device) override
    {
        const QString dev = localPath(device);
        const QString mount = localPath(mountPoint);
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected()) {
            qCInfo(lcDbus).noquote() << "no system bus:" << bus.lastError().message();
            return ejectWithProgram(dev, mount);
        }
        // udisks finds its objects by device; without one the program works from the mount point.
        if (!isDevicePath(dev)) return ejectWithProgram(dev, mount);
        // The block device's object, then unmount it, then eject the drive that holds it.
        QDBusMessage resolve = udisksCall(QStringLiteral("/org/freedesktop/UDisks2/Manager"),
                                          "org.freedesktop.UDisks2.Manager", "ResolveDevice");
        // ResolveDevice takes a device spec keyed by "path" plus an options map, and answers a
        // list of object paths.
        resolve << QVariantMap{{QStringLiteral("path"), dev}} << QVariantMap{};
        whenAnswered(bus.asyncCall(resolve), [dev, mount](const QDBusMessage& reply, bool ok) {
            const QList<QDBusObjectPath> objects =
                ok ? QDBusPendingReply<QList<QDBusObjectPath>>(reply).value() : QList<QDBusObjectPath>();
            // An error answer is treated like an empty list: both hand over to the eject program.
            if (objects.isEmpty()) return ejectWithProgram(dev, mount);
            // Only the first resolved object is unmounted.
            unmountAndEject(objects.first().path(), dev, mount);
        });
    }

private:
    // Falls back to the application object so xdg-open always gets a living context; whether
    // anything is reported still depends on OpenFailed.
    [[nodiscard]] QPointer<QObject> failureContext() const
    {
        return FailureContext ? FailureContext : QPointer<QObject>(QCoreApplication::instance());
    }
    void open(const QString& target, const std::string& path) const
    {
        openWatched(target, path, failureContext(), OpenFailed);
    }
    // xdg-open of target; a failure names path to report.
    static void openWatched(const QString& target, const std::string& path, QObject* context,
                            const std::function<void(const std::string&)>& report)
    {
        // The callback runs only when xdg-open fails. report is captured by value, and an empty
        // report does nothing.
        xdgOpen(target, context, [report, path] {
            if (report) report(path);
        });
    }
    void failed(const std::string& path) const
    {
        // A failed program start is reported only when both the context and the handler are set.
        if (FailureContext && OpenFailed) OpenFailed(path);
    }

    // Static, so the nested callbacks need only the three captured strings and never this object.
    static void unmountAndEject(const QString& block, const QString& dev, const QString& mount)
    {
        QDBusConnection bus = QDBusConnection::systemBus();
        // Unmount runs on the block object with empty options and may take up to 30 s before it is
        // treated as failed.
        QDBusMessage unmount = udisksCall(block, "org.freedesktop.UDisks2.Filesystem", "Unmount");
        unmount << QVariantMap{};
        whenAnswered(bus.asyncCall(unmount, 30000), [block, dev, mount](const QDBusMessage&, bool ok) {
            // Once unmounting has failed, the eject program gets the same device or mount point.
            if (!ok) return ejectWithProgram(dev, mount);
            QDBusMessage drive = QDBusMessage::createMethodCall(
                QString::fromLatin1(kUdisks), block, QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("Get"));
            // Properties.Get(interface, name) answers a variant that wraps the object path of the
            // drive holding this block.
            drive << QStringLiteral("org.freedesktop.UDisks2.Block") << QStringLiteral("Drive");
            whenAnswered(QDBusConnection::systemBus().asyncCall(drive), [](const QDBusMessage& reply,
                                                                           bool got) {
                if (!got || reply.arguments().isEmpty()) return;
                const auto path =
                    reply.arguments().first().value<QDBusVariant>().variant().value<QDBusObjectPath>();
                // An empty path or "/" means no drive. The volume then stays unmounted and nothing
                // is ejected.
                if (path.path().isEmpty() || path.path() == QLatin1String("/")) return;
                QDBusMessage ejectCall = udisksCall(path.path(), "org.freedesktop.UDisks2.Drive", "Eject");
                ejectCall << QVariantMap{};
                // The answer to Eject is not watched, so a failure here is neither logged nor
                // followed by a fallback.
                QDBusConnection::systemBus().asyncCall(ejectCall, 30000);
            });
        });
    }
};
} // namespace

// The only way to get the session implementation; the class itself stays in this file.
std::unique_ptr<DesktopServices> makeSessionDesktopServices()
{
    return std::make_unique<SessionDesktop>();
}

} // namespace dexorin::gui
