#pragma once

#include <QStringList>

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
void SetHint(QObject* control, const char* msgid);
// The control's text is no fixed text any more (a command wrote into it).
void ForgetText(QObject* control);

// Shows every fixed text of `window` and of the controls and actions inside it in the
// language now selected. Other windows inside it translate themselves.
void TranslateTexts(QObject* window);

} // namespace glyphsmith::gui
