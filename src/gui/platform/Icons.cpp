/*
 * Supplies icons for catalog tree nodes, files, the program and its actions. It prefers the
 * desktop's icon theme and falls back to drawings made here or to the style's standard icons. Each
 * drawing is written for a 32 × 32 box and rendered at five sizes by scaling the painter, so one
 * routine serves every size. Node and file-type icons are kept in function-local static hashes,
 * and the single icons in static locals, so each is built once per key for the life of the
 * process.
 */
#include "gui/platform/Icons.h"

#include "core/browse/CatalogTree.h"

#include <QApplication>
#include <QHash>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <array>
#include <functional>

namespace dexorin::gui {

namespace {
using Drawing = std::function<void(QPainter&)>; // draws into a 32 × 32 box

// Scales by size/32, e.g. 0.5 at 16 and 1.5 at 48. The painter is ended before the pixmap is
// added, so each pixmap is fully drawn.
QIcon drawn(const Drawing& draw)
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 32.0, size / 32.0);
        draw(p);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// The darker tab is drawn first so the body overlaps its lower part.
void folder(QPainter& p, QColor body)
{
    p.setPen(QPen(body.darker(160), 1.2));
    p.setBrush(body.darker(115));
    p.drawRoundedRect(QRectF(3, 7, 11, 6), 1.5, 1.5);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(3, 10, 26, 17), 2, 2);
}

// The light colour distinguishes the drive kinds: orange for removable, green for fixed and
// network.
void drive(QPainter& p, QColor body, QColor light)
{
    p.setPen(QPen(body.darker(170), 1.2));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(3, 10, 26, 13), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawEllipse(QPointF(24, 16.5), 1.8, 1.8);
    p.setBrush(body.darker(130));
    p.drawRect(QRectF(7, 15.5, 11, 2));
}

// Radial gradient for the disc surface with a small white hub on top.
void disc(QPainter& p)
{
    QRadialGradient g(QPointF(16, 16), 13);
    g.setColorAt(0, QColor(235, 235, 245));
    g.setColorAt(0.6, QColor(170, 190, 230));
    g.setColorAt(1, QColor(210, 170, 220));
    p.setPen(QPen(QColor(110, 110, 130), 1.2));
    p.setBrush(g);
    p.drawEllipse(QPointF(16, 16), 13, 13);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 16), 3.5, 3.5);
}

void book(QPainter& p)
{
    p.setPen(QPen(QColor(40, 70, 120), 1.2));
    p.setBrush(QColor(70, 120, 190));
    p.drawRoundedRect(QRectF(6, 3, 21, 26), 2, 2);
    p.setBrush(QColor(245, 245, 240));
    p.drawRect(QRectF(9, 6, 15, 20));
    p.setPen(QPen(QColor(120, 130, 150), 1.4));
    for (const double y : {11.0, 15.0, 19.0})
        p.drawLine(QPointF(12, y), QPointF(21, y));
}

// Translations add up: the lighter back folder sits at (+2,−2) and the front one at a net (−2,+2),
// drawn over it.
void group(QPainter& p)
{
    p.translate(2, -2);
    folder(p, QColor(140, 170, 215));
    p.translate(-4, 4);
    folder(p, QColor(110, 150, 210));
}

void archive(QPainter& p)
{
    p.setPen(QPen(QColor(110, 80, 40), 1.2));
    p.setBrush(QColor(200, 160, 100));
    p.drawRoundedRect(QRectF(4, 6, 24, 22), 2, 2);
    p.setBrush(QColor(230, 200, 140));
    p.drawRect(QRectF(4, 6, 24, 5));
    p.setPen(QPen(QColor(90, 90, 90), 1.6));
    // Draws zipper marks at y = 12, 15, 18, 21 and 24, five in all.
    for (double y = 12; y < 27; y += 3)
        p.drawLine(QPointF(15, y), QPointF(17, y + 1.5));
}

void network(QPainter& p)
{
    // Reuses the drive drawing and adds a cable and a bar below it.
    drive(p, QColor(170, 180, 190), QColor(90, 200, 90));
    p.setPen(QPen(QColor(60, 60, 60), 1.6));
    p.drawLine(QPointF(16, 23), QPointF(16, 28));
    p.drawLine(QPointF(6, 28), QPointF(26, 28));
}

void document(QPainter& p)
{
    // The cut from (20,3) to (26,9) forms a folded corner, and the two lines drawn next outline
    // the fold.
    QPainterPath page;
    page.moveTo(7, 3);
    page.lineTo(20, 3);
    page.lineTo(26, 9);
    page.lineTo(26, 29);
    page.lineTo(7, 29);
    page.closeSubpath();
    p.setPen(QPen(QColor(120, 120, 120), 1.2));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.drawLine(QPointF(20, 3), QPointF(20, 9));
    p.drawLine(QPointF(20, 9), QPointF(26, 9));
}

