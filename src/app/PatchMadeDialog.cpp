/*
 * Builds the whole result window in its constructor: a message with the patch's path, the preview
 * image read from disk, the preview's path and two buttons. The image is loaded first because both
 * the text below it and the window's size depend on whether it could be read. Nothing is kept in
 * members afterwards; the folder button holds its own copy of the path.
 */
#include "PatchMadeDialog.h"

#include "WindowTexts.h"
#include "core/base/Translation.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace glyphsmith::gui {

TfmPatchMade::TfmPatchMade(const QString& vkpFile, const QString& previewFile, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPatchMade"));
    setWindowTitle(Tr("Patch written"));
    auto* layout = new QVBoxLayout(this);
    auto* said = new QLabel(this);
    said->setObjectName(QStringLiteral("lbPatchMade"));
    // Plain text keeps characters such as < and & in a file name from being read as markup.
    said->setTextFormat(Qt::PlainText);
    said->setWordWrap(true);
    said->setText(Tr("Patch written and verified: %1").arg(QDir::toNativeSeparators(vkpFile)) + QLatin1Char('\n')
                  + Tr("Applied to the firmware, it gives exactly the pictures edited, and changes nothing else."));
    layout->addWidget(said);

    // The preview as written: the originals above, the new pictures below.
    const QImage preview(previewFile);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imPatchPreview"));
    QSize shownSize(0, 0);
    if (!preview.isNull()) {
        // The pixmap is set before the label goes into the scroll area, which gives its widget the
        // size it asks for at that moment.
        picture->setPixmap(QPixmap::fromImage(preview));
        auto* scroll = new QScrollArea(this);
        scroll->setWidget(picture);
        scroll->setAlignment(Qt::AlignCenter);
        layout->addWidget(scroll, 1);
        // The frame on both sides and 4 spare pixels are added: a 300 x 200 preview with a frame
        // of 1 needs 306 x 206.
        shownSize = preview.size() + QSize(2 * scroll->frameWidth() + 4, 2 * scroll->frameWidth() + 4);
    }
    auto* where = new QLabel(this);
    where->setObjectName(QStringLiteral("lbPatchPreview"));
    where->setTextFormat(Qt::PlainText);
    where->setWordWrap(true);
    where->setText(preview.isNull() ? Tr("No preview picture was written.")
                                    : Tr("Preview: %1").arg(QDir::toNativeSeparators(previewFile)));
    layout->addWidget(where);

    auto* buttons = new QDialogButtonBox(this);
    // ActionRole leaves the dialog open after a click, whereas Close emits rejected, which is
    // connected to reject.
    QPushButton* open = buttons->addButton(Tr("Open folder"), QDialogButtonBox::ActionRole);
    open->setObjectName(QStringLiteral("btOpenPatchFolder"));
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("btClosePatchMade"));
    close->setDefault(true);
    connect(open, &QPushButton::clicked, this,
            [vkpFile] { QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(vkpFile).absolutePath())); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    const QScreen* shown = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QSize room = shown ? shown->availableGeometry().size() * 9 / 10 : QSize(1024, 700);
    // The screen limit comes last, so it wins over the minimum. The 306 x 206 above becomes 346 x
    // 366, then 460 x 366; with no preview the result is 460 x 200.
    resize((shownSize + QSize(40, 160)).expandedTo(QSize(460, 200)).boundedTo(room));
}

} // namespace glyphsmith::gui
