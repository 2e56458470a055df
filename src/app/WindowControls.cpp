#include "WindowControls.h"

#include "CommandGate.h"
#include "WindowTexts.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QToolBar>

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

// The flat scroll bar, drawn by hand: a groove in the window colour of the application's
// palette and a rounded handle in its mid colour (dark while the mouse is on it or drags
// it), no arrows, in every skin. A style sheet gave the same look for more than a page of
// rows costs at every scroll.
class FlatScrollBarStyle : public QProxyStyle {
public:
    static constexpr int kExtent = 14;
    // The handle is drawn 2 pixels inside its place at each end, and 24 long at least.
    static constexpr int kShortestHandle = 24 + 2 * 2;

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_ScrollBarExtent)
            return kExtent;
        if (metric == PM_ScrollBarSliderMin)
            return kShortestHandle;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar)
            return QProxyStyle::subControlRect(control, option, part, widget);
        const QRect r = bar->rect;
        const bool vertical = bar->orientation == Qt::Vertical;
        const int length = vertical ? r.height() : r.width();
        // The handle shows the page's share of the range, and no less than its shortest.
        const qint64 range = qint64(bar->maximum) - bar->minimum;
        const int handle = std::clamp(
            range > 0 ? static_cast<int>(qint64(bar->pageStep) * length / (range + bar->pageStep)) : length,
            std::min(length, kShortestHandle), length);
        const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - handle,
                                                  bar->upsideDown);
        const auto span = [&](int from, int size) {
            return vertical ? QRect(r.left(), r.top() + from, r.width(), size)
                            : QRect(r.left() + from, r.top(), size, r.height());
        };
        switch (part) {
        case SC_ScrollBarSlider: return span(start, handle);
        case SC_ScrollBarSubPage: return span(0, start);
        case SC_ScrollBarAddPage: return span(start + handle, length - start - handle);
        case SC_ScrollBarGroove: return r;
        default: return {}; // no arrows, no first and last buttons
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const QPalette palette = QGuiApplication::palette();
        painter->fillRect(bar->rect, palette.window());
        const bool vertical = bar->orientation == Qt::Vertical;
        const QRect handle = subControlRect(control, option, SC_ScrollBarSlider, widget)
                                 .adjusted(vertical ? 3 : 2, vertical ? 2 : 3, vertical ? -3 : -2, vertical ? -2 : -3);
        const bool active
            = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & (State_MouseOver | State_Sunken));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette.brush(active ? QPalette::Dark : QPalette::Mid));
        painter->drawRoundedRect(handle, 4, 4);
        painter->restore();
    }

    void polish(QWidget* widget) override
    {
        QProxyStyle::polish(widget);
        widget->setAttribute(Qt::WA_Hover); // the handle darkens under the mouse
    }
};

} // namespace

void OnResize(QWidget* widget, std::function<void()> handler)
{
    widget->installEventFilter(new ResizeHandler(widget, std::move(handler)));
}

QAction* AddToolButton(QToolBar* bar, const char* name, const char* caption, CommandGate& gate,
                       std::function<void()> command)
{
    QAction* action = bar->addAction(QString());
    SetText(action, caption);
    QWidget* button = bar->widgetForAction(action);
    button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::TabFocus); // a tool bar's buttons take no focus of their own
    QObject::connect(action, &QAction::triggered, bar, [&gate, command = std::move(command)] { gate.Run(command); });
    return action;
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
    auto* style = new FlatScrollBarStyle;
    style->setParent(bar);
    bar->setStyle(style);
}

} // namespace glyphsmith::gui
