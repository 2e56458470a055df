#pragma once

#include "core/base/Translation.h"

#include <QStringList>

class QAction;
class QKeySequence;
class QObject;

namespace glyphsmith::gui {

// The fixed texts of a window's controls, given once in English (the msgid, marked with
// TrNoop where it is written) and shown in the language selected. A control keeps its
// msgid, so the window can show all its texts again when the language changes.
//
// SetText gives a label, button, check box or group box its caption, an action its text
// and a window its title; SetHint gives a control or an action its hint (tool tip).
void SetText(QObject* control, const char* msgid);
// A text with placeholders %1, %2...: the arguments fill them in every language.
void SetText(QObject* control, const char* msgid, const QStringList& arguments);
// A text that counts `n` things, in the form each language gives that number.
void SetText(QObject* control, PluralText text, qint64 n, const QStringList& arguments);
// An action's hint names its shortcut too: "Delete image (Ctrl+Del)".
void SetHint(QObject* control, const char* msgid);
// A menu entry that runs another action shows that action's shortcut beside its caption.
void ShowShortcut(QAction* entry, const QKeySequence& shortcut);
// A hint with the shortcut that does the same, when there is one.
QString WithShortcut(const QString& hint, const QKeySequence& shortcut);
// The control's text is no fixed text any more (a command wrote into it).
void ForgetText(QObject* control);

// Shows every fixed text of `window` and of the controls and actions inside it in the
// language now selected. Other windows inside it translate themselves.
void TranslateTexts(QObject* window);

} // namespace glyphsmith::gui
