#pragma once
// An "xdg-open" of the test's own, first on PATH while the object lives: it notes each argument
// it is given and ends with the status the test chose (3: no program for the type, 4: the program
// failed).

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

namespace dexorin::gui::test {

class FakeXdgOpen {
public:
    explicit FakeXdgOpen(int status) : m_path(qgetenv("PATH"))
    {
        setStatus(status);
        QFile script(m_dir.filePath(QStringLiteral("xdg-open")));
        script.open(QIODevice::WriteOnly);
        script.write(
            QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1/opened'\nexit \"$(cat '%1/status')\"\n")
                .arg(m_dir.path())
                .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", m_dir.path().toUtf8() + ':' + m_path);
    }
    ~FakeXdgOpen() { qputenv("PATH", m_path); }
    FakeXdgOpen(const FakeXdgOpen&) = delete;
    FakeXdgOpen& operator=(const FakeXdgOpen&) = delete;

    void setStatus(int status) const
    {
        QFile file(m_dir.filePath(QStringLiteral("status")));
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray::number(status));
    }
    // The arguments it was started with, in order.
    [[nodiscard]] QStringList opened() const
    {
        QFile file(m_dir.filePath(QStringLiteral("opened")));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
};

} // namespace dexorin::gui::test
