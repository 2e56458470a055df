// Draws the desktop program's pictures: the tool bar icons, the arrow between the two
// picture panes, the small arrows of the skins, the window icon and the program's icon for
// the desktop's menus. The files it writes are committed; run it again after changing a
// drawing:
//
//   cmake --build build --target glyphsmith-draw-resources
//   build/bin/glyphsmith-draw-resources resources
//
// Every icon is drawn on a 64 x 64 canvas and written at 32 px and at 64 px ("@2x"); the
// program's icon at the desktop's sizes and as a scalable SVG.

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSvgGenerator>
#include <QtMath>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

const QColor kOutline(0x2B, 0x33, 0x40);

QPen Outline(qreal width = 2.0) { return QPen(kOutline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

QLinearGradient Vertical(qreal top, qreal bottom, const QColor& a, const QColor& b)
{
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    return g;
}

// A framed landscape picture: sky, sun and two hills.
void Picture(QPainter& p, const QRectF& r)
{
    QPainterPath frame;
    frame.addRoundedRect(r, 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(Vertical(r.top(), r.bottom(), QColor(0x8F, 0xD0, 0xFF), QColor(0xD8, 0xF0, 0xFF)));
    p.drawPath(frame);
    p.save();
    p.setClipPath(frame);
    p.setBrush(QColor(0xFF, 0xC9, 0x3C));
    p.drawEllipse(QPointF(r.left() + r.width() * 0.72, r.top() + r.height() * 0.30), r.width() * 0.11,
                  r.width() * 0.11);
    QPainterPath hills;
    hills.moveTo(r.left(), r.bottom());
    hills.lineTo(r.left(), r.top() + r.height() * 0.72);
    hills.quadTo(r.left() + r.width() * 0.30, r.top() + r.height() * 0.38, r.left() + r.width() * 0.58,
                 r.top() + r.height() * 0.70);
    hills.quadTo(r.left() + r.width() * 0.80, r.top() + r.height() * 0.52, r.right(), r.top() + r.height() * 0.66);
    hills.lineTo(r.right(), r.bottom());
    hills.closeSubpath();
    p.setBrush(Vertical(r.top() + r.height() * 0.4, r.bottom(), QColor(0x5C, 0xC2, 0x5A), QColor(0x2E, 0x8B, 0x3E)));
    p.drawPath(hills);
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(Outline());
    p.drawPath(frame);
}

// A round badge in the lower right corner with a white outline.
void Badge(QPainter& p, const QPointF& centre, qreal radius, const QColor& top, const QColor& bottom)
{
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(Vertical(centre.y() - radius, centre.y() + radius, top, bottom));
    p.drawEllipse(centre, radius, radius);
    p.setPen(QPen(kOutline, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius + 1.5, radius + 1.5);
}

void Folder(QPainter& p, const QColor& back, const QColor& front)
{
    QPainterPath rear;
    rear.moveTo(6, 16);
    rear.lineTo(6, 52);
    rear.lineTo(54, 52);
    rear.lineTo(54, 20);
    rear.lineTo(28, 20);
    rear.lineTo(23, 14);
    rear.lineTo(8, 14);
    rear.closeSubpath();
    p.setPen(Outline());
    p.setBrush(back);
    p.drawPath(rear);
    // A sheet peeking out.
    p.setBrush(QColor(0xFA, 0xFA, 0xF7));
    p.drawRect(QRectF(12, 22, 38, 20));
    QPainterPath flap;
    flap.moveTo(6, 52);
    flap.lineTo(13, 28);
    flap.lineTo(60, 28);
    flap.lineTo(54, 52);
    flap.closeSubpath();
    p.setBrush(Vertical(28, 52, front.lighter(112), front));
    p.drawPath(flap);
}

// A chip: the firmware.
void Chip(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(QColor(0xB0, 0xB8, 0xC4), 2, Qt::SolidLine, Qt::FlatCap));
    const int pins = 4;
    for (int i = 0; i < pins; ++i) {
        const qreal x = r.left() + r.width() * (i + 0.5) / pins;
        const qreal y = r.top() + r.height() * (i + 0.5) / pins;
        p.drawLine(QPointF(x, r.top() - 4), QPointF(x, r.top()));
        p.drawLine(QPointF(x, r.bottom()), QPointF(x, r.bottom() + 4));
        p.drawLine(QPointF(r.left() - 4, y), QPointF(r.left(), y));
        p.drawLine(QPointF(r.right(), y), QPointF(r.right() + 4, y));
    }
    p.setPen(Outline(1.5));
    p.setBrush(Vertical(r.top(), r.bottom(), QColor(0x4A, 0x55, 0x66), QColor(0x25, 0x2C, 0x36)));
    p.drawRoundedRect(r, 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x8A, 0x96, 0xA8));
    p.drawEllipse(QPointF(r.left() + 5, r.top() + 5), 2, 2);
}

// A circular arrow around `centre`, turning from `startDeg` through `spanDeg`, with its
// head at the end.
void CircularArrow(QPainter& p, const QPointF& centre, qreal radius, qreal startDeg, qreal spanDeg, const QColor& color,
                   qreal width)
{
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath arc;
    arc.arcMoveTo(box, startDeg);
    arc.arcTo(box, startDeg, spanDeg);
    p.drawPath(arc);
    const qreal end = qDegreesToRadians(startDeg + spanDeg);
    const QPointF tip(centre.x() + radius * std::cos(end), centre.y() - radius * std::sin(end));
    // The tangent at the end, in the turning direction.
    const qreal dir = spanDeg >= 0 ? 1 : -1;
    const QPointF tangent(-std::sin(end) * dir, -std::cos(end) * dir);
    const QPointF normal(tangent.y(), -tangent.x());
    const qreal head = width * 1.6;
    QPolygonF arrow;
    arrow << tip + tangent * head * 1.2 << tip + normal * head << tip - normal * head;
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(arrow);
}

void DrawOpen(QPainter& p)
{
    Folder(p, QColor(0xE0, 0xA1, 0x2E), QColor(0xF7, 0xC3, 0x4D));
    Chip(p, QRectF(29, 34, 16, 12));
}

void DrawSaveImage(QPainter& p)
{
    Picture(p, QRectF(4, 6, 46, 38));
    // Down arrow onto a tray.
    p.setPen(Outline(1.5));
    p.setBrush(Vertical(36, 60, QColor(0x58, 0x9B, 0xF0), QColor(0x22, 0x64, 0xC8)));
    QPolygonF arrow;
    arrow << QPointF(44, 28) << QPointF(54, 28) << QPointF(54, 42) << QPointF(61, 42) << QPointF(49, 55)
          << QPointF(37, 42) << QPointF(44, 42);
    p.drawPolygon(arrow);
    p.setPen(QPen(kOutline, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(34, 60), QPointF(62, 60));
}

void DrawDeleteImage(QPainter& p)
{
    Picture(p, QRectF(4, 6, 46, 38));
    const QPointF c(46, 46);
    Badge(p, c, 13, QColor(0xF0, 0x60, 0x55), QColor(0xC0, 0x2A, 0x20));
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-5.5, -5.5), c + QPointF(5.5, 5.5));
    p.drawLine(c + QPointF(5.5, -5.5), c + QPointF(-5.5, 5.5));
}

void DrawReplaceImage(QPainter& p)
{
    // The old picture behind, the new one in front.
    p.setOpacity(0.55);
    Picture(p, QRectF(3, 3, 36, 30));
    p.setOpacity(1.0);
    Picture(p, QRectF(14, 16, 40, 32));
    const QPointF c(48, 48);
    Badge(p, c, 13, QColor(0xFF, 0xB0, 0x3B), QColor(0xE0, 0x78, 0x10));
    CircularArrow(p, c, 6.5, 100, 250, Qt::white, 3);
}

void DrawMakeVkp(QPainter& p)
{
    QPainterPath page;
    page.moveTo(10, 4);
    page.lineTo(40, 4);
    page.lineTo(52, 16);
    page.lineTo(52, 60);
    page.lineTo(10, 60);
    page.closeSubpath();
    p.setPen(Outline());
    p.setBrush(Vertical(4, 60, Qt::white, QColor(0xE6, 0xEA, 0xF0)));
    p.drawPath(page);
    QPainterPath corner;
    corner.moveTo(40, 4);
    corner.lineTo(40, 16);
    corner.lineTo(52, 16);
    corner.closeSubpath();
    p.setBrush(QColor(0xC8, 0xD0, 0xDC));
    p.drawPath(corner);
    // Lines of patch data.
    p.setPen(QPen(QColor(0x7A, 0x86, 0x98), 2.2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 5; ++i) {
        const qreal y = 24 + i * 6.5;
        p.drawLine(QPointF(16, y), QPointF(i % 2 ? 38 : 44, y));
    }
    // A lightning bolt: the patch goes to the phone.
    QPolygonF bolt;
    bolt << QPointF(50, 28) << QPointF(36, 48) << QPointF(46, 48) << QPointF(40, 62) << QPointF(60, 40)
         << QPointF(49, 40) << QPointF(56, 28);
    p.setPen(Outline(1.5));
    p.setBrush(Vertical(28, 62, QColor(0xFF, 0xD4, 0x3B), QColor(0xF0, 0x8A, 0x10)));
    p.drawPolygon(bolt);
}

// A patch page with lines of data, and the lightning bolt of a patch for the phone.
void PatchPage(QPainter& p, const QRectF& r)
{
    const qreal fold = r.width() * 0.3;
    QPainterPath page;
    page.moveTo(r.left(), r.top());
    page.lineTo(r.right() - fold, r.top());
    page.lineTo(r.right(), r.top() + fold);
    page.lineTo(r.right(), r.bottom());
    page.lineTo(r.left(), r.bottom());
    page.closeSubpath();
    p.setPen(Outline(1.5));
    p.setBrush(Vertical(r.top(), r.bottom(), Qt::white, QColor(0xE6, 0xEA, 0xF0)));
    p.drawPath(page);
    p.setPen(QPen(QColor(0x7A, 0x86, 0x98), 1.8, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 4; ++i) {
        const qreal y = r.top() + fold + 3 + i * 5;
        p.drawLine(QPointF(r.left() + 4, y), QPointF(r.right() - (i % 2 ? 9 : 4), y));
    }
}

void DrawOpenPatch(QPainter& p)
{
    Folder(p, QColor(0xE0, 0xA1, 0x2E), QColor(0xF7, 0xC3, 0x4D));
    PatchPage(p, QRectF(24, 4, 26, 34));
    // The patch's bolt in the folder's flap.
    QPolygonF bolt;
    bolt << QPointF(46, 30) << QPointF(36, 44) << QPointF(43, 44) << QPointF(39, 56) << QPointF(54, 39)
         << QPointF(46, 39) << QPointF(51, 30);
    p.setPen(Outline(1.5));
    p.setBrush(Vertical(30, 56, QColor(0xFF, 0xD4, 0x3B), QColor(0xF0, 0x8A, 0x10)));
    p.drawPolygon(bolt);
}

// A hooked arrow turning back to the left (undo), or mirrored to the right (redo).
void HistoryArrow(QPainter& p, bool back)
{
    if (!back) {
        p.translate(64, 0);
        p.scale(-1, 1);
    }
    QPainterPath hook;
    hook.moveTo(20, 22);
    hook.lineTo(38, 22);
    hook.cubicTo(QPointF(62, 22), QPointF(62, 56), QPointF(38, 56));
    hook.lineTo(26, 56);
    const QColor blue(0x2E, 0x6F, 0xD0);
    p.setPen(QPen(kOutline, 13, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(hook);
    p.setPen(QPen(blue, 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(hook);
    QPolygonF head;
    head << QPointF(4, 22) << QPointF(24, 6) << QPointF(24, 38);
    p.setPen(Outline(2));
    p.setBrush(Vertical(6, 38, blue.lighter(130), blue));
    p.drawPolygon(head);
}

void DrawUndo(QPainter& p) { HistoryArrow(p, true); }
void DrawRedo(QPainter& p) { HistoryArrow(p, false); }

void DrawClearFirmware(QPainter& p)
{
    Chip(p, QRectF(16, 16, 32, 32));
    CircularArrow(p, QPointF(32, 32), 25, 60, 280, QColor(0x2E, 0x9E, 0x52), 5);
}

void DrawLoadProject(QPainter& p)
{
    Folder(p, QColor(0x3F, 0x7E, 0xD6), QColor(0x63, 0xA0, 0xF0));
    // The project: a small stack of pictures.
    p.setPen(Outline(1.2));
    p.setBrush(QColor(0xFF, 0xFF, 0xFF));
    p.drawRoundedRect(QRectF(31, 33, 20, 14), 2, 2);
    Picture(p, QRectF(27, 36, 20, 14));
}

void DrawSaveProject(QPainter& p)
{
    QPainterPath disk;
    disk.moveTo(8, 6);
    disk.lineTo(48, 6);
    disk.lineTo(58, 16);
    disk.lineTo(58, 58);
    disk.lineTo(8, 58);
    disk.closeSubpath();
    p.setPen(Outline());
    p.setBrush(Vertical(6, 58, QColor(0x4D, 0x8C, 0xE6), QColor(0x23, 0x59, 0xB0)));
    p.drawPath(disk);
    // Shutter and label.
    p.setBrush(QColor(0xD5, 0xDB, 0xE3));
    p.drawRect(QRectF(18, 6, 26, 16));
    p.setBrush(kOutline);
    p.drawRect(QRectF(34, 9, 6, 10));
    p.setBrush(Vertical(32, 58, Qt::white, QColor(0xE8, 0xEC, 0xF2)));
    p.drawRoundedRect(QRectF(15, 32, 36, 26), 2, 2);
    p.setPen(QPen(QColor(0x9A, 0xA6, 0xB6), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 40), QPointF(46, 40));
    p.drawLine(QPointF(20, 47), QPointF(40, 47));
}

void DrawAbout(QPainter& p)
{
    QRadialGradient g(QPointF(26, 22), 34);
    g.setColorAt(0, QColor(0x7F, 0xB8, 0xFF));
    g.setColorAt(1, QColor(0x1F, 0x5F, 0xC2));
    p.setPen(Outline());
    p.setBrush(g);
    p.drawEllipse(QPointF(32, 32), 27, 27);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(32, 19), 4.5, 4.5);
    p.drawRoundedRect(QRectF(27.5, 27, 9, 22), 2.5, 2.5);
    p.drawRect(QRectF(24, 27, 6, 4));
    p.drawRect(QRectF(24, 45, 16, 4));
}

void DrawRestoreOriginal(QPainter& p) { CircularArrow(p, QPointF(32, 34), 20, 20, 250, QColor(0x2E, 0x9E, 0x52), 7); }

void DrawWindowIcon(QPainter& p)
{
    // A phone with a picture on its screen.
    p.setPen(Outline(2.5));
    p.setBrush(Vertical(2, 62, QColor(0x5A, 0x66, 0x78), QColor(0x2A, 0x31, 0x3C)));
    p.drawRoundedRect(QRectF(12, 2, 40, 60), 8, 8);
    Picture(p, QRectF(17, 9, 30, 34));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xB8, 0xC2, 0xD0));
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRoundedRect(QRectF(18 + col * 10, 47 + row * 6.5, 8, 4.5), 1.5, 1.5);
}

// The arrow from the original to its replacement: 60 x 40, pointing right.
void DrawArrow(QPainter& p)
{
    QPolygonF arrow;
    arrow << QPointF(4, 13) << QPointF(34, 13) << QPointF(34, 3) << QPointF(57, 20) << QPointF(34, 37)
          << QPointF(34, 27) << QPointF(4, 27);
    p.setPen(QPen(QColor(0x4A, 0x5A, 0x70), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QLinearGradient g(0, 3, 0, 37);
    g.setColorAt(0, QColor(0xC4, 0xD4, 0xE8));
    g.setColorAt(1, QColor(0x8C, 0xA2, 0xC0));
    p.setBrush(g);
    p.drawPolygon(arrow);
}

// The small arrows of the skins' spin boxes and menu buttons: 8 x 5, pointing up or down.
void DrawSmallArrow(QPainter& p, bool up)
{
    QPolygonF arrow;
    if (up)
        arrow << QPointF(0, 5) << QPointF(4, 0.5) << QPointF(8, 5);
    else
        arrow << QPointF(0, 0) << QPointF(4, 4.5) << QPointF(8, 0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3A, 0x46, 0x56));
    p.drawPolygon(arrow);
}

void DrawSmallUp(QPainter& p) { DrawSmallArrow(p, true); }
void DrawSmallDown(QPainter& p) { DrawSmallArrow(p, false); }

QImage Render(const std::function<void(QPainter&)>& draw, int width, int height, qreal scale)
{
    QImage image(qRound(width * scale), qRound(height * scale), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    draw(p);
    return image;
}

// The drawing as an SVG file of `size` x `size` units.
bool SaveSvg(const std::function<void(QPainter&)>& draw, int size, const QString& path)
{
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(size, size));
    svg.setViewBox(QRect(0, 0, size, size));
    svg.setTitle(QStringLiteral("Glyphsmith"));
    QPainter p;
    if (!p.begin(&svg)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    std::printf("%s\n", qPrintable(path));
    return true;
}

bool Save(const QImage& image, const QString& path)
{
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s RESOURCES_FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("icons")) || !folder.mkpath(QStringLiteral("appicon")))
        return 1;

    struct Icon {
        const char* name;
        void (*draw)(QPainter&);
    };
    const Icon icons[] = {
        {"open", DrawOpen},
        {"open-patch", DrawOpenPatch},
        {"undo", DrawUndo},
        {"redo", DrawRedo},
        {"save-image", DrawSaveImage},
        {"delete-image", DrawDeleteImage},
        {"replace-image", DrawReplaceImage},
        {"make-vkp", DrawMakeVkp},
        {"restore-raw", DrawClearFirmware},
        {"load-project", DrawLoadProject},
        {"save-project", DrawSaveProject},
        {"about", DrawAbout},
        {"restore-original", DrawRestoreOriginal},
        {"glyphsmith", DrawWindowIcon},
    };
    bool ok = true;
    for (const Icon& icon : icons) {
        const QString base = folder.filePath(QStringLiteral("icons/") + QLatin1String(icon.name));
        ok &= Save(Render(icon.draw, 64, 64, 0.5), base + QStringLiteral(".png"));
        ok &= Save(Render(icon.draw, 64, 64, 1.0), base + QStringLiteral("@2x.png"));
    }
    ok &= Save(Render(DrawArrow, 60, 40, 1.0), folder.filePath(QStringLiteral("icons/arrow.png")));
    ok &= Save(Render(DrawArrow, 60, 40, 2.0), folder.filePath(QStringLiteral("icons/arrow@2x.png")));
    for (const Icon& arrow : {Icon{"small-up", DrawSmallUp}, Icon{"small-down", DrawSmallDown}}) {
        const QString base = folder.filePath(QStringLiteral("icons/") + QLatin1String(arrow.name));
        ok &= Save(Render(arrow.draw, 8, 5, 1.0), base + QStringLiteral(".png"));
        ok &= Save(Render(arrow.draw, 8, 5, 2.0), base + QStringLiteral("@2x.png"));
    }
    // The program's icon in the sizes of the desktop's icon theme.
    for (const int size : {16, 32, 48, 128, 256})
        ok &= Save(Render(DrawWindowIcon, 64, 64, size / 64.0),
                   folder.filePath(QStringLiteral("appicon/glyphsmith-%1.png").arg(size)));
    ok &= SaveSvg(DrawWindowIcon, 64, folder.filePath(QStringLiteral("appicon/glyphsmith.svg")));
    return ok ? 0 : 1;
}
