#include "PictureBox.h"

#include <QPainter>

namespace glyphsmith::gui {

PictureBox::PictureBox(QWidget* parent)
    : QWidget(parent)
{
}

void PictureBox::SetPicture(const QImage& picture)
{
    picture_ = picture;
    update();
}

void PictureBox::SetStretch(bool stretch)
{
    stretch_ = stretch;
    update();
}

QRect PictureBox::PictureRect(QSize picture, const QRect& box, bool stretch)
{
    QSize shown = picture;
    if (stretch || picture.width() > box.width() || picture.height() > box.height())
        shown = picture.scaled(box.size(), Qt::KeepAspectRatio);
    shown = shown.expandedTo(QSize(1, 1));
    return QRect(box.left() + (box.width() - shown.width()) / 2, box.top() + (box.height() - shown.height()) / 2,
                 shown.width(), shown.height());
}

void PictureBox::SetCanvas(bool canvas)
{
    canvas_ = canvas;
    update();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (canvas_) {
        painter.fillRect(rect(), palette().color(QPalette::Base));
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    if (picture_.isNull())
        return;
    const QRect box = canvas_ ? rect().adjusted(2, 2, -2, -2) : rect();
    const QSize logical = (QSizeF(picture_.size()) / picture_.devicePixelRatio()).toSize();
    const QRect target = PictureRect(logical, box, stretch_);
    if (canvas_ && picture_.hasAlphaChannel()) {
        // Transparent pixels show the usual grey chequers.
        static const QPixmap chequers = [] {
            QPixmap tile(16, 16);
            tile.fill(QColor(0xFF, 0xFF, 0xFF));
            QPainter p(&tile);
            p.fillRect(0, 0, 8, 8, QColor(0xD8, 0xD8, 0xD8));
            p.fillRect(8, 8, 8, 8, QColor(0xD8, 0xD8, 0xD8));
            return tile;
        }();
        painter.drawTiledPixmap(target, chequers);
    }
    // Small phone pictures are shown as sharp pixels when enlarged, smooth when reduced.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, target.width() < logical.width());
    painter.drawImage(target, picture_);
}

} // namespace glyphsmith::gui
