#include "CommandGate.h"

#include "WaitWindow.h"
#include "WindowTexts.h"
#include "core/base/Error.h"
#include "core/base/Stopping.h"
#include "core/base/Translation.h"

#include <QAction>
#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace glyphsmith::gui {

std::optional<QString> FailureOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (...) {
        return FailureText(std::current_exception());
    }
    return std::nullopt;
}

CommandGate::CommandGate(QWidget* window, std::function<void(const QString&)> showFailure)
    : QObject(window)
    , window_(window)
    , showFailure_(std::move(showFailure))
    , pbProgress_(new QProgressBar(window))
    , btStop_(new QPushButton(window))
    , tmHideProgress_(new QTimer(this))
    , fmWait_(new TfmWait(window))
{
    pbProgress_->setObjectName(QStringLiteral("pbProgress"));
    pbProgress_->setRange(0, 100);
    pbProgress_->setTextVisible(false);
    pbProgress_->setMaximumHeight(14);
    pbProgress_->setVisible(false);

    btStop_->setObjectName(QStringLiteral("btStop"));
    SetText(btStop_, TrNoop("Stop"));
    SetHint(btStop_, TrNoop("Stop processing"));
    btStop_->setVisible(false);
    connect(btStop_, &QPushButton::clicked, this, &CommandGate::AskToStop);

    tmHideProgress_->setObjectName(QStringLiteral("tmHideProgress"));
    tmHideProgress_->setInterval(2000);
    connect(tmHideProgress_, &QTimer::timeout, this, [this] {
        pbProgress_->setVisible(false);
        tmHideProgress_->stop();
    });
}

bool CommandGate::Run(const std::function<void()>& command)
{
    if (running_)
        return false;
    running_ = true;
    ClearStopRequest();
    // The command's time runs from here: what it does before it is busy (reading a file,
    // say) is its work too.
    StartClock();
    const std::optional<QString> failure = FailureOf(command);
    running_ = false;
    // A stop asked of this command is not left for the next.
    ClearStopRequest();
    Q_EMIT CommandEnded();
    if (failure)
        showFailure_(*failure);
    return true;
}

QAction* CommandGate::NewAction(const char* name, const char* hint, const QString& icon, const QKeySequence& shortcut,
                                std::function<void()> command)
{
    auto* action = new QAction(window_);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    SetText(action, hint);
    SetHint(action, hint);
    if (!icon.isEmpty())
        action->setIcon(QIcon(QStringLiteral(":/icons/") + icon + QStringLiteral(".png")));
    window_->addAction(action);
    connect(action, &QAction::triggered, this, [this, command = std::move(command)] { Run(command); });
    return action;
}

void CommandGate::SetStopAction(QAction* action, const char* idleHint)
{
    stopAction_ = action;
    idleHint_ = idleHint;
    // Connected after the action's own command: that one is refused while another runs.
    connect(action, &QAction::triggered, this, &CommandGate::AskToStop);
}

void CommandGate::AskToStop()
{
    if (!running_ || IsStopRequested())
        return;
    RequestStop(); // the picture tools that run end now, and no other starts
    Q_EMIT StopAsked();
}

void CommandGate::Begin()
{
    if (depth_++ > 0)
        return;
    if (!running_)
        StartClock();
    SetWaitShown(!batch_);
    btStop_->setVisible(batch_);
    tmHideProgress_->stop();
    if (stopAction_)
        SetHint(stopAction_, TrNoop("Stop processing"));
    SetHourglass(true);
    SetProgress(0);
    pbProgress_->setVisible(true);
    Q_EMIT ListDrawnChanged();
    QCoreApplication::processEvents();
    // Where the platform gave the wait window the keys, they go back to the window at once:
    // the wait window tells, it takes no input.
    if (QApplication::activeWindow() == fmWait_) {
        window_->activateWindow();
        QCoreApplication::processEvents();
    }
}

void CommandGate::StartClock()
{
    pausedMs_ = 0;
    dialogTime_.invalidate();
    startTime_.start();
}

std::optional<qint64> CommandGate::End()
{
    if (depth_ > 1) {
        --depth_;
        return std::nullopt;
    }
    depth_ = 0;
    if (stopAction_)
        SetHint(stopAction_, idleHint_);
    SetHourglass(false);
    const qint64 elapsed = startTime_.isValid() ? std::max<qint64>(0, startTime_.elapsed() - pausedMs_) : 0;
    tmHideProgress_->start();
    btStop_->setVisible(false);
    SetWaitShown(false);
    Q_EMIT ListDrawnChanged();
    return elapsed;
}

void CommandGate::SetProgress(int percent)
{
    pbProgress_->setValue(percent);
    fmWait_->SetProgress(percent);
}

void CommandGate::DialogOpened()
{
    if (dialogsOpen_++ > 0 || (depth_ == 0 && !running_))
        return;
    dialogTime_.start();
    if (depth_ == 0)
        return;
    SetWaitShown(false);
    SetHourglass(false);
    Q_EMIT ListDrawnChanged();
}

void CommandGate::DialogClosed()
{
    if (--dialogsOpen_ > 0 || !dialogTime_.isValid())
        return;
    pausedMs_ += dialogTime_.elapsed();
    dialogTime_.invalidate();
    if (depth_ == 0)
        return;
    SetWaitShown(!batch_);
    SetHourglass(true);
    Q_EMIT ListDrawnChanged();
}

void CommandGate::SetWaitShown(bool shown)
{
    if (shown) {
        fmWait_->show();
        return;
    }
    // Where the platform let the wait window take the keys, they come back to the window.
    const bool waitHadKeys = fmWait_->isActiveWindow();
    fmWait_->hide();
    if (waitHadKeys)
        window_->activateWindow();
}

void CommandGate::SetHourglass(bool on)
{
    if (on == hourglass_)
        return;
    hourglass_ = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace glyphsmith::gui
