#include "RowText.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>

namespace glyphsmith::gui {

namespace {

void DrawWithLayout(QPainter& painter, const QFont& font, const QString& text, const QRectF& rect)
{
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(text, Qt::ElideRight, rect.width()));
}

RowText::Glyph GlyphOf(const QRawFont& raw, const QString& text)
{
    const QList<quint32> indexes = raw.glyphIndexesForString(text);
    if (indexes.size() != 1 || indexes[0] == 0)
        return {};
    return {indexes[0], raw.advancesForGlyphIndexes(indexes, QRawFont::SeparateAdvances).value(0).x()};
}

} // namespace

RowText::FontGlyphs& RowText::For(const QFont& font)
{
    FontGlyphs& f = fonts_[font.bold() ? 1 : 0];
    if (f.font != font || !f.raw.isValid()) {
        f = FontGlyphs();
        f.font = font;
        f.raw = QRawFont::fromFont(font);
        f.ellipsis = GlyphOf(f.raw, QString(QChar(0x2026)));
        if (f.ellipsis.index == 0) {
            f.ellipsis = GlyphOf(f.raw, QStringLiteral("."));
            f.ellipsisCount = 3;
        }
    }
    return f;
}

bool RowText::Lookup(FontGlyphs& f, QChar c, Glyph& glyph)
{
    const char16_t u = c.unicode();
    // Beyond Cyrillic, or a combining mark: a script that wants shaping.
    if (u >= f.glyphs.size() || c.category() == QChar::Mark_NonSpacing)
        return false;
    if (!f.known[u]) {
        f.glyphs[u] = GlyphOf(f.raw, QString(c));
        f.known[u] = true;
    }
    glyph = f.glyphs[u];
    return glyph.index != 0;
}

void RowText::Draw(QPainter& painter, const QFont& font, const QString& text, const QRectF& rect)
{
    if (text.isEmpty() || rect.width() <= 0)
        return;
    FontGlyphs& f = For(font);
    if (!f.raw.isValid() || f.ellipsis.index == 0) {
        DrawWithLayout(painter, font, text, rect);
        return;
    }
    const qreal baseline = rect.top() + (rect.height() - (f.raw.ascent() + f.raw.descent())) / 2 + f.raw.ascent();
    // Glyphs are placed while they fit with an ellipsis after them; when the whole text
    // does not fit, the ellipsis takes the place of the rest.
    indexes_.clear();
    positions_.clear();
    qreal x = rect.left();
    qsizetype fitting = 0; // glyphs that leave room for the ellipsis
    qreal fittingEnd = x;
    for (const QChar c : text) {
        Glyph glyph;
        if (!Lookup(f, c, glyph)) {
            DrawWithLayout(painter, font, text, rect);
            return;
        }
        indexes_.append(glyph.index);
        positions_.append(QPointF(x, baseline));
        x += glyph.advance;
        if (x + f.ellipsisCount * f.ellipsis.advance <= rect.right()) {
            fitting = indexes_.size();
            fittingEnd = x;
        }
    }
    if (x > rect.right()) {
        indexes_.resize(fitting);
        positions_.resize(fitting);
        qreal at = fittingEnd;
        for (int d = 0; d < f.ellipsisCount && at + f.ellipsis.advance <= rect.right() + 0.5;
             ++d, at += f.ellipsis.advance) {
            indexes_.append(f.ellipsis.index);
            positions_.append(QPointF(at, baseline));
        }
    }
    QGlyphRun run;
    run.setRawFont(f.raw);
    run.setGlyphIndexes(indexes_);
    run.setPositions(positions_);
    painter.drawGlyphRun(QPointF(0, 0), run);
}

} // namespace glyphsmith::gui
