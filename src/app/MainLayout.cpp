// The main window's sizes: it always fits the free area of its screen, its top bar takes a
// second row where the screen is narrow, the list is as wide as its longest name, and the
// log gives way before the pictures do.
#include "MainWindow.h"

#include "ListController.h"
#include "ScreenFit.h"
#include "TopBar.h"
#include "WindowControls.h"

#include <QCheckBox>
#include <QLayout>
#include <QListView>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

namespace glyphsmith::gui {

namespace {

constexpr QSize kMinimumSize(920, 365);
// The list's column is never narrower than this, nor than its filter's captions.
constexpr int kLeastListWidth = 120;
// The splitter's handle and the margins of the area right of it.
constexpr int kRightAreaMargins = 16;
// The list widens to its longest name up to this width, and never beyond this share of the
// window, so that the pictures keep their room.
constexpr int kMaxListWidth = 360;
constexpr double kMaxListShare = 0.35;
// Of the height the pictures and the log share, the pictures keep this much more than they
// need at least, while the log is shown.
constexpr int kUsefulPictureHeight = 96;

} // namespace

QSize TfmMain::ScreenRoom() const
{
    const QScreen* shown = screen();
    if (!shown)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QMargins frame = FrameMargins(*this);
    return shown->availableGeometry().size().shrunkBy(frame).expandedTo(QSize(1, 1));
}

void TfmMain::UpdateMinimumSize()
{
    // The top bar stands in one row where the screen has room for it.
    const QSize room = ScreenRoom();
    topBar_->SetOneRow(topBar_->OneRowWidth() <= room.width());
    // The developer tools keep their whole width, in any language, where the window has room
    // for it beside the list as wide as its names: widening the list further stops where
    // they would be cut off. In a narrower window the tool bar's extension button holds
    // those that do not fit.
    QWidget* column = sSplitter1->widget(0);
    column->setMinimumWidth(std::max(kLeastListWidth, column->layout()->minimumSize().width()));
    const int list = listWidthChosen_ ? kLeftColumnWidth : listWidthFitted_;
    pnDevControls->setMinimumWidth(
        std::min(pnDevControls->sizeHint().width(), std::min(room.width(), width()) - list - kRightAreaMargins));
    // A window's own minimum overrides its layout's, so the larger of the two is set; the
    // designed minimum gives way to a smaller screen.
    setMinimumSize(kMinimumSize.boundedTo(room).expandedTo(layout()->minimumSize()));
}

void TfmMain::FitToScreen()
{
    const QScreen* shown = screen();
    if (!shown || isMaximized() || isFullScreen())
        return;
    UpdateMinimumSize();
    // The size the window takes once its minimum is applied, which a platform may not have
    // reported yet.
    const QMargins frame = FrameMargins(*this);
    const QRect now(geometry().topLeft(), size().expandedTo(minimumSize()));
    const QRect inner = FitFrameInto(now.marginsAdded(frame), shown->availableGeometry()).marginsRemoved(frame);
    if (inner != geometry())
        setGeometry(inner);
}

bool TfmMain::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    // The layout is done again whenever a caption, the language or the skin changes a
    // control's size: the window's minimum follows it.
    if (event->type() == QEvent::LayoutRequest) {
        UpdateMinimumSize();
        const QScreen* shown = screen();
        // A window grown by its captions (another language) stays on its screen.
        if (isVisible() && shown && !shown->availableGeometry().contains(frameGeometry()))
            FitToScreen();
    }
    return handled;
}

void TfmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return;
    // At the designed size or as last placed, within the screen; again once the platform has
    // framed the window, and whenever it moves to another screen.
    FitToScreen();
    QTimer::singleShot(0, this, &TfmMain::FitToScreen);
    if (QWindow* handle = windowHandle())
        connect(handle, &QWindow::screenChanged, this, &TfmMain::FitToScreen, Qt::UniqueConnection);
}

void TfmMain::FitListToNames()
{
    if (listWidthChosen_ || session_.ImageNameList().isEmpty())
        return;
    const QMargins margins = sSplitter1->widget(0)->layout()->contentsMargins();
    const int wanted = margins.left() + margins.right() + list_->WidthForNames();
    const int most = std::min(kMaxListWidth, static_cast<int>(width() * kMaxListShare));
    const int column = std::clamp(wanted, kLeftColumnWidth, std::max(kLeftColumnWidth, most));
    listWidthFitted_ = column;
    const QList<int> sizes = sSplitter1->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (column != sizes.value(0) && total > column)
        sSplitter1->setSizes({column, total - column});
}

void TfmMain::KeepPicturesInSight()
{
    // The log shows as much of itself as the user asked for, as long as the pictures keep a
    // useful height above it.
    auto* split = static_cast<QSplitter*>(pnLog->parentWidget());
    if (!pnLog->isVisible())
        return;
    const int total = split->height() - split->handleWidth();
    const int pictures = split->widget(0)->minimumSizeHint().height() + kUsefulPictureHeight;
    const int log = std::max(pnLog->minimumSizeHint().height(), std::min(logHeightWanted_, total - pictures));
    if (split->sizes().value(1) != log)
        split->setSizes({std::max(0, total - log), log});
}

} // namespace glyphsmith::gui
