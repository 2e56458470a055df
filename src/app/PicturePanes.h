#pragma once

#include "core/firmware/Positions.h"

#include <QFrame>
#include <QImage>
#include <QList>
#include <cstdint>

class QAction;
class QGroupBox;
class QLabel;
class QToolButton;

namespace glyphsmith {
struct TfnImage;
}

namespace glyphsmith::gui {

class PictureBox;

// The mark of a deleted picture: 120 x 40, transparent, a black frame and the word
// "deleted" in the language shown, as large as fits.
QImage DeletedMarkPicture();

// The current picture side by side: the original with its information, the arrow with the
// restore button over it, and the replacement with its information. Each side has the
// developer's raw-data buttons, hidden until the developer chord shows them.
class PicturePanes : public QFrame {
    Q_OBJECT
public:
    PicturePanes(QAction* restoreOriginal, QWidget* parent);

    // The original picture (null when it cannot be decoded) and its record, whose entry
    // lies at `address` in the firmware file.
    void ShowOriginal(const QImage& picture, const TfnImage& original, BufferPosition address);
    // The working record of the picture shown: a deleted picture shows the deleted mark, a
    // replaced one `picture`; the information only for a changed picture.
    void ShowReplacement(const QImage& picture, const TfnImage& working);
    void ClearReplacement();
    void Clear();
    // The deleted mark in the language now selected; shown with the next picture.
    void Translate();
    // Raw pixel data shown on one side as a picture.
    void ShowRawPicture(bool replacement, const QImage& picture);

    // Pictures smaller than their box are scaled up too.
    void SetStretch(bool stretch);
    // Without a skin the information is written in the system's text colour.
    void SetSkinned(bool skinned);
    void ShowRawDataButtons();
    void EnableRawDataButtons(bool enabled);
    // Whether `position` of `ancestor` lies on the replacement's side.
    bool OnReplacement(const QWidget* ancestor, const QPoint& position) const;

Q_SIGNALS:
    void SaveRawDataClicked(bool replacement);
    void OpenRawDataClicked(bool replacement);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QGroupBox* NewSide(const char* name, const char* title, const char* info, const char* box, const char* save,
                       const char* open, bool replacement, QLabel*& infoLabel, PictureBox*& pictureBox);

    QLabel* lbOrigImageInfo = nullptr;
    PictureBox* imOriginal = nullptr;
    PictureBox* imArrow = nullptr;
    QToolButton* btRestoreOriginal = nullptr;
    QGroupBox* gbPreview = nullptr;
    QLabel* lbImageInfo = nullptr;
    PictureBox* imPreview = nullptr;
    QList<QWidget*> rawDataButtons_; // btSaveOrig, btOpenOrig, btSaveRepl, btOpenRepl
    QImage DeletedMark;
};

} // namespace glyphsmith::gui
