#pragma once

#include <QFont>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QString>

#include <array>

class QPainter;

namespace glyphsmith::gui {

// Draws the one-line texts of list rows: left-aligned, vertically centred, cut in the
// middle with an ellipsis when too long. Names and ids are plain text, so their glyphs are looked up
// and placed directly, without the shaping a full text layout does (rows are painted
// while the list scrolls); a text with glyphs the font lacks or scripts that need
// shaping goes through the painter's own text drawing.
class RowText {
public:
    void Draw(QPainter& painter, const QFont& font, const QString& text, const QRectF& rect);

    struct Glyph {
        quint32 index = 0; // 0: the font has none
        qreal advance = 0;
    };

private:
    // The glyphs of one font, found once per character.
    struct FontGlyphs {
        QFont font;
        QRawFont raw;
        std::array<Glyph, 0x500> glyphs{}; // Latin, Greek and Cyrillic; index 0 not looked up yet
        std::array<bool, 0x500> known{};
        Glyph ellipsis; // "…", or "." drawn three times
        int ellipsisCount = 1;
    };

    FontGlyphs& For(const QFont& font);
    static bool Lookup(FontGlyphs& f, QChar c, Glyph& glyph);

    // Regular and bold rows alternate; each keeps its own glyphs.
    std::array<FontGlyphs, 2> fonts_;
    QList<Glyph> glyphs_;
    QList<quint32> indexes_;
    QList<QPointF> positions_;
};

} // namespace glyphsmith::gui
