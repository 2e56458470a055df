#include "SideBySide.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>

#include <algorithm>

namespace glyphsmith::gui {

namespace {

QLabel* Shown(QDialog& dialog, const QImage& picture, const char* name)
{
    auto* label = new QLabel(&dialog);
    label->setObjectName(QLatin1String(name));
    if (!picture.isNull()) {
        const int scale = std::max(1, 128 / std::max(1, picture.height()));
        label->setPixmap(QPixmap::fromImage(picture.scaled(picture.size() * scale)));
    }
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

void AddSideBySide(QDialog& dialog, QGridLayout& grid, int row, const QString& leftCaption, const QImage& left,
                   const char* leftName, const QString& rightCaption, const QImage& right, const char* rightName)
{
    grid.addWidget(new QLabel(leftCaption, &dialog), row, 0, Qt::AlignCenter);
    grid.addWidget(new QLabel(rightCaption, &dialog), row, 1, Qt::AlignCenter);
    grid.addWidget(Shown(dialog, left, leftName), row + 1, 0);
    grid.addWidget(Shown(dialog, right, rightName), row + 1, 1);
}

} // namespace glyphsmith::gui