// The fallback is called only when the theme lacks the name, so nothing is drawn when the theme
// provides the icon.
QIcon themed(const char* name, const std::function<QIcon()>& fallback)
{
    const QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
    return icon.isNull() ? fallback() : icon;
}

QIcon styleIcon(QStyle::StandardPixmap pixmap)
{
    // Uses the current application style, so it needs a QApplication.
    return QApplication::style()->standardIcon(pixmap);
}
} // namespace

QIcon nodeIcon(int image)
{
    // Keyed by the node's image number; each icon is built once and then returned from the cache.
    static QHash<int, QIcon> cache;
    if (const auto it = cache.constFind(image); it != cache.constEnd()) return *it;
    QIcon icon;
    switch (image) {
    case niCatalog:
        icon = themed("x-office-address-book", [] { return drawn(book); });
        break;
    case niGroup:
        icon = drawn(group); // themes have no icon for a user's collection of disks
        break;
    case niRemovable:
        icon = themed("drive-removable-media", [] {
            return drawn([](QPainter& p) { drive(p, QColor(120, 170, 220), QColor(250, 160, 40)); });
        });
        break;
    case niCdRom:
        icon = themed("drive-optical", [] { return drawn(disc); });
        break;
    case niFolder:
        icon = themed("folder", [] { return drawn([](QPainter& p) { folder(p, QColor(240, 200, 90)); }); });
        break;
    case niArchive:
        icon = themed("package-x-generic", [] { return drawn(archive); });
        break;
    case niNetwork:
        icon = themed("network-server", [] { return drawn(network); });
        break;
    default: // niFixed and unknown drive types
        icon = themed("drive-harddisk", [] {
            return drawn([](QPainter& p) { drive(p, QColor(175, 180, 185), QColor(80, 200, 80)); });
        });
        break;
    }
    cache.insert(image, icon);
    return icon;
}

QIcon fileIcon()
{
    static const QIcon icon = themed("text-x-generic", [] { return drawn(document); });
    return icon;
}

QIcon fileTypeIcon(const QString& fileName, const QIcon& fallback)
{
    // Keyed by the lowercased extension with its dot, e.g. "Photo.JPG" gives ".jpg"; every name
    // without a dot shares the empty key. Null results are cached too, so a miss is not looked up
    // again, while the caller's fallback is never cached.
    static QHash<QString, QIcon> byExtension;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : fileName.mid(dot).toLower();
    if (const auto it = byExtension.constFind(extension); it != byExtension.constEnd())
        return it->isNull() ? fallback : *it;
    static const QMimeDatabase mimes;
    // Matches by name only without reading the file, so names of files that are not present still
    // get a type.
    const QMimeType type = mimes.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName());
    // Falls back to the type's generic icon name when the theme lacks the specific one.
    if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
    byExtension.insert(extension, icon);
    return icon.isNull() ? fallback : icon;
}

QIcon programIcon()
{
    // The drawn fallback combines a disc with a book scaled to 0.6 and shifted by (8,10).
    static const QIcon icon = themed("dexorin", [] {
        return drawn([](QPainter& p) {
            disc(p);
            p.translate(8, 10);
            p.scale(0.6, 0.6);
            book(p);
        });
    });
    return icon;
}

QIcon actionIcon(const char* themeName)
{
    // Standard style icons stand in for theme names the current theme lacks.
    static const QHash<QString, QStyle::StandardPixmap> standard = {
        {"document-new", QStyle::SP_FileIcon},
        {"document-open", QStyle::SP_DialogOpenButton},
        {"document-save", QStyle::SP_DialogSaveButton},
        {"list-add", QStyle::SP_FileDialogNewFolder},
        {"view-refresh", QStyle::SP_BrowserReload},
        {"go-previous", QStyle::SP_ArrowBack},
        {"go-next", QStyle::SP_ArrowForward},
        {"go-up", QStyle::SP_FileDialogToParent},
        {"go-top", QStyle::SP_ArrowUp},
        {"edit-delete", QStyle::SP_TrashIcon},
        {"document-properties", QStyle::SP_FileDialogInfoView},
        {"preferences-system", QStyle::SP_ComputerIcon},
        {"edit-rename", QStyle::SP_FileDialogDetailedView},
        {"edit-find", QStyle::SP_FileDialogContentsView},
        {"help-about", QStyle::SP_MessageBoxInformation},
        {"help-contents", QStyle::SP_DialogHelpButton},
        {"application-exit", QStyle::SP_DialogCloseButton},
        {"system-run", QStyle::SP_MediaPlay},
        {"folder-open", QStyle::SP_DirOpenIcon},
        {"bookmark-new", QStyle::SP_DialogYesButton},
    };
    const QString name = QString::fromLatin1(themeName);
    const QIcon icon = QIcon::fromTheme(name);
    if (!icon.isNull()) return icon;
    if (const auto it = standard.constFind(name); it != standard.constEnd()) return styleIcon(*it);
    // A name that is neither in the theme nor in the table gives a null icon.
    return {};
}

} // namespace dexorin::gui
