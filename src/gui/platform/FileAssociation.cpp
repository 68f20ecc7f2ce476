/*
 * Registers and removes the user's association of the two catalog MIME types with this program.
 * Registration writes a MIME package and a hidden desktop entry under the data home, each carrying
 * a marker, so later runs overwrite or delete only files that have it. It then runs the desktop's
 * cache tools and sets the default through xdg-mime, editing mimeapps.list directly when that tool
 * is missing or fails. editMimeApps is the one line-based rewriter of mimeapps.list: it adds our
 * defaults, removes them, and reads the current default for associationInPlace. Helper tools run
 * synchronously, each for at most 30 seconds.
 */
#include "gui/platform/FileAssociation.h"

#include "gui/QtText.h"
#include "platform/linux/ProgramPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <functional>

namespace dexorin::gui {

namespace {
// A line of the generated desktop entry; files are recognised by a substring search for it.
constexpr char kDesktopMarker[] = "X-Dexorin-Association=true";
// The same comment line opens mimePackageText, so every package written here carries it.
constexpr char kMimeMarker[] = "<!-- Dexorin catalog files -->";

// Strips trailing slashes but keeps a lone "/", e.g. "/home/u/.local/share//" gives
// "/home/u/.local/share".
QString withoutSlash(const std::string& folder)
{
    QString path = toQ(folder);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString readText(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty text, which contains no marker and no type.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool writeText(const QString& path, const QString& text)
{
    // Creates missing parent folders. QSaveFile replaces the target only on commit, and commit
    // fails if any write failed, so a failed write leaves the old file as it was.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(text.toUtf8());
    return file.commit();
}

// Ours when missing (free to write) or carrying our marker.
bool mayWrite(const QString& path, const char* marker)
{
    // A file that exists but cannot be read counts as not ours and is left alone.
    return !QFileInfo::exists(path) || readText(path).contains(QLatin1String(marker));
}

// The desktop's helper tools are optional: without one, its cache is simply not refreshed.
bool runTool(const char* tool, const QStringList& arguments)
{
    // A tool not found on PATH is reported as a failure without running anything.
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    if (program.isEmpty()) return false;
    QProcess process;
    // The tool's errors reach our stderr, and its stdout is discarded.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    // Blocks the caller for up to 30 s; a tool still running then is killed and counts as failed.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    // Success means a normal exit with code 0.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void refreshCaches(const AssociationFolders& folders)
{
    // The results are ignored: a cache that is not refreshed is not an error.
    runTool("update-mime-database", {folders.DataHome + QStringLiteral("/mime")});
    runTool("update-desktop-database", {folders.DataHome + QStringLiteral("/applications")});
}

const QStringList& ourTypes()
{
    // Both lists and the xdg-mime arguments use this order: plain catalog first, then encrypted.
    static const QStringList types{QString::fromLatin1(kCatalogMimeType),
                                   QString::fromLatin1(kEncryptedCatalogMimeType)};
    return types;
}

// Quoting of an Exec argument: inside double quotes '"', '`', '$' and '\' take a backslash, and
// the value as a whole escapes each backslash once more.
QString quotedExecArgument(const QString& argument)
{
    // Example: "/opt/a$b" becomes "/opt/a\$b", then is wrapped in quotes, then each backslash is
    // doubled to give "\"/opt/a\\\\$b\"". A "%" becomes "%%" so it is not read as a field code.
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    return quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("%%"));
}

// Rewrites the lines of the given groups of mimeapps.list: edit gets a type and its list of
// entries and returns the new list (empty drops the line).
QString editMimeApps(const QString& text, const QStringList& groups,
                     const std::function<QStringList(const QString&, QStringList)>& edit, bool addMissing)
{
    // Drops the empty piece after a final newline, so the output gains no blank line.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    QStringList out;
    QString group;
    QStringList seen;
    // Adds a line only for our types not yet seen in the current group, asking edit for entries
    // with an empty list; an empty answer adds nothing.
    const auto flushMissing = [&] {
        if (!addMissing || !groups.contains(group)) return;
        for (const QString& type : ourTypes())
            if (!seen.contains(type)) {
                const QStringList entries = edit(type, {});
                if (!entries.isEmpty())
                    out << type + QLatin1Char('=') + entries.join(QLatin1Char(';')) + QLatin1Char(';');
            }
    };
    // Records whether any target group header appeared. If none did and addMissing is set, a new
    // group is appended at the end.
    bool defaultsSeen = false;
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            // Missing types go at the end of their group, before blank lines that end it.
            QStringList trailing;
            // Blank lines that close a group are held back so new lines land before them and the
            // spacing between groups is kept.
            while (!out.isEmpty() && out.last().trimmed().isEmpty())
                trailing.prepend(out.takeLast());
            flushMissing();
            out << trailing;
            group = trimmed.mid(1, trimmed.size() - 2);
            if (groups.contains(group)) defaultsSeen = true;
            seen.clear();
            out << line;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq > 0 gives lines with no "=" or a leading "=" an empty type, so comments and malformed
        // lines are copied unchanged.
        const QString type = eq > 0 ? line.left(eq).trimmed() : QString();
        // Lines outside the target groups, or for types other than ours, pass through unchanged.
        if (!groups.contains(group) || !ourTypes().contains(type)) {
            out << line;
            continue;
        }
        // The type is marked seen even if edit drops its line, so flushMissing never adds it back.
        seen << type;
        // Empty pieces are skipped and the line is rebuilt with a trailing ";", e.g.
        // "a.desktop;;b.desktop" with a.desktop removed gives "type=b.desktop;".
        QStringList entries = line.mid(eq + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        entries = edit(type, entries);
        if (!entries.isEmpty())
            out << type + QLatin1Char('=') + entries.join(QLatin1Char(';')) + QLatin1Char(';');
    }
    // Flushes the last group, which no following header closes.
    flushMissing();
    if (addMissing && !defaultsSeen) {
        // Separates the new group from the text above with one blank line, unless the output is
        // empty or already ends blank.
        if (!out.isEmpty() && !out.last().isEmpty()) out << QString();
        // Only reached when addMissing is set; the first group named is the one created.
        group = groups.first();
        out << QLatin1Char('[') + group + QLatin1Char(']');
        seen.clear();
        flushMissing();
    }
    // Output with no lines gives empty text rather than a lone newline.
    return out.isEmpty() ? QString() : out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
} // namespace

AssociationFolders userAssociationFolders()
{
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    const QByteArray home = qgetenv("HOME");
    return {withoutSlash(DataFolderFor(dataHome.constData(), home.constData())),
            withoutSlash(ConfigFolderFor(configHome.constData(), home.constData()))};
}

QString mimePackageText()
{
    // The second line is exactly kMimeMarker. Encrypted catalogs are matched by two globs, plain
    // ones by one.
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- Dexorin catalog files -->
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="application/x-dexorin-catalog">
    <comment>Dexorin catalog</comment>
    <icon name="application-x-dexorin-catalog"/>
    <glob pattern="*.zkc"/>
  </mime-type>
  <mime-type type="application/x-dexorin-encrypted-catalog">
    <comment>Dexorin encrypted catalog</comment>
    <icon name="application-x-dexorin-encrypted-catalog"/>
    <glob pattern="*.zke"/>
    <glob pattern="*.zkp"/>
  </mime-type>
</mime-info>
)");
}

QString associationDesktopEntry(const QString& program)
{
    // %f passes one file path to the program. The marker line comes last, and NoDisplay keeps the
    // entry out of menus.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Dexorin\n"
                          "Comment=Open Dexorin catalogs\n"
                          "Exec=%1 %f\n"
                          "Icon=dexorin\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n"
                          "MimeType=%2;%3;\n"
                          "%4\n")
        .arg(quotedExecArgument(program), QString::fromLatin1(kCatalogMimeType),
             QString::fromLatin1(kEncryptedCatalogMimeType), QString::fromLatin1(kDesktopMarker));
}

QString withOurDefaults(const QString& mimeapps)
{
    // The edit ignores existing entries, so each of our types ends up with our entry alone.
    // addMissing creates the lines, or the group, when they are absent.
    const QString ours = QString::fromLatin1(kAssociationDesktopFile);
    return editMimeApps(
        mimeapps, {QStringLiteral("Default Applications")},
        [&](const QString&, const QStringList&) { return QStringList{ours}; }, true);
}

QString withoutOurDefaults(const QString& mimeapps)
{
    // Cleans both groups, removing every occurrence of our entry. A line left with no entries is
    // dropped, and nothing is added.
    const QString ours = QString::fromLatin1(kAssociationDesktopFile);
    return editMimeApps(
        mimeapps, {QStringLiteral("Default Applications"), QStringLiteral("Added Associations")},
        [&](const QString&, QStringList entries) {
            entries.removeAll(ours);
            return entries;
        },
        false);
}

bool registerAssociation(const AssociationFolders& folders, const QString& program)
{
    const QString mime =
        folders.DataHome + QStringLiteral("/mime/packages/") + QLatin1String(kAssociationMimeFile);
    const QString entry =
        folders.DataHome + QStringLiteral("/applications/") + QLatin1String(kAssociationDesktopFile);
    // Files not ours are skipped and do not count as failures. Each write comes before "&&
    // written" so it still runs after an earlier failure.
    bool written = true;
    if (mayWrite(mime, kMimeMarker)) written = writeText(mime, mimePackageText()) && written;
    if (mayWrite(entry, kDesktopMarker))
        written = writeText(entry, associationDesktopEntry(program)) && written;
    // The caches are refreshed even when a write failed.
    refreshCaches(folders);
    QStringList arguments{QStringLiteral("default"), QString::fromLatin1(kAssociationDesktopFile)};
    arguments << ourTypes();
    // Runs "xdg-mime default <entry> <types>". If that fails, the default is written into the
    // user's config mimeapps.list directly.
    if (!runTool("xdg-mime", arguments)) {
        const QString list = folders.ConfigHome + QStringLiteral("/mimeapps.list");
        written = writeText(list, withOurDefaults(readText(list))) && written;
    }
    return written;
}

QStringList systemDataFolders()
{
    // Colon-separated with empty parts skipped; unset or empty gives the two standard folders.
    const QString dirs = QFile::decodeName(qgetenv("XDG_DATA_DIRS"));
    QStringList folders = dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (folders.isEmpty()) folders = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    return folders;
}

bool associationInPlace(const AssociationFolders& folders, const QStringList& systemFolders)
{
    const QString userEntry = QString::fromLatin1(kAssociationDesktopFile);
    const QString installedEntry = QStringLiteral("dexorin.desktop");
    const QString catalogType = QString::fromLatin1(kCatalogMimeType);
    // A substring test on the whole file; a missing file reads as empty and does not match.
    const auto opensCatalogs = [&](const QString& path) { return readText(path).contains(catalogType); };

    bool known = QFileInfo::exists(folders.DataHome + QStringLiteral("/mime/packages/") +
                                   QLatin1String(kAssociationMimeFile));
    QStringList ours;
    // Collects our entries that mention the catalog type: the user's association entry and the
    // installed dexorin.desktop.
    if (opensCatalogs(folders.DataHome + QStringLiteral("/applications/") + userEntry)) ours << userEntry;
    for (const QString& system : systemFolders) {
        // A MIME package in any system folder makes the type known. The installed entry is counted
        // once even if several folders hold it.
        known = known || QFileInfo::exists(system + QStringLiteral("/mime/packages/dexorin.xml"));
        if (!ours.contains(installedEntry) &&
            opensCatalogs(system + QStringLiteral("/applications/") + installedEntry))
            ours << installedEntry;
    }
    if (!known || ours.isEmpty()) return false;

    // The user's default for catalogs, when set, decides which program opens them.
    QStringList defaults;
    (void)editMimeApps(
        readText(folders.ConfigHome + QStringLiteral("/mimeapps.list")),
        {QStringLiteral("Default Applications")},
        [&](const QString& type, QStringList entries) {
            // The edit only records the catalog type's entries and returns them unchanged; the
            // rewritten text is discarded. If several lines name the type, the last one wins.
            if (type == catalogType) defaults = entries;
            return entries;
        },
        false);
    // No default set counts as in place; otherwise the first listed entry decides, e.g.
    // "dexorin.desktop;other.desktop;" gives true.
    return defaults.isEmpty() || ours.contains(defaults.first().trimmed());
}

void removeAssociation(const AssociationFolders& folders)
{
    bool removed = false;
    // Each file is deleted only when it exists and carries its own marker; removed notes whether
    // anything was deleted.
    for (const auto& [path, marker] : {std::pair{folders.DataHome + QStringLiteral("/mime/packages/") +
                                                     QLatin1String(kAssociationMimeFile),
                                                 kMimeMarker},
                                       std::pair{folders.DataHome + QStringLiteral("/applications/") +
                                                     QLatin1String(kAssociationDesktopFile),
                                                 kDesktopMarker}})
        if (QFileInfo::exists(path) && readText(path).contains(QLatin1String(marker)))
            removed = QFile::remove(path) || removed;
    // The cache tools run only when a file was actually deleted.
    if (removed) refreshCaches(folders);
    // xdg-mime writes the user's list; older desktops kept one among the applications.
    for (const QString& list : {folders.ConfigHome + QStringLiteral("/mimeapps.list"),
                                folders.DataHome + QStringLiteral("/applications/mimeapps.list")}) {
        // Both the config list and the one among the applications are cleaned. A file is rewritten
        // only when cleaning changed it, and the write result is ignored.
        if (!QFileInfo::exists(list)) continue;
        const QString text = readText(list);
        const QString cleaned = withoutOurDefaults(text);
        if (cleaned != text) writeText(list, cleaned);
    }
}

} // namespace dexorin::gui
