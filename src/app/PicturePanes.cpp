#include "PicturePanes.h"

#include "ListRows.h"
#include "PictureBox.h"
#include "SkinManager.h"
#include "UserDialogs.h"
#include "WindowControls.h"
#include "WindowTexts.h"
#include "core/base/Translation.h"
#include "core/codec/Replacement.h"
#include "core/firmware/ByteReader.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace glyphsmith::gui {

namespace {

constexpr int kArrowWidth = 60;
constexpr int kRestoreButtonLeft = 13;

// The lines of a record; the address line only for the original: its entry's position in
// the firmware file, and the offset from the picture base that the offset table holds.
// A size that decoding measures; an entry of unknown form has none.
QString Measured(std::int64_t bytes) { return bytes < 0 ? Tr("unknown") : QString::number(bytes); }

QString ImageInfoText(const TfnImage& r, std::optional<BufferPosition> address)
{
    const QString next = QStringLiteral("\n\r  ");
    QString text = QStringLiteral("  ") + Tr("Image type: ") + KindWord(r.Kind) + next + Tr("Pixels size: ")
                   + QString::number(r.Width) + QStringLiteral("x") + QString::number(r.Height) + next
                   + Tr("Bytes size: ") + Measured(r.NewSize) + next + Tr("Space for image: ") + Measured(r.Size);
    if (address)
        text += next + Tr("Image address: ") + address->Text() + QLatin1Char(' ')
                + Tr("(offset %1)").arg(PictureOffset{r.Offset}.Text());
    return text;
}

} // namespace

QImage DeletedMarkPicture()
{
    const QRect area(0, 0, 120, 40);
    QImage mark(area.size(), QImage::Format_ARGB32_Premultiplied);
    mark.fill(Qt::transparent);
    QPainter p(&mark);
    p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawRect(area.adjusted(1, 1, -1, -1));
    const QString word = Tr("deleted");
    QFont font = QApplication::font();
    font.setBold(true);
    for (int pixels = 22; pixels >= 8; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(word) <= area.width() - 10)
            break;
    }
    p.setFont(font);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.drawText(area, Qt::AlignCenter, word);
    return mark;
}

PicturePanes::PicturePanes(QAction* restoreOriginal, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("sPanel3"));
    setProperty(kSkinSectionProperty, QLatin1String(kSectionPanel));
    DeletedMark = DeletedMarkPicture();
    auto* side = new QHBoxLayout(this);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(0);
    QGroupBox* original = NewSide("gbOriginal", TrNoop("Original image"), "lbOrigImageInfo", "imOriginal", "btSaveOrig",
                                  "btOpenOrig", false, lbOrigImageInfo, imOriginal);
    imArrow = new PictureBox(this);
    imArrow->setObjectName(QStringLiteral("imArrow"));
    imArrow->setFixedWidth(kArrowWidth);
    imArrow->SetPicture(QImage(QStringLiteral(":/icons/arrow.png")));
    imArrow->SetCanvas(false);
    imArrow->installEventFilter(this);
    btRestoreOriginal = new QToolButton(imArrow);
    btRestoreOriginal->setObjectName(QStringLiteral("btRestoreOriginal"));
    btRestoreOriginal->setDefaultAction(restoreOriginal);
    btRestoreOriginal->setFixedSize(34, 34);
    btRestoreOriginal->setIconSize(QSize(24, 24));
    gbPreview = NewSide("gbPreview", TrNoop("New image"), "lbImageInfo", "imPreview", "btSaveRepl", "btOpenRepl", true,
                        lbImageInfo, imPreview);
    side->addWidget(original, 1);
    side->addWidget(imArrow);
    side->addWidget(gbPreview, 1);
}

