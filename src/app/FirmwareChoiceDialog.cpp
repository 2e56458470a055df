#include "FirmwareChoiceDialog.h"

#include "core/base/Translation.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace glyphsmith::gui {

FirmwareChoiceDialog::FirmwareChoiceDialog(const QString& patch, const QStringList& recent, QWidget* owner)
    : QDialog(owner)
    , list_(new QListWidget(this))
{
    setObjectName(QStringLiteral("fmFirmwareChoice"));
    setWindowTitle(Tr("Open patch"));
    auto* layout = new QVBoxLayout(this);
    auto* question = new QLabel(Tr("Which firmware is the patch %1 for?").arg(QFileInfo(patch).fileName()), this);
    question->setWordWrap(true);
    layout->addWidget(question);
    list_->setObjectName(QStringLiteral("lbRecentFirmware"));
    for (const QString& file : recent) {
        auto* item = new QListWidgetItem(QDir::toNativeSeparators(file), list_);
        item->setData(Qt::UserRole, file);
    }
    list_->setCurrentRow(0);
    layout->addWidget(list_);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* open = buttons->addButton(Tr("Open"), QDialogButtonBox::AcceptRole);
    open->setObjectName(QStringLiteral("btOpenChosen"));
    open->setDefault(true);
    QPushButton* other = buttons->addButton(Tr("Other firmware..."), QDialogButtonBox::ActionRole);
    other->setObjectName(QStringLiteral("btOtherFirmware"));
    buttons->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemActivated, this, &QDialog::accept);
    connect(other, &QPushButton::clicked, this, [this] {
        list_->setCurrentRow(-1);
        accept();
    });
    connect(list_, &QListWidget::currentRowChanged, open, [open](int row) { open->setEnabled(row >= 0); });
    resize(qMax(sizeHint().width(), 480), sizeHint().height());
}

QString FirmwareChoiceDialog::Chosen() const
{
    const QListWidgetItem* item = list_->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

} // namespace glyphsmith::gui
