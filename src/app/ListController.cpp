// Browsing the pictures: the list and its filter, the rows' hints, keys and menu, and what
// the current row shows in the picture panes.
#include "ListController.h"

#include "CommandGate.h"
#include "ListFilter.h"
#include "ListRows.h"
#include "PicturePanes.h"
#include "WindowControls.h"
#include "WindowTexts.h"
#include "core/base/Error.h"
#include "core/base/Host.h"
#include "core/base/Translation.h"
#include "core/codec/Fitting.h"
#include "core/codec/PngPicture.h"
#include "core/editing/EditSession.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStringListModel>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace glyphsmith::gui {

ListController::ListController(const MainParts& parts)
    : QObject(parts.window)
    , parts_(parts)
    , session_(parts.session)
    , pictures_(parts.session)
    , filter_(new ListFilter(parts.session, this))
{
    // The list's options in the top bar: the thumbnail size (its value from the settings,
    // the first run's included) and the panes' stretching.
    seThumbHeight = new QSpinBox(parts_.window);
    seThumbHeight->setObjectName(QStringLiteral("seThumbHeight"));
    seThumbHeight->setRange(0, 256);
    seThumbHeight->setFixedWidth(84);
    connect(seThumbHeight, &QSpinBox::valueChanged, this, &ListController::seThumbHeightChange);
    cbStretchPreview = NewCheckBox("cbStretchPreview", TrNoop("Stretch preview"), false, parts_.window);
    connect(cbStretchPreview, &QCheckBox::toggled, this, [this] {
        if (panes_)
            panes_->SetStretch(cbStretchPreview->isChecked());
    });
    acCopyId = parts_.gate.NewAction("acCopyId", TrNoop("Copy id"), QString(), QKeySequence(),
                                     [this] { acCopyIdExecute(); });
    acCopyReadableName = parts_.gate.NewAction("acCopyReadableName", TrNoop("Copy readable name"), QString(),
                                               QKeySequence(), [this] { acCopyReadableNameExecute(); });
}

QWidget* ListController::CreateColumn(QWidget* parent)
{
    auto* column = NewPanel("sPanel6", parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(4, 4, 0, 2);
    layout->setSpacing(2);

    layout->addWidget(filter_->CreatePanel(column, parts_.window));
    layout->addWidget(filter_->CreateToggle(column));
    connect(filter_, &ListFilter::Changed, this, &ListController::ApplyFilter);
    connect(filter_, &ListFilter::NewPicturesShown, this, [this] {
        Q_EMIT WidthWanted(); // the small originals take room of their own
        lbImages->viewport()->update();
    });

    lbImages = new QListView(column);
    lbImages->setObjectName(QStringLiteral("lbImages"));
    imageRows_ = new QStringListModel(this);
    lbImages->setModel(imageRows_);
    // Its row height follows seThumbHeight.
    lbImages->setItemDelegate(new ImageRowDelegate(*this, lbImages));
    lbImages->setUniformItemSizes(true);
    // The rows draw their own thumbnails; a set icon size spares the view asking the
    // style for one at every paint.
    lbImages->setIconSize(QSize(16, 16));
    lbImages->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbImages->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lbImages->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbImages->setMouseTracking(true);
    FlatScrollBar(lbImages->verticalScrollBar());
    lbImages->installEventFilter(this);
    lbImages->viewport()->installEventFilter(this);
    // The panes follow the current row; a row made current while a command runs (the list
    // taking the focus back, say) is shown once the command is over.
    connect(lbImages->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!suppressClick_ && !parts_.gate.Run([this] { lbImagesClick(); }))
            panesStale_ = true;
    });
    layout->addWidget(lbImages, 1);
    CreateNoRowsNotice();

    lbFilteredImages = NewLabel("lbFilteredImages", column);
    SetText(lbFilteredImages, TrNoop("Images shown: %1"), {QStringLiteral("0")});
    layout->addWidget(lbFilteredImages);
    return column;
}

PicturePanes* ListController::CreatePanes(QAction* restoreOriginal, QWidget* parent)
{
    panes_ = new PicturePanes(restoreOriginal, parent);
    return panes_;
}

