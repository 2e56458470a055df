#include "WaitWindow.h"

#include "WindowTexts.h"
#include "core/base/Translation.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace glyphsmith::gui {

TfmWait::TfmWait(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("fmWait"));
    // It tells, it takes no input: the keys stay with the main window and its list.
    setAttribute(Qt::WA_ShowWithoutActivating);
    SetText(this, TrNoop("Wait..."));
    setFixedSize(205, 80);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("lbWait"));
    SetText(label_, TrNoop("Please wait..."));
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    QFont font = label_->font();
    font.setPixelSize(16);
    font.setBold(true);
    label_->setFont(font);
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, QColor(66, 69, 82));
    label_->setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label_);
}

void TfmWait::Translate() { TranslateTexts(this); }

void TfmWait::showEvent(QShowEvent* event)
{
    if (QWidget* owner = parentWidget()) {
        const QRect main = owner->frameGeometry();
        move(main.left() + main.width() / 2 - width() / 2, main.top() + main.height() / 2 - height() / 2);
    }
    raise();
    QWidget::showEvent(event);
}

void TfmWait::closeEvent(QCloseEvent* event) { event->ignore(); }

} // namespace glyphsmith::gui
