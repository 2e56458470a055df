#pragma once

#include <QString>
#include <QStringList>

namespace glyphsmith {

// The one translation facility: every text shown to the user passes through Tr before
// it is shown. Log lines do not. The msgid is the English text, as in the catalogues.
// Texts are looked up in the catalogue "default" first, then in "acnt" (the texts the
// program gives the toolkit, such as the captions of standard buttons).
QString Tr(const char* msgid);

// Marks a text for the catalogues where it is defined away from the Tr that shows it.
constexpr const char* TrNoop(const char* msgid) { return msgid; }

// The folder that holds one subfolder per language, each with LC_MESSAGES/default.mo
// and acnt.mo: "locale" beside the program unless set otherwise.
QString CatalogFolder();
void SetCatalogFolder(const QString& folder);

// Selects the language of Tr. Catalogues are read with their own parser, so the system's
// locale settings (LANG=C included) play no part; a language without catalogues shows
// the texts as written.
void SelectLanguage(const QString& code);
QString SelectedLanguage();

// The language subfolders of the catalogue folder, sorted without regard to case.
QStringList LanguageCodes();
// The English name of a language code ("hu" gives "Hungarian"); empty for a code that is
// not a known lower-case ISO 639 code.
QString LanguageName(const QString& code);

} // namespace glyphsmith