QGroupBox* PicturePanes::NewSide(const char* name, const char* title, const char* info, const char* box,
                                 const char* save, const char* open, bool replacement, QLabel*& infoLabel,
                                 PictureBox*& pictureBox)
{
    auto* group = new QGroupBox(this);
    group->setObjectName(QLatin1String(name));
    SetText(group, title);
    auto* v = new QVBoxLayout(group);
    v->setContentsMargins(6, 2, 6, 4);
    v->setSpacing(2);
    infoLabel = NewLabel(info, group);
    infoLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    infoLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Five lines, filled or not, so that the picture does not jump; a long line wraps where
    // the pane is narrow (a small screen, a long language) and takes another.
    infoLabel->setWordWrap(true);
    OnResize(infoLabel, [infoLabel] {
        infoLabel->setMinimumHeight(
            std::max(infoLabel->fontMetrics().lineSpacing() * 5 + 4, infoLabel->heightForWidth(infoLabel->width())));
    });
    v->addWidget(infoLabel);
    pictureBox = new PictureBox(group);
    pictureBox->setObjectName(QLatin1String(box));
    // Never a sliver, however small the window.
    pictureBox->setMinimumSize(48, 48);
    v->addWidget(pictureBox, 1);
    auto* raw = new QHBoxLayout;
    for (const auto& [buttonName, caption, opens] :
         {std::tuple{save, TrNoop("Save RAW data"), false}, std::tuple{open, TrNoop("Open RAW data"), true}}) {
        auto* button = new QToolButton(group);
        button->setObjectName(QLatin1String(buttonName));
        SetText(button, caption);
        button->setVisible(false);
        raw->addWidget(button);
        rawDataButtons_.append(button);
        connect(button, &QToolButton::clicked, this, [this, opens = opens, replacement] {
            if (opens)
                Q_EMIT OpenRawDataClicked(replacement);
            else
                Q_EMIT SaveRawDataClicked(replacement);
        });
    }
    raw->addStretch();
    v->addLayout(raw);
    return group;
}

void PicturePanes::ShowOriginal(const QImage& picture, const TfnImage& original, BufferPosition address)
{
    imOriginal->SetPicture(picture);
    lbOrigImageInfo->setText(ShownText(ImageInfoText(original, address)));
}

void PicturePanes::ShowReplacement(const QImage& picture, const TfnImage& working)
{
    if (working.Deleted())
        imPreview->SetPicture(DeletedMark);
    else if (working.HasNewEntry())
        imPreview->SetPicture(picture);
    else
        imPreview->Clear();
    if (working.Changed()) {
        QString info = ShownText(ImageInfoText(working, std::nullopt));
        if (working.Fit)
            info += QStringLiteral("\n  ") + FitDescription(*working.Fit); // indented as the lines above
        lbImageInfo->setText(info);
    } else
        lbImageInfo->clear();
}

void PicturePanes::ClearReplacement()
{
    imPreview->Clear();
    lbImageInfo->clear();
}

void PicturePanes::Clear()
{
    imOriginal->Clear();
    lbOrigImageInfo->clear();
    ClearReplacement();
}

void PicturePanes::Translate() { DeletedMark = DeletedMarkPicture(); }

void PicturePanes::ShowRawPicture(bool replacement, const QImage& picture)
{
    (replacement ? imPreview : imOriginal)->SetPicture(picture);
}

void PicturePanes::SetStretch(bool stretch)
{
    imOriginal->SetStretch(stretch);
    imPreview->SetStretch(stretch);
}

void PicturePanes::SetSkinned(bool skinned)
{
    for (QLabel* label : {lbOrigImageInfo, lbImageInfo}) {
        if (skinned) {
            label->setPalette(QPalette());
        } else {
            QPalette palette;
            palette.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
            label->setPalette(palette);
        }
    }
}

void PicturePanes::ShowRawDataButtons()
{
    for (QWidget* button : rawDataButtons_)
        button->setVisible(true);
}

void PicturePanes::EnableRawDataButtons(bool enabled)
{
    for (QWidget* button : rawDataButtons_)
        button->setEnabled(enabled);
}

bool PicturePanes::OnReplacement(const QWidget* ancestor, const QPoint& position) const
{
    return gbPreview->rect().contains(gbPreview->mapFrom(ancestor, position));
}

bool PicturePanes::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == imArrow && event->type() == QEvent::Resize) {
        // The restore button sits over the arrow, just above its point.
        btRestoreOriginal->move(kRestoreButtonLeft, qMax(0, imArrow->height() / 2 - 20 - btRestoreOriginal->height()));
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace glyphsmith::gui
