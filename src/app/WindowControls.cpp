#include "WindowControls.h"

#include "WindowTexts.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QScrollBar>

#include <algorithm>

namespace glyphsmith::gui {

namespace {

class WrappedLines : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            auto* label = static_cast<QLabel*>(watched);
            // An empty label has no height for a width (-1).
            label->setMinimumHeight(std::max(0, label->heightForWidth(label->width())));
        }
        return false;
    }
};

class ResizeHandler : public QObject {
public:
    ResizeHandler(QObject* parent, std::function<void()> handler)
        : QObject(parent)
        , handler_(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            handler_();
        return false;
    }

private:
    std::function<void()> handler_;
};

} // namespace

void OnResize(QWidget* widget, std::function<void()> handler)
{
    widget->installEventFilter(new ResizeHandler(widget, std::move(handler)));
}

void KeepWrappedLines(QLabel* label) { label->installEventFilter(new WrappedLines(label)); }

QFrame* NewPanel(const char* name, QWidget* parent, const char* section)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setProperty(kSkinSectionProperty, QLatin1String(section));
    return panel;
}

QCheckBox* NewCheckBox(const char* name, const char* caption, bool checked, QWidget* parent)
{
    auto* box = new QCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    SetText(box, caption);
    box->setChecked(checked);
    return box;
}

QLabel* NewLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

void FlatScrollBar(QScrollBar* bar)
{
    bar->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: palette(window); width: 14px; margin: 0; }"
        "QScrollBar::handle:vertical { background: palette(mid); min-height: 24px; border-radius: 4px; margin: 2px "
        "3px; }"
        "QScrollBar::handle:vertical:hover, QScrollBar::handle:vertical:pressed { background: palette(dark); }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
}

} // namespace glyphsmith::gui
