#include "WaitWindow.h"

#include "WindowTexts.h"
#include "core/base/Translation.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace glyphsmith::gui {

TfmWait::TfmWait(QWidget* mainWindow)
    // A tool window without a frame of its own: no window manager gives it buttons to
    // minimise, maximise or close what only the main window may hide. It carries its own
    // small caption.
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("fmWait"));
    // It tells, it takes no input: the keys stay with the main window and its list.
    setAttribute(Qt::WA_ShowWithoutActivating);
    SetText(this, TrNoop("Wait..."));
    setFixedSize(205, 80);
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("lbWaitCaption"));
    caption_->setText(windowTitle());
    caption_->setContentsMargins(6, 1, 6, 1);
    caption_->setAutoFillBackground(true);
    caption_->setBackgroundRole(QPalette::Highlight);
    caption_->setForegroundRole(QPalette::HighlightedText);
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
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("pbWait"));
    progress_->setRange(0, 100);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(8);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(2);
    layout->addWidget(caption_);
    layout->addWidget(label_, 1);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(10, 0, 10, 0);
    bar->addWidget(progress_);
    layout->addLayout(bar);
}

void TfmWait::Translate()
{
    TranslateTexts(this);
    caption_->setText(windowTitle());
}

void TfmWait::SetProgress(int percent) { progress_->setValue(percent); }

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
