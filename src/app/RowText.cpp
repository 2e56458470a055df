#include "RowText.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>

#include <algorithm>

namespace glyphsmith::gui {

namespace {

void DrawWithLayout(QPainter& painter, const QFont& font, const QString& text, const QRectF& rect)
{
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(text, Qt::ElideMiddle, rect.width()));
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
    glyphs_.clear();
    qreal width = 0;
    for (const QChar c : text) {
        Glyph glyph;
        if (!Lookup(f, c, glyph)) {
            DrawWithLayout(painter, font, text, rect);
            return;
        }
        glyphs_.append(glyph);
        width += glyph.advance;
    }
    // A text too long keeps its start and its end, an ellipsis between them: the readable
    // name's start, and the id and kind at the end.
    qsizetype head = glyphs_.size();
    qsizetype tail = 0;
    const qreal ellipsis = f.ellipsisCount * f.ellipsis.advance;
    if (width > rect.width()) {
        const qreal room = std::max<qreal>(0, rect.width() - ellipsis);
        qreal headWidth = 0;
        for (head = 0; head < glyphs_.size() && headWidth + glyphs_[head].advance <= room / 2; ++head)
            headWidth += glyphs_[head].advance;
        qreal tailWidth = 0;
        for (;
             tail < glyphs_.size() - head && headWidth + tailWidth + glyphs_[glyphs_.size() - 1 - tail].advance <= room;
             ++tail)
            tailWidth += glyphs_[glyphs_.size() - 1 - tail].advance;
    }
    const qreal baseline = rect.top() + (rect.height() - (f.raw.ascent() + f.raw.descent())) / 2 + f.raw.ascent();
    indexes_.clear();
    positions_.clear();
    qreal x = rect.left();
    const auto place = [this, &x, baseline](const Glyph& glyph) {
        indexes_.append(glyph.index);
        positions_.append(QPointF(x, baseline));
        x += glyph.advance;
    };
    for (qsizetype k = 0; k < head; ++k)
        place(glyphs_[k]);
    if (head < glyphs_.size()) {
        for (int d = 0; d < f.ellipsisCount && x + f.ellipsis.advance <= rect.right() + 0.5; ++d)
            place(f.ellipsis);
        for (qsizetype k = glyphs_.size() - tail; k < glyphs_.size(); ++k)
            place(glyphs_[k]);
    }
    QGlyphRun run;
    run.setRawFont(f.raw);
    run.setGlyphIndexes(indexes_);
    run.setPositions(positions_);
    painter.drawGlyphRun(QPointF(0, 0), run);
}

} // namespace glyphsmith::gui
