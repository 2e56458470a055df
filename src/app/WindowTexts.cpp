#include "WindowTexts.h"

#include "core/base/Translation.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QVariant>

namespace glyphsmith::gui {

namespace {

const char kTextProperty[] = "glyphsmithText";
const char kHintProperty[] = "glyphsmithHint";
const char kArgumentsProperty[] = "glyphsmithArguments";

void ShowText(QObject* control)
{
    const QByteArray msgid = control->property(kTextProperty).toByteArray();
    if (msgid.isEmpty())
        return;
    QString text = Tr(msgid.constData());
    for (const QString& argument : control->property(kArgumentsProperty).toStringList())
        text = text.arg(argument);
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(text);
    else if (auto* action = qobject_cast<QAction*>(control))
        action->setText(text);
    else if (auto* widget = qobject_cast<QWidget*>(control))
        widget->setWindowTitle(text);
}

void ShowHint(QObject* control)
{
    const QByteArray msgid = control->property(kHintProperty).toByteArray();
    if (msgid.isEmpty())
        return;
    if (auto* action = qobject_cast<QAction*>(control))
        action->setToolTip(Tr(msgid.constData()));
    else if (auto* widget = qobject_cast<QWidget*>(control))
        widget->setToolTip(Tr(msgid.constData()));
}

void Translate(QObject* control)
{
    ShowText(control);
    ShowHint(control);
    for (QObject* child : control->children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        if (!widget || !widget->isWindow())
            Translate(child);
    }
}

} // namespace

void SetText(QObject* control, const char* msgid) { SetText(control, msgid, {}); }

void SetText(QObject* control, const char* msgid, const QStringList& arguments)
{
    control->setProperty(kTextProperty, QByteArray(msgid));
    control->setProperty(kArgumentsProperty, arguments);
    ShowText(control);
}

void SetHint(QObject* control, const char* msgid)
{
    control->setProperty(kHintProperty, QByteArray(msgid));
    ShowHint(control);
}

void ForgetText(QObject* control) { control->setProperty(kTextProperty, QVariant()); }

void TranslateTexts(QObject* window) { Translate(window); }

} // namespace glyphsmith::gui
