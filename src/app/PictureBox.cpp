#include "PictureBox.h"

#include <QPainter>

namespace glyphsmith::gui {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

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

void PictureBox::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    const QSize logical = (QSizeF(picture_.size()) / picture_.devicePixelRatio()).toSize();
    const QRect target = PictureRect(logical, rect(), stretch_);
    // Small phone pictures are shown as sharp pixels when enlarged, smooth when reduced.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, target.width() < logical.width());
    painter.drawImage(target, picture_);
}

} // namespace glyphsmith::gui