void ListController::CreateRowMenu(const std::vector<MenuEntry>& entries)
{
    pmImages = new QMenu(parts_.window);
    pmImages->setObjectName(QStringLiteral("pmImages"));
    // The entries belong to the window, which shows their captions in the language chosen;
    // an entry without a command is a separator.
    for (const MenuEntry& e : entries) {
        if (!e.command) {
            pmImages->addSeparator();
            continue;
        }
        auto* item = new QAction(parts_.window);
        item->setObjectName(QLatin1String(e.name));
        SetText(item, e.caption);
        ShowShortcut(item, e.command->shortcut());
        item->setEnabled(e.command->isEnabled());
        connect(e.command, &QAction::enabledChanged, item, &QAction::setEnabled);
        connect(item, &QAction::triggered, e.command, &QAction::trigger);
        pmImages->addAction(item);
    }
    lbImages->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lbImages, &QWidget::customContextMenuRequested, this, &ListController::lbImagesContextPopup);
    // Shift+F10 opens the rows' menu at the current row, as the menu key does.
    auto* rowMenuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), lbImages);
    rowMenuKey->setContext(Qt::WidgetShortcut);
    connect(rowMenuKey, &QShortcut::activated, this, [this] { lbImagesContextPopup(QPoint(-1, -1)); });
}

