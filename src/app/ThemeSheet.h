#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

class QFont;

namespace glyphsmith::gui {

// One edited picture as a theme shows it: the original beside what it becomes.
struct ThemeEntry {
    QString id;         // the picture's Name
    QString readable;   // its readable name; empty without names
    QImage original;    // null when it cannot be decoded
    QImage replacement; // null for a deleted picture, or one that cannot be decoded
    bool deleted = false;
    QSize originalSize; // in pixels, as the records say
    QSize newSize;
    QString reduced; // how its colours were reduced to fit; empty when they were not
};

// The labelled sheet of a theme, the picture theme makers post when they share one: a
// title line, then a grid of cells, each with the original, an arrow and the new picture
// (the deleted mark for a deleted one) over the picture's name, id, both sizes and whether
// it was reduced. Pictures are shown at their own size, a large one scaled down into its
// cell; transparent pixels lie over a checkerboard. `deletedMark` stands for deleted
// pictures. The sheet is drawn in fixed colours, whatever the skin, and its rows of cells
// are at most `width` pixels wide (one cell at least).
QImage DrawThemeSheet(const std::vector<ThemeEntry>& entries, const QString& title, const QImage& deletedMark,
                      const QFont& font, int width);

// The lines under a cell's pictures: the name (readable, else the id), the id when the
// name is readable, the sizes, and the reduction.
QStringList ThemeEntryLines(const ThemeEntry& entry);

} // namespace glyphsmith::gui
