#pragma once

#include <QImage>
#include <QString>

class QDialog;
class QGridLayout;

namespace glyphsmith::gui {

// Two pictures side by side in `grid` from `row` on, each under its caption: phone pictures
// are small, so each is shown at least 128 pixels high, enlarged by whole steps with sharp
// pixels. The picture labels carry the object names given.
void AddSideBySide(QDialog& dialog, QGridLayout& grid, int row, const QString& leftCaption, const QImage& left,
                   const char* leftName, const QString& rightCaption, const QImage& right, const char* rightName);

} // namespace glyphsmith::gui
