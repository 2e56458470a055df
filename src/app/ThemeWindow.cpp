#include "ThemeWindow.h"

#include "WindowTexts.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace glyphsmith::gui {

TfmTheme::TfmTheme(const QImage& sheet, const QString& title, QWidget* parent)
    : QDialog(parent)
    , sheet_(sheet)
{
    setObjectName(QStringLiteral("fmTheme"));
    setWindowTitle(title);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imThemeSheet"));
    picture->setPixmap(QPixmap::fromImage(sheet_));
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("saThemeSheet"));
    scroll->setWidget(picture);
    scroll->setAlignment(Qt::AlignCenter);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* save = buttons->addButton(QString(), QDialogButtonBox::ActionRole);
    save->setObjectName(QStringLiteral("btSaveThemeSheet"));
    SetText(save, TrNoop("Save sheet..."));
    SetHint(save, TrNoop("Save this sheet as a PNG picture, to show the theme"));
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("btCloseTheme"));
    connect(save, &QPushButton::clicked, this, &TfmTheme::SaveSheetClicked);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addWidget(buttons);

    // As large as the sheet, within the screen's free area.
    const QScreen* shown = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QSize room = shown ? shown->availableGeometry().size() * 9 / 10 : QSize(1024, 700);
    const QSize wanted = sheet_.size() + QSize(2 * scroll->frameWidth() + 40, 2 * scroll->frameWidth() + 90);
    resize(wanted.boundedTo(room).expandedTo(QSize(360, 240)));
    save->setFocus();
}

} // namespace glyphsmith::gui
