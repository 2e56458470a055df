#include "CommandGate.h"

#include "WaitWindow.h"
#include "WindowTexts.h"
#include "core/base/Error.h"
#include "core/base/Translation.h"

#include <QAction>
#include <QApplication>
#include <QProgressBar>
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
    , tmHideProgress_(new QTimer(this))
    , fmWait_(new TfmWait(window))
{
    pbProgress_->setObjectName(QStringLiteral("pbProgress"));
    pbProgress_->setRange(0, 100);
    pbProgress_->setTextVisible(false);
    pbProgress_->setMaximumHeight(14);
    pbProgress_->setVisible(false);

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
    const std::optional<QString> failure = FailureOf(command);
    running_ = false;
    stopRequested_ = false; // a stop asked of this command is not left for the next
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
    SetText(action, hint);
    SetHint(action, hint);
    if (!icon.isEmpty())
        action->setIcon(QIcon(QStringLiteral(":/icons/") + icon + QStringLiteral(".png")));
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    window_->addAction(action);
    connect(action, &QAction::triggered, this, [this, command = std::move(command)] { Run(command); });
    return action;
}

void CommandGate::SetStopAction(QAction* action, const char* idleHint)
{
    stopAction_ = action;
    idleHint_ = idleHint;
    // Connected after the action's own command: that one is refused while another runs.
    connect(action, &QAction::triggered, this, [this] {
        if (running_)
            stopRequested_ = true;
    });
}

void CommandGate::Begin()
{
    fmWait_->show();
    tmHideProgress_->stop();
    if (stopAction_)
        SetHint(stopAction_, TrNoop("Stop processing"));
    busy_ = true;
    if (!cursorSet_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursorSet_ = true;
    }
    pbProgress_->setValue(0);
    pbProgress_->setVisible(true);
    QCoreApplication::processEvents();
    startTime_.start();
}

qint64 CommandGate::End()
{
    if (stopAction_)
        SetHint(stopAction_, idleHint_);
    busy_ = false;
    if (cursorSet_) {
        QApplication::restoreOverrideCursor();
        cursorSet_ = false;
    }
    const qint64 elapsed = startTime_.isValid() ? startTime_.elapsed() : 0;
    tmHideProgress_->start();
    openInProgress_ = false;
    // Where the platform let the wait window take the keys, they come back to the window.
    const bool waitHadKeys = fmWait_->isActiveWindow();
    fmWait_->hide();
    if (waitHadKeys)
        window_->activateWindow();
    return elapsed;
}

void CommandGate::SetProgress(int percent) { pbProgress_->setValue(percent); }

} // namespace glyphsmith::gui