void ListController::CreateNoRowsNotice()
{
    QWidget* rows = lbImages->viewport();
    pnNoRows = new QWidget(rows);
    pnNoRows->setObjectName(QStringLiteral("pnNoRows"));
    auto* layout = new QVBoxLayout(pnNoRows);
    layout->addStretch();
    QLabel* said = NewLabel("lbNoRows", pnNoRows);
    SetText(said, TrNoop("No picture matches the filter."));
    said->setAlignment(Qt::AlignCenter);
    said->setWordWrap(true);
    layout->addWidget(said);
    auto* showAll = new QPushButton(pnNoRows);
    showAll->setObjectName(QStringLiteral("btShowAllPictures"));
    SetText(showAll, TrNoop("Show all pictures"));
    layout->addWidget(showAll, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    connect(showAll, &QPushButton::clicked, this, [this] {
        ClearFilter();
        lbImages->setFocus();
    });
    OnResize(rows, [this, rows] { pnNoRows->setGeometry(rows->rect()); });
    pnNoRows->hide();
}

void ListController::BoundThumbnailSize()
{
    // Below the height of a line of the rows' text, the texts of neighbouring rows overlap.
    seThumbHeight->setMinimum(QFontMetrics(lbImages->font()).height());
}

void ListController::seThumbHeightChange(int value)
{
    if (value <= 0)
        return;
    static_cast<ImageRowDelegate*>(lbImages->itemDelegate())->SetRowHeight(value);
    // Uniform rows: the view measures one row again only when its layout is redone.
    lbImages->setUniformItemSizes(false);
    lbImages->setUniformItemSizes(true);
    lbImages->doItemsLayout();
    Q_EMIT WidthWanted();
}

void ListController::ShowFilterToggleCaption() { filter_->ShowToggleCaption(); }

int ListController::RowToImageIndex(int row) const
{
    if (row == -2)
        row = lbImages->currentIndex().isValid() ? lbImages->currentIndex().row() : -1;
    if (row < 0 || row >= static_cast<int>(rowPictures_.size()))
        return -1;
    return rowPictures_[static_cast<std::size_t>(row)];
}

void ListController::lbImagesDrawItem(QPainter& painter, const QRect& rect, int row, bool selected, bool current)
{
    if (!parts_.gate.ListDrawn())
        return;
    const int i = RowToImageIndex(row);
    // Rows of a table a command is replacing are not drawn.
    if (i < 0 || i >= session_.ImageCount())
        return;
    pictures_.DrawRow(
        painter, rect, i,
        {lbImages->palette(), lbImages->font(), selected, current, lbImages->hasFocus(), filter_->ShowNewPictures()});
}

void ListController::ApplyFilter()
{
    const int current = RowToImageIndex(-2);
    QSet<int> selected;
    for (const QModelIndex& index : lbImages->selectionModel()->selectedRows())
        selected.insert(RowToImageIndex(index.row()));

    QStringList rows;
    for (const int i : filter_->Pictures())
        rows.append(session_.ImageNameList()[i]);
    SetListRows(rows);
    ShowFilteredCount();
    // The current row and the selection stay with their pictures where these are still shown.
    const auto currentRow = std::find(rowPictures_.begin(), rowPictures_.end(), current);
    if (current >= 0 && currentRow != rowPictures_.end())
        SetCurrentRow(static_cast<int>(currentRow - rowPictures_.begin()));
    for (std::size_t row = 0; row < rowPictures_.size(); ++row)
        if (selected.contains(rowPictures_[row]) && rowPictures_[row] != current)
            lbImages->selectionModel()->select(imageRows_->index(static_cast<int>(row)), QItemSelectionModel::Select);
    // The panels and commands follow the current row as the rows now stand; a current row
    // filtered away takes its picture out of the panels.
    lbImagesClick();
}

void ListController::ClearFilter()
{
    filter_->Clear();
    ApplyFilter();
}

void ListController::lbImagesClick()
{
    Q_EMIT CurrentPictureShown();
    const int i = RowToImageIndex(-2);
    if (i < 0) {
        panes_->Clear();
        return;
    }
    const auto index = static_cast<std::size_t>(i);

    const auto original = pictures_.DecodeOriginal(i);
    const TfnImage& o = session_.OriginalImages().at(index);
    panes_->ShowOriginal(original ? PictureImage(*original).copy() : QImage(), o,
                         session_.Layout().PositionOf(PictureOffset{o.Offset}));

    if (session_.WorkingImages().empty()) {
        panes_->ClearReplacement();
        return;
    }
    const TfnImage& w = session_.WorkingImages().at(index);
    QImage replacement;
    if (w.HasNewEntry()) {
        try {
            replacement = PictureImage(*session_.GetNewImagePicture(i)).copy();
        } catch (const GlyphError& e) {
            session_.host().Log(QStringLiteral("Image %1: %2").arg(w.Name, e.message()));
        }
    }
    // The record as decoding its new data left it.
    panes_->ShowReplacement(replacement, session_.WorkingImages().at(index));
}

void ListController::ShowFilteredCount()
{
    SetText(lbFilteredImages, TrNoop("Images shown: %1"), {QString::number(imageRows_->rowCount())});
    // A filter that hides every picture says so where the rows would be.
    pnNoRows->setVisible(imageRows_->rowCount() == 0 && session_.ImageCount() > 0);
}

void ListController::SetListRows(const QStringList& rows)
{
    // Each row leads to the first picture of its Name; found once, not at every paint.
    rowPictures_.clear();
    rowPictures_.reserve(static_cast<std::size_t>(rows.size()));
    for (const QString& name : rows)
        rowPictures_.push_back(session_.FindImageByName(name));
    imageRows_->setStringList(rows);
}

void ListController::SetCurrentRow(int row)
{
    const bool suppressed = suppressClick_;
    suppressClick_ = true;
    lbImages->selectionModel()->setCurrentIndex(imageRows_->index(row), QItemSelectionModel::ClearAndSelect);
    suppressClick_ = suppressed;
}

void ListController::lbImagesKeyDown()
{
    Q_EMIT DeleteKeyPressed();
    lbImages->setFocus();
}

void ListController::lbImagesMouseMove(const QPoint& position)
{
    const QModelIndex index = lbImages->indexAt(position);
    QString hint;
    if (index.isValid()) {
        const QString name = index.data().toString();
        // With a readable name the id stays in sight beside it.
        const QString readable = session_.NamesMap() ? ReadableName(*session_.NamesMap(), name) : QString();
        hint = readable.isEmpty() ? name : readable + QStringLiteral(" (") + name + QLatin1Char(')');
    }
    if (hint == currentHint_)
        return;
    currentHint_ = hint;
    if (hint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(lbImages->viewport()->mapToGlobal(position), hint, lbImages->viewport());
}

bool ListController::eventFilter(QObject* watched, QEvent* event)
{
    // Delete, on the main keys or the keypad.
    if (watched == lbImages && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete
        && (static_cast<QKeyEvent*>(event)->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        lbImagesKeyDown();
        return true;
    }
    if (watched == lbImages->viewport()) {
        if (event->type() == QEvent::MouseMove)
            lbImagesMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        else if (event->type() == QEvent::Leave)
            lbImagesMouseMove(QPoint(-1, -1));
        else if (event->type() == QEvent::ToolTip)
            return true; // the hint follows the mouse at once instead
    }
    return QObject::eventFilter(watched, event);
}

void ListController::lbImagesContextPopup(const QPoint& position)
{
    if (!parts_.gate.Idle())
        return;
    QModelIndex index = lbImages->indexAt(position);
    if (!index.isValid())
        index = lbImages->currentIndex(); // the menu key
    if (!index.isValid())
        return;
    // The row under the mouse is the one the commands act on; a selection it belongs to stays.
    const bool selected = lbImages->selectionModel()->isSelected(index);
    lbImages->selectionModel()->setCurrentIndex(index, selected ? QItemSelectionModel::NoUpdate
                                                                : QItemSelectionModel::ClearAndSelect);
    pmImages->popup(lbImages->viewport()->mapToGlobal(
        lbImages->visualRect(index).contains(position) ? position : lbImages->visualRect(index).center()));
}

std::vector<std::pair<int, int>> ListController::SelectedRows() const
{
    std::vector<std::pair<int, int>> selected;
    const int rows = imageRows_->rowCount();
    for (int row = 0; row < rows; ++row)
        if (lbImages->selectionModel()->isRowSelected(row))
            selected.emplace_back(row, RowToImageIndex(row));
    return selected;
}

int ListController::RowCount() const { return imageRows_->rowCount(); }

void ListController::ShowAChangedPicture()
{
    // As after an edit of one picture, the panels show a changed one: the current picture
    // when it is changed, else the first changed picture the list shows.
    const auto changed = [this](int row) {
        const int picture = RowToImageIndex(row);
        return picture >= 0 && session_.IsChanged(picture);
    };
    if (changed(-2))
        return;
    for (int row = 0; row < imageRows_->rowCount(); ++row)
        if (changed(row)) {
            SetCurrentRow(row);
            lbImages->scrollTo(imageRows_->index(row));
            lbImagesClick();
            return;
        }
}

void ListController::ShowNewTable()
{
    pictures_.ForgetFailures();
    SetListRows(session_.ImageNameList());
    lbImagesClick(); // no row is current in a new list
}

void ListController::PicturesChanged()
{
    filterStale_ = true;
    pictures_.ForgetNewFailures(); // the new entries may be others now
    lbImagesClick();
    lbImages->viewport()->update();
}

void ListController::CommandEnded()
{
    const bool panesStale = std::exchange(panesStale_, false);
    if (std::exchange(filterStale_, false) && filter_->FollowsEdits())
        ApplyFilter(); // which shows the current row in the panes too
    else if (panesStale)
        lbImagesClick();
}

int ListController::WidthForNames() const
{
    // Marked rows are bold: the width is measured in bold, so that a name stays whole once
    // its picture is changed.
    QFont bold = lbImages->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int text = 0;
    for (int i = 0; i < session_.ImageCount(); ++i)
        if (session_.FindImageByName(session_.ImageNameList()[i]) == i)
            text = std::max(text, metrics.horizontalAdvance(pictures_.RowLabel(i)));
    return 2 * lbImages->frameWidth() + lbImages->verticalScrollBar()->sizeHint().width() + seThumbHeight->value()
           + (filter_->ShowNewPictures() ? seThumbHeight->value() / 2 : 0) + 3 + text + 4;
}

int ListController::ThumbnailSize() const { return seThumbHeight->value(); }

void ListController::Repaint() { lbImages->viewport()->update(); }

void ListController::TakeFocus() { lbImages->setFocus(); }

void ListController::SetEnabled(bool enabled) { lbImages->setEnabled(enabled); }

void ListController::Translate()
{
    pictures_.Translate();
    panes_->Translate();
}

void ListController::SetSkinned(bool skinned) { panes_->SetSkinned(skinned); }

void ListController::UpdateCommandAvailability(int current)
{
    acCopyId->setEnabled(current >= 0);
    acCopyReadableName->setEnabled(current >= 0 && !session_.ReadableName(session_.ImageNameList()[current]).isEmpty());
}

std::vector<StoredSetting> ListController::StoredSettings()
{
    std::vector<StoredSetting> settings{
        ControlSetting("cbStretchPreview_Checked", cbStretchPreview, false),
        ControlSetting("seThumbHeight_Value", seThumbHeight, 40),
    };
    for (StoredSetting& setting : filter_->StoredSettings())
        settings.push_back(std::move(setting));
    return settings;
}

void ListController::acCopyIdExecute()
{
    if (const int i = RowToImageIndex(-2); i >= 0)
        QGuiApplication::clipboard()->setText(session_.ImageNameList()[i]);
}

void ListController::acCopyReadableNameExecute()
{
    if (const int i = RowToImageIndex(-2); i >= 0)
        if (const QString readable = session_.ReadableName(session_.ImageNameList()[i]); !readable.isEmpty())
            QGuiApplication::clipboard()->setText(readable);
}

} // namespace glyphsmith::gui
