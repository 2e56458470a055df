#pragma once

#include "StoredSettings.h"

#include <QObject>

#include <vector>

class QCheckBox;
class QLineEdit;
class QToolButton;
class QWidget;

namespace glyphsmith {
class EditSession;
}

namespace glyphsmith::gui {

// The filter over the picture list: the pictures shown by their edit state ("Deleted",
// "Replaced", "Unchanged"), or by a text their id or readable name holds, which alone
// decides; "Show new pictures"; and the thin button that hides and shows the panel.
class ListFilter : public QObject {
    Q_OBJECT
public:
    ListFilter(const EditSession& session, QObject* parent);

    // The filter panel and its toggle; `window` takes the key that shows the new pictures.
    QWidget* CreatePanel(QWidget* parent, QWidget* window);
    QToolButton* CreateToggle(QWidget* parent);

    // The pictures the filter shows, in table order.
    std::vector<int> Pictures() const;
    // The pictures shown depend on their edits: a check box is unticked and no text decides.
    bool FollowsEdits() const;
    // Every picture shown again: the text emptied, the check boxes ticked (Changed is not sent).
    void Clear();
    // Changed pictures show what they become in the rows.
    bool ShowNewPictures() const;
    void ShowToggleCaption();
    // Whether the panel is shown, as the settings keep it; and "Show new pictures".
    std::vector<StoredSetting> StoredSettings();

Q_SIGNALS:
    // The pictures shown are others now.
    void Changed();
    // "Show new pictures" was switched.
    void NewPicturesShown();

private:
    void sbHideFilterClick();

    const EditSession& session_;
    QWidget* pnFilter = nullptr;
    QCheckBox* cbDeleted = nullptr;
    QCheckBox* cbReplaced = nullptr;
    QCheckBox* cbUnchanged = nullptr;
    QLineEdit* edFilterName = nullptr;
    QCheckBox* cbShowNewPictures = nullptr;
    QToolButton* sbHideFilter = nullptr;
};

} // namespace glyphsmith::gui
