#include "TopBar.h"

#include "SkinManager.h"

#include <QBoxLayout>

namespace glyphsmith::gui {

namespace {

constexpr int kRowHeight = 81;
constexpr int kButtonRowHeight = 45;
constexpr int kSpacing = 8;

} // namespace

TopBar::TopBar(QWidget* parent)
    : QFrame(parent)
    , layout_(new QBoxLayout(QBoxLayout::TopToBottom, this))
    , buttons_(new QHBoxLayout)
    , options_(new QHBoxLayout)
{
    setObjectName(QStringLiteral("pnTop"));
    setProperty(kSkinSectionProperty, QLatin1String(kSectionPanel));
    layout_->setContentsMargins(4, 2, 4, 2);
    for (QHBoxLayout* row : {buttons_, options_}) {
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(1);
    }
    layout_->addLayout(buttons_, 0);
    layout_->addLayout(options_, 1);
    SetOneRow(true);
}

int TopBar::OneRowWidth() const
{
    const QMargins margins = layout_->contentsMargins();
    return margins.left() + buttons_->minimumSize().width() + kSpacing + options_->minimumSize().width()
           + margins.right();
}

bool TopBar::OneRow() const { return layout_->direction() == QBoxLayout::LeftToRight; }

void TopBar::SetOneRow(bool oneRow)
{
    // Laid out again only when it changes: each change asks for another layout pass.
    if (oneRow == OneRow())
        return;
    layout_->setDirection(oneRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    layout_->setSpacing(oneRow ? kSpacing : 2);
    setFixedHeight(oneRow ? kRowHeight : kRowHeight + kButtonRowHeight + 2);
}

} // namespace glyphsmith::gui
