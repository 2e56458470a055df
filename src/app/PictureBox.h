#pragma once

#include <QImage>
#include <QWidget>

namespace glyphsmith::gui {

// A picture box: shows one picture centred, scaled keeping its proportions. Pictures
// larger than the box are always scaled down; with stretching on, smaller ones are
// scaled up to fill it as well.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    void SetPicture(const QImage& picture);
    void Clear() { SetPicture(QImage()); }
    const QImage& Picture() const { return picture_; }
    bool HasPicture() const { return !picture_.isNull(); }

    void SetStretch(bool stretch);
    // Whether the box shows a white canvas, and a chequered one under transparent pixels.
    void SetCanvas(bool canvas);

    // Where the picture lands in a box of `box`: centred, proportions kept.
    static QRect PictureRect(QSize picture, const QRect& box, bool stretch);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    bool stretch_ = false;
    bool canvas_ = true;
};

} // namespace glyphsmith::gui
