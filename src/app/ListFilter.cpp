/*
 * Decides which pictures the list shows and owns the controls for that choice: three check boxes
 * by edit state and a search text. Their signals are passed on as Changed, which ListController
 * answers by calling Pictures() and refilling its rows; NewPicturesShown only alters how rows are
 * drawn. CreatePanel and CreateToggle must both have run before the other methods, which use the
 * controls without checking for null.
 */
#include "ListFilter.h"

#include "WindowControls.h"
#include "WindowTexts.h"
#include "core/editing/EditSession.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace glyphsmith::gui {

namespace {

// A lower bound in pixels: the panel becomes taller when its layout asks for more, for instance
// with a larger font.
constexpr int kFilterPanelHeight = 100;
const QKeySequence kShowNewPicturesKey(Qt::CTRL | Qt::Key_T);

// The toggle shows where the panel goes when pressed.
const QString kArrowUp = QStringLiteral("\u25B2");
const QString kArrowDown = QStringLiteral("\u25BC");

} // namespace

ListFilter::ListFilter(const EditSession& session, QObject* parent)
    : QObject(parent)
    , session_(session)
{
}

QWidget* ListFilter::CreatePanel(QWidget* parent, QWidget* window)
{
    pnFilter = NewPanel("pnFilter", parent);
    auto* filter = new QVBoxLayout(pnFilter);
    filter->setContentsMargins(2, 0, 2, 0);
    filter->setSpacing(0);
    cbDeleted = NewCheckBox("cbDeleted", TrNoop("Deleted"), true, pnFilter);
    cbReplaced = NewCheckBox("cbReplaced", TrNoop("Replaced"), true, pnFilter);
    cbUnchanged = NewCheckBox("cbUnchanged", TrNoop("Unchanged"), true, pnFilter);
    for (QCheckBox* box : {cbDeleted, cbReplaced, cbUnchanged}) {
        filter->addWidget(box);
        connect(box, &QCheckBox::toggled, this, &ListFilter::Changed);
    }
    filter->addSpacing(4);
    edFilterName = new QLineEdit(pnFilter);
    edFilterName->setObjectName(QStringLiteral("edFilterName"));
    edFilterName->setClearButtonEnabled(false);
    auto* filterLabel = new QLabel(pnFilter);
    filterLabel->setObjectName(QStringLiteral("lbFilterBy"));
    SetText(filterLabel, TrNoop("Filter by"));
    filterLabel->setBuddy(edFilterName);
    filter->addWidget(filterLabel);
    auto* edit = new QHBoxLayout;
    edit->setSpacing(2);
    edit->addWidget(edFilterName, 1);
    auto* clear = new QToolButton(pnFilter);
    clear->setObjectName(QStringLiteral("sbClearEdFilter"));
    SetText(clear, TrNoop("X"));
    clear->setFixedWidth(22);
    edit->addWidget(clear);
    filter->addLayout(edit);
    // How the rows show their pictures: the theme being made, or the originals only.
    cbShowNewPictures = NewCheckBox("cbShowNewPictures", TrNoop("Show new pictures"), false, pnFilter);
    SetHint(cbShowNewPictures, TrNoop("Show each changed picture's new picture in the list, the original small "
                                      "beside it"));
    filter->addSpacing(2);
    filter->addWidget(cbShowNewPictures);
    filter->addStretch();
    connect(edFilterName, &QLineEdit::textChanged, this, &ListFilter::Changed);
    // Emptying the field emits textChanged, so the button needs no refresh of its own.
    connect(clear, &QToolButton::clicked, edFilterName, &QLineEdit::clear);
    connect(cbShowNewPictures, &QCheckBox::toggled, this, &ListFilter::NewPicturesShown);
    // Parented to the window, the shortcut works wherever the focus is in it, and also while the
    // panel is hidden. It toggles the check box, so the key and the mouse take the same path.
    auto* showNew = new QShortcut(kShowNewPicturesKey, window);
    connect(showNew, &QShortcut::activated, cbShowNewPictures, &QCheckBox::toggle);
    // The filter's own height, at least as designed.
    pnFilter->setFixedHeight(std::max(kFilterPanelHeight, filter->sizeHint().height()));
    return pnFilter;
}

