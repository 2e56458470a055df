#include "WindowTexts.h"

#include "core/base/Translation.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QVariant>

namespace glyphsmith::gui {

namespace {

const char kTextProperty[] = "glyphsmithText";
const char kPluralProperty[] = "glyphsmithPlural";
const char kCountProperty[] = "glyphsmithCount";
const char kHintProperty[] = "glyphsmithHint";
const char kArgumentsProperty[] = "glyphsmithArguments";
const char kShortcutProperty[] = "glyphsmithShortcut";

void ShowText(QObject* control)
{
    const QByteArray msgid = control->property(kTextProperty).toByteArray();
    if (msgid.isEmpty())
        return;
    const QByteArray plural = control->property(kPluralProperty).toByteArray();
    QString text = plural.isEmpty()
                       ? Tr(msgid.constData())
                       : TrN(msgid.constData(), plural.constData(), control->property(kCountProperty).toLongLong());
    for (const QString& argument : control->property(kArgumentsProperty).toStringList())
        text = text.arg(argument);
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(text);
    else if (auto* action = qobject_cast<QAction*>(control)) {
        // A menu shows what follows the tab at its right edge.
        const auto shortcut = control->property(kShortcutProperty).value<QKeySequence>();
        action->setText(shortcut.isEmpty() ? text
                                           : text + QLatin1Char('\t') + shortcut.toString(QKeySequence::NativeText));
    } else if (auto* widget = qobject_cast<QWidget*>(control))
        widget->setWindowTitle(text);
}

void ShowHint(QObject* control)
{
    const QByteArray msgid = control->property(kHintProperty).toByteArray();
    if (msgid.isEmpty())
        return;
    if (auto* action = qobject_cast<QAction*>(control))
        action->setToolTip(WithShortcut(Tr(msgid.constData()), action->shortcut()));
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
    control->setProperty(kPluralProperty, QVariant());
    control->setProperty(kArgumentsProperty, arguments);
    ShowText(control);
}

void SetText(QObject* control, PluralText text, qint64 n, const QStringList& arguments)
{
    control->setProperty(kTextProperty, QByteArray(text.singular));
    control->setProperty(kPluralProperty, QByteArray(text.plural));
    control->setProperty(kCountProperty, n);
    control->setProperty(kArgumentsProperty, arguments);
    ShowText(control);
}

void ShowShortcut(QAction* entry, const QKeySequence& shortcut)
{
    entry->setProperty(kShortcutProperty, shortcut);
    ShowText(entry);
}

QString WithShortcut(const QString& hint, const QKeySequence& shortcut)
{
    if (shortcut.isEmpty())
        return hint;
    return hint + QStringLiteral(" (") + shortcut.toString(QKeySequence::NativeText) + QLatin1Char(')');
}

void SetHint(QObject* control, const char* msgid)
{
    control->setProperty(kHintProperty, QByteArray(msgid));
    ShowHint(control);
}

void ForgetText(QObject* control) { control->setProperty(kTextProperty, QVariant()); }

void TranslateTexts(QObject* window) { Translate(window); }

} // namespace glyphsmith::gui
