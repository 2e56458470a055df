#pragma once

#include <QString>
#include <QStringList>

namespace glyphsmith {

// The one translation facility: every text shown to the user passes through Tr before
// it is shown. Log lines do not. The msgid is the English text, as in the catalogues.
// Texts are looked up in the catalogue "default" first, then in "acnt" (the texts the
// program gives the toolkit, such as the captions of standard buttons). Safe on any thread,
// also while the language changes.
QString Tr(const char* msgid);

// Marks a text for the catalogues where it is defined away from the Tr that shows it.
constexpr const char* TrNoop(const char* msgid) { return msgid; }

// A text that names a number of things, in the form the language gives that number
// (gettext's plural forms): `singular` and `plural` are the English forms, and the
// catalogue's Plural-Forms picks among the translations. The caller fills in the number.
QString TrN(const char* singular, const char* plural, qint64 n);

// Both English forms of a counted text, defined away from the TrN that shows it.
struct PluralText {
    const char* singular;
    const char* plural;
};
constexpr PluralText TrNNoop(const char* singular, const char* plural) { return {singular, plural}; }

// The folders that hold one subfolder per language, each with LC_MESSAGES/default.mo
// and acnt.mo: every "locale" of the program's data folders, in their order (a language
// is read from the first that has it), unless one folder is set in their place.
QStringList CatalogFolders();
void SetCatalogFolder(const QString& folder);

// Selects the language of Tr. Catalogues are read with their own parser, so the system's
// locale settings (LANG=C included) play no part; a language without catalogues shows
// the texts as written.
void SelectLanguage(const QString& code);
QString SelectedLanguage();

// The language subfolders of the catalogue folders, sorted without regard to case.
QStringList LanguageCodes();
// The name of a language in itself, capitalised as a list shows it ("hu" gives "Magyar",
// "ru" "Русский"); empty for a code that is not a known lower-case ISO 639 code.
QString LanguageName(const QString& code);

} // namespace glyphsmith
