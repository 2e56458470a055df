#include "ThemeSheet.h"

#include "core/base/Translation.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace glyphsmith::gui {

namespace {

constexpr int kBox = 96; // the most a picture takes in its cell, each way
constexpr int kArrowWidth = 28;
constexpr int kPadding = 10;
constexpr int kGap = 8; // between cells
const QColor kBackground(0xFF, 0xFF, 0xFF);
const QColor kCell(0xF4, 0xF5, 0xF7);
const QColor kFrame(0xC8, 0xCC, 0xD2);
const QColor kText(0x1E, 0x22, 0x28);
const QColor kDimmed(0x5A, 0x60, 0x6A);

QString SizeText(const QSize& size) { return QStringLiteral("%1\u00D7%2").arg(size.width()).arg(size.height()); }

// The box a picture takes in its cell: its own size, a large one scaled down.
QSize ShownSize(const QImage& picture)
{
    if (picture.isNull())
        return QSize(kBox / 2, kBox / 2);
    return picture.width() <= kBox && picture.height() <= kBox
               ? picture.size()
               : picture.size().scaled(kBox, kBox, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

void DrawChecked(QPainter& p, const QRect& area)
{
    constexpr int kSquare = 4;
    p.fillRect(area, Qt::white);
    for (int y = area.top(); y <= area.bottom(); y += kSquare)
        for (int x = area.left() + ((y - area.top()) / kSquare % 2) * kSquare; x <= area.right(); x += 2 * kSquare)
            p.fillRect(QRect(x, y, kSquare, kSquare).intersected(area), QColor(0xE3, 0xE3, 0xE3));
}

void DrawPicture(QPainter& p, const QImage& picture, const QRect& area)
{
    if (picture.isNull())
        return;
    DrawChecked(p, area);
    p.setRenderHint(QPainter::SmoothPixmapTransform, area.width() < picture.width());
    p.drawImage(area, picture);
}

// A right arrow, centred in `area`.
void DrawArrow(QPainter& p, const QRect& area)
{
    const QPointF c = QRectF(area).center();
    p.setPen(QPen(kDimmed, 2));
    p.drawLine(QPointF(c.x() - 9, c.y()), QPointF(c.x() + 8, c.y()));
    p.drawLine(QPointF(c.x() + 3, c.y() - 5), QPointF(c.x() + 8, c.y()));
    p.drawLine(QPointF(c.x() + 3, c.y() + 5), QPointF(c.x() + 8, c.y()));
}

} // namespace

QStringList ThemeEntryLines(const ThemeEntry& entry)
{
    QStringList lines{entry.readable.isEmpty() ? entry.id : entry.readable};
    if (!entry.readable.isEmpty())
        lines.append(entry.id);
    lines.append(SizeText(entry.originalSize) + QStringLiteral(" \u2192 ")
                 + (entry.deleted ? Tr("deleted") : SizeText(entry.newSize)));
    if (!entry.reduced.isEmpty())
        lines.append(entry.reduced);
    return lines;
}

QImage DrawThemeSheet(const std::vector<ThemeEntry>& entries, const QString& title, const QImage& deletedMark,
                      const QFont& font, int sheetWidth)
{
    QFont bold = font;
    bold.setBold(true);
    QFont heading = bold;
    if (font.pointSizeF() > 0)
        heading.setPointSizeF(font.pointSizeF() * 1.4);
    else
        heading.setPixelSize(font.pixelSize() * 7 / 5);
    const QFontMetrics metrics(font);
    const QFontMetrics boldMetrics(bold);
    const QFontMetrics headingMetrics(heading);

    // Every cell alike: as wide as the widest pair of pictures and as high as the highest.
    int pictures = 0, picturesHigh = 0, lines = 0;
    for (const ThemeEntry& e : entries) {
        const QSize o = ShownSize(e.original);
        const QSize n = ShownSize(e.deleted ? deletedMark : e.replacement);
        pictures = std::max(pictures, o.width() + kArrowWidth + n.width());
        picturesHigh = std::max({picturesHigh, o.height(), n.height()});
        lines = std::max(lines, static_cast<int>(ThemeEntryLines(e).size()));
    }
    const int cellWidth = std::max(pictures, 150) + 2 * kPadding;
    const int cellHeight = kPadding + picturesHigh + kGap + lines * metrics.lineSpacing() + kPadding;
    const int count = static_cast<int>(entries.size());
    const int columns = std::clamp((sheetWidth - kGap) / (cellWidth + kGap), 1, std::max(count, 1));
    const int rows = (count + columns - 1) / columns;
    const int titleHeight = kPadding + headingMetrics.height() + kPadding;
    const int width = std::max(kGap + columns * (cellWidth + kGap), headingMetrics.horizontalAdvance(title) + 2 * kGap);
    const int height = titleHeight + rows * (cellHeight + kGap) + kGap;

    QImage sheet(width, height, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(kBackground);
    QPainter p(&sheet);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setFont(heading);
    p.setPen(kText);
    p.drawText(QRect(kGap, kPadding, width - 2 * kGap, headingMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               title);

    for (int k = 0; k < count; ++k) {
        const ThemeEntry& e = entries[static_cast<std::size_t>(k)];
        const QRect cell(kGap + (k % columns) * (cellWidth + kGap), titleHeight + (k / columns) * (cellHeight + kGap),
                         cellWidth, cellHeight);
        p.setPen(kFrame);
        p.setBrush(kCell);
        p.drawRect(cell.adjusted(0, 0, -1, -1));

        // The pictures, centred in the cell, each centred in the height they share.
        const QImage& now = e.deleted ? deletedMark : e.replacement;
        const QSize o = ShownSize(e.original);
        const QSize n = ShownSize(now);
        const int left = cell.left() + (cellWidth - (o.width() + kArrowWidth + n.width())) / 2;
        const int top = cell.top() + kPadding;
        DrawPicture(p, e.original, QRect(QPoint(left, top + (picturesHigh - o.height()) / 2), o));
        DrawArrow(p, QRect(left + o.width(), top, kArrowWidth, picturesHigh));
        DrawPicture(p, now, QRect(QPoint(left + o.width() + kArrowWidth, top + (picturesHigh - n.height()) / 2), n));

        // The lines, the name in bold, each cut to the cell.
        int y = top + picturesHigh + kGap;
        const QStringList text = ThemeEntryLines(e);
        for (qsizetype l = 0; l < text.size(); ++l) {
            const bool name = l == 0;
            p.setFont(name ? bold : font);
            p.setPen(name ? kText : kDimmed);
            const QFontMetrics& m = name ? boldMetrics : metrics;
            const QRect line(cell.left() + kPadding, y, cellWidth - 2 * kPadding, metrics.lineSpacing());
            p.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter, m.elidedText(text[l], Qt::ElideMiddle, line.width()));
            y += metrics.lineSpacing();
        }
    }
    return sheet;
}

} // namespace glyphsmith::gui
