#include "AboutWindow.h"

#include "WindowTexts.h"
#include "core/base/ProgramFiles.h"
#include "core/base/Translation.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace glyphsmith::gui {

QString ContactEmail() { return ProgramSettings()->value(QStringLiteral("About/ContactEmail")).toString(); }

QString WebSite() { return ProgramSettings()->value(QStringLiteral("About/WebSite"), ProgramHomePage()).toString(); }

namespace {

constexpr int kUrlRole = Qt::UserRole + 1;
constexpr int kWidth = 635;
constexpr int kHeight = 315;
constexpr int kAboutHeight = 113;

// List rows written in simple markup (bold, centring, links); a selected row shows the
// menu highlight with window-coloured text.
class MarkupRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        if (selected)
            painter->fillRect(option.rect, option.palette.color(QPalette::Highlight));
        QTextDocument document;
        Prepare(document, option, index);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = option.palette;
        context.palette.setColor(QPalette::Text, option.palette.color(selected ? QPalette::Window : QPalette::Text));
        painter->translate(option.rect.topLeft());
        painter->setClipRect(QRect(QPoint(0, 0), option.rect.size()));
        document.documentLayout()->draw(painter, context);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QTextDocument document;
        Prepare(document, option, index);
        return QSize(option.rect.width(), qCeil(document.size().height()));
    }

private:
    static void Prepare(QTextDocument& document, const QStyleOptionViewItem& option, const QModelIndex& index)
    {
        document.setDefaultFont(option.font);
        document.setDocumentMargin(2);
        document.setTextWidth(option.rect.width() > 0 ? option.rect.width() : 600);
        document.setHtml(index.data(Qt::DisplayRole).toString());
    }
};

QString Centred(const QString& html)
{
    return QStringLiteral("<div align=\"center\"><b>") + html + QStringLiteral("</b></div>");
}

QString Credit(const QString& who, const QString& what)
{
    return QStringLiteral("<b>") + who.toHtmlEscaped() + QStringLiteral("</b> - ") + what.toHtmlEscaped();
}

QString Link(const QString& url, const QString& text)
{
    return QStringLiteral("<a href=\"") + url.toHtmlEscaped() + QStringLiteral("\">") + text.toHtmlEscaped()
           + QStringLiteral("</a>");
}

} // namespace

TfmAbout::TfmAbout(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("fmAbout"));
    SetText(this, TrNoop("About Glyphsmith"));
    setFixedSize(kWidth, kHeight);

    lbAbout_ = new QLabel(this);
    lbAbout_->setObjectName(QStringLiteral("lbAbout"));
    lbAbout_->setFixedHeight(kAboutHeight);
    lbAbout_->setWordWrap(true);
    lbAbout_->setAlignment(Qt::AlignCenter);
    lbAbout_->setTextFormat(Qt::RichText);
    lbAbout_->setOpenExternalLinks(true);
    QFont font = lbAbout_->font();
    font.setPixelSize(12);
    lbAbout_->setFont(font);

    lbThanks_ = new QListWidget(this);
    lbThanks_->setObjectName(QStringLiteral("lbThanks"));
    lbThanks_->setItemDelegate(new MarkupRowDelegate(lbThanks_));
    lbThanks_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(lbThanks_, &QListWidget::itemClicked, this, [](QListWidgetItem* item) {
        const QString url = item->data(kUrlRole).toString();
        if (!url.isEmpty())
            QDesktopServices::openUrl(QUrl(url));
    });

    // Closed by its button too, not only by its caption's.
    closeButtons_ = new QDialogButtonBox(QDialogButtonBox::Close, this);
    closeButtons_->setObjectName(QStringLiteral("bbAboutClose"));
    connect(closeButtons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 6);
    layout->setSpacing(0);
    layout->addWidget(lbAbout_);
    layout->addWidget(lbThanks_, 1);
    layout->addSpacing(6);
    layout->addWidget(closeButtons_);
    Translate();
}

void TfmAbout::Translate()
{
    TranslateTexts(this);
    // The toolkit's own caption of the Close button, in the language now selected.
    QEvent languageChange(QEvent::LanguageChange);
    QCoreApplication::sendEvent(closeButtons_, &languageChange);
    // Errors and ideas go to the contact address where one is set, else to the project's site.
    const QString email = ContactEmail();
    const QString report
        = email.isEmpty() ? Link(WebSite(), WebSite()) : Link(QStringLiteral("mailto:") + email, email);
    lbAbout_->setText(
        QStringLiteral("<p align=\"center\"><b>") + ProgramTitle().toHtmlEscaped() + QStringLiteral("</b><br>")
        + Tr("You may use this program and pass it on free of charge, but you may not modify it.").toHtmlEscaped()
        + QStringLiteral("<br>") + Tr("Please report errors and send your ideas to").toHtmlEscaped()
        + QStringLiteral(" ") + report + QStringLiteral("<br><br><b>")
        + Tr("A big THANKS to following people:").toHtmlEscaped() + QStringLiteral("</b></p>"));

    lbThanks_->clear();
    const auto add = [this](const QString& html, const QString& url = QString()) {
        auto* item = new QListWidgetItem(html, lbThanks_);
        item->setData(kUrlRole, url);
    };
    add(Centred(Tr("--Development--").toHtmlEscaped()));
    add(Credit(Tr("Firmware researchers"), Tr("information on the image table and the black-and-white format")));
    add(Credit(Tr("Firmware researchers"), Tr("information on the packed format")));
    add(Credit(Tr("Flashing tool authors"), Tr("information on the BABE format")));
    add(Credit(Tr("Firmware researchers"), Tr("information on the names table")));
    add(Credit(Tr("The phone modding community"), Tr("help with the names file")));
    add(Credit(Tr("Our testers"), Tr("reports of errors")));
    add(Centred(Tr("--Translations--").toHtmlEscaped()));
    add(Credit(Tr("The translators"), Tr("the program's texts in their languages")));
    const QString site = WebSite();
    add(Centred(Link(site, Tr("Visit my site for new versions"))), site);
    add(Centred(QStringLiteral("---------------------------")));
}

void TfmAbout::FitThanks()
{
    int rows = 0;
    for (int k = 0; k < lbThanks_->count(); ++k)
        rows += lbThanks_->sizeHintForRow(k);
    const QMargins margins = layout()->contentsMargins();
    const int needed = margins.top() + kAboutHeight + 2 * lbThanks_->frameWidth() + rows + 6
                       + closeButtons_->sizeHint().height() + margins.bottom();
    setFixedSize(kWidth, std::max(kHeight, needed));
}

void TfmAbout::showEvent(QShowEvent* event)
{
    // The language and the skin shown decide the rows' heights.
    FitThanks();
    if (QWidget* owner = parentWidget()) {
        const QRect main = owner->frameGeometry();
        move(main.left() + main.width() / 2 - width() / 2, main.top() + main.height() / 2 - height() / 2);
    }
    lbThanks_->setFocus();
    lbThanks_->setCurrentRow(0);
    QDialog::showEvent(event);
}

} // namespace glyphsmith::gui