QToolButton* ListFilter::CreateToggle(QWidget* parent)
{
    sbHideFilter = new QToolButton(parent);
    sbHideFilter->setObjectName(QStringLiteral("sbHideFilter"));
    sbHideFilter->setText(kArrowUp);
    sbHideFilter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    sbHideFilter->setFixedHeight(12);
    sbHideFilter->setAutoRaise(true);
    QFont arrows = sbHideFilter->font();
    arrows.setPixelSize(8);
    sbHideFilter->setFont(arrows);
    connect(sbHideFilter, &QToolButton::clicked, this, &ListFilter::sbHideFilterClick);
    return sbHideFilter;
}

std::vector<int> ListFilter::Pictures() const
{
    // Spaces alone count as no text, and upper case on both sides makes the search ignore case.
    const QString filter = edFilterName->text().trimmed().toUpper();
    const TimArray& table = session_.ShownImages();
    std::vector<int> shownPictures;
    // The index is used in both the names and the table, so the shorter one sets the limit.
    const qsizetype count = std::min<qsizetype>(session_.ImageNameList().size(), qsizetype(table.size()));
    for (qsizetype i = 0; i < count; ++i) {
        const TfnImage& r = table[static_cast<std::size_t>(i)];
        const QString& name = session_.ImageNameList()[i];
        const PictureState state = r.State;
        bool shown = (cbDeleted->isChecked() && state == PictureState::Deleted)
                     || (cbReplaced->isChecked() && state == PictureState::Replaced)
                     || (cbUnchanged->isChecked() && state == PictureState::Unchanged);
        // A filter text alone decides.
        if (!filter.isEmpty()) {
            // Id and readable name are searched as one string: "ABC" with "Play" gives "ABC PLAY",
            // which "play", "bc" and "c p" all match.
            QString key = name;
            const QString readable = session_.ReadableName(name);
            if (!readable.isEmpty())
                key += QLatin1Char(' ') + readable;
            shown = key.toUpper().contains(filter);
        }
        if (shown)
            shownPictures.push_back(static_cast<int>(i));
    }
    return shownPictures;
}

// An edit can change the rows only when the edit state decides and at least one state is left out.
// With only Unchanged ticked, a picture just replaced has to leave the list; with all three
// ticked, or with a text, the rows stay as they are.
bool ListFilter::FollowsEdits() const
{
    return edFilterName->text().trimmed().isEmpty()
           && !(cbDeleted->isChecked() && cbReplaced->isChecked() && cbUnchanged->isChecked());
}

// Signals are blocked because each control would otherwise emit Changed and refill the list on a
// half-reset filter. The caller refills once afterwards, as ListController::ClearFilter does.
void ListFilter::Clear()
{
    const QSignalBlocker text(edFilterName);
    edFilterName->clear();
    for (QCheckBox* box : {cbDeleted, cbReplaced, cbUnchanged}) {
        const QSignalBlocker block(box);
        box->setChecked(true);
    }
}

bool ListFilter::ShowNewPictures() const { return cbShowNewPictures->isChecked(); }

void ListFilter::sbHideFilterClick()
{
    // isHidden() tells whether the panel itself was hidden, whereas isVisible() is also false
    // while its window is not shown.
    pnFilter->setVisible(pnFilter->isHidden());
    ShowToggleCaption();
}

void ListFilter::ShowToggleCaption() { sbHideFilter->setText(pnFilter->isHidden() ? kArrowDown : kArrowUp); }

// Restoring pnFilter_Visible leaves the arrow untouched, so ShowToggleCaption has to follow. The
// state boxes and the search text are not among the settings.
std::vector<StoredSetting> ListFilter::StoredSettings()
{
    return {
        {QStringLiteral("pnFilter_Visible"), true, [this] { return QVariant(!pnFilter->isHidden()); },
         [this](const QVariant& visible) { pnFilter->setVisible(visible.toBool()); }},
        ControlSetting("cbShowNewPictures_Checked", cbShowNewPictures, false),
    };
}

} // namespace glyphsmith::gui
