#include "Translation.h"

#include "ProgramFiles.h"

#include <QDir>
#include <QLocale>

#include <boost/locale/gnu_gettext.hpp>
#include <boost/locale/message.hpp>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <locale>
#include <memory>

namespace glyphsmith {

namespace {

// One language's catalogues. Pictures are prepared on worker threads, whose messages are
// translated too: a language chosen meanwhile replaces the catalogue whole, and whoever
// holds the old one keeps it alive until done.
struct Catalogue {
    QString language = QStringLiteral("en");
    // The locale owns the facet; the pointer is only looked through.
    std::locale locale;
    const boost::locale::message_format<char>* messages = nullptr;
    int defaultDomain = 0;
    int toolkitDomain = 0;
};

std::atomic<std::shared_ptr<const Catalogue>>& Current()
{
    static std::atomic<std::shared_ptr<const Catalogue>> catalogue{std::make_shared<const Catalogue>()};
    return catalogue;
}

QString& CatalogFolder()
{
    static QString folder;
    return folder;
}

} // namespace

QStringList CatalogFolders()
{
    if (!CatalogFolder().isEmpty())
        return {CatalogFolder()};
    return FindDataPaths(QStringLiteral("locale"));
}

void SetCatalogFolder(const QString& folder) { CatalogFolder() = folder; }

void SelectLanguage(const QString& code)
{
    auto c = std::make_shared<Catalogue>();
    c->language = code;
    boost::locale::gnu_gettext::messages_info info;
    info.language = code.toStdString();
    info.encoding = "UTF-8";
    info.paths.clear();
    for (const QString& folder : CatalogFolders())
        info.paths.push_back(QDir::toNativeSeparators(folder).toStdString());
    info.domains = {boost::locale::gnu_gettext::messages_info::domain("default"),
                    boost::locale::gnu_gettext::messages_info::domain("acnt")};
    auto* facet = boost::locale::gnu_gettext::create_messages_facet<char>(info);
    c->locale = std::locale(std::locale::classic(), facet);
    c->messages = facet;
    c->defaultDomain = facet->domain("default");
    c->toolkitDomain = facet->domain("acnt");
    Current().store(std::move(c));
}

QString SelectedLanguage() { return Current().load()->language; }

QString Tr(const char* msgid)
{
    const std::shared_ptr<const Catalogue> c = Current().load();
    if (c->messages) {
        const char* text = c->messages->get(c->defaultDomain, nullptr, msgid);
        if (!text)
            text = c->messages->get(c->toolkitDomain, nullptr, msgid);
        if (text)
            return QString::fromUtf8(text);
    }
    return QString::fromUtf8(msgid);
}

QString TrN(const char* singular, const char* plural, qint64 n)
{
    // The plural rules look at the last digits only: a count beyond int keeps them, and
    // stays plural.
    const int count = n >= 0 && n <= std::numeric_limits<int>::max()
                          ? static_cast<int>(n)
                          : 1000000 + static_cast<int>(std::abs(n % 1000000));
    const std::shared_ptr<const Catalogue> c = Current().load();
    if (c->messages)
        if (const char* text = c->messages->get(c->defaultDomain, nullptr, singular, count))
            return QString::fromUtf8(text);
    return QString::fromUtf8(n == 1 ? singular : plural);
}

QStringList LanguageCodes()
{
    QStringList codes;
    for (const QString& folder : CatalogFolders())
        codes += QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    codes.removeDuplicates();
    codes.sort(Qt::CaseInsensitive);
    return codes;
}

QString LanguageName(const QString& code)
{
    if (code != code.toLower() || code.size() < 2 || code.size() > 3)
        return {};
    const QLocale::Language language = QLocale::codeToLanguage(code, QLocale::ISO639Part1 | QLocale::ISO639Part2);
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return {};
    // Each in itself, as a speaker of it looks for it. English is called by the name of its
    // first country ("American English"), which names a variety: the language's own name.
    if (language == QLocale::English)
        return QLocale::languageToString(language);
    const QString name = QLocale(language).nativeLanguageName();
    return name.left(1).toUpper() + name.mid(1);
}

} // namespace glyphsmith
