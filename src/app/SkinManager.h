#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace glyphsmith::gui {

// The look of the program's windows: named skins, each a Qt style sheet. The built-in
// skin "BlueGauze" lives in the program's resources; more skins are the style-sheet files
// NAME.qss of the skin folders (a name found in more than one is read from the first).
// Skinning can be switched off, which shows the platform's own look, and a hue offset
// turns every colour of the skin round the colour wheel.
//
// A skin's sheet may hold a block `SkinPalette { role: colour; ... }` (no widget has that
// type, so Qt passes over it): the palette the windows draw with where no rule of the
// sheet speaks, such as the text of labels and the rows of the picture list. Its roles
// are those of QPalette written in lower case with hyphens ("window-text"); "button" and
// "window" give the rest of the palette its shades.
class SkinManager : public QObject {
    Q_OBJECT
public:
    explicit SkinManager(QObject* parent = nullptr);

    static QString BuiltInSkin();

    void SetSkinFolders(const QStringList& folders) { skinFolders_ = folders; }
    // The built-in skin, then the skins of the folders, sorted without regard to case.
    QStringList SkinNames() const;

    const QString& SkinName() const { return skinName_; }
    void SetSkinName(const QString& name);
    bool Active() const { return active_; }
    void SetActive(bool active);
    // 0 to 359 degrees.
    int HueOffset() const { return hueOffset_; }
    void SetHueOffset(int degrees);

    // A window that carries the skin; its children follow it.
    void AddWindow(QWidget* window);

Q_SIGNALS:
    // The skin changed, or skinning was switched on or off.
    void AfterChange();

private:
    // The file of a skin of the folders; empty when there is none.
    QString SkinFile(const QString& name) const;
    // The sheet of a skin by name; empty when there is no such skin.
    QString ReadSkin(const QString& name) const;
    void Apply(QWidget* window) const;
    void Refresh();

    QStringList skinFolders_;
    QString skinName_;
    bool active_ = true;
    int hueOffset_ = 0;
    // What the windows show: the sheet with its colours turned by the hue offset, and its
    // palette. An empty sheet while skinning is off or the skin cannot be read.
    QString shownSheet_;
    QPalette shownPalette_;
    bool skinned_ = false; // the windows show a skin, not the platform's look
    QList<QPointer<QWidget>> windows_;
};

// Skin sections: how a skin draws a panel or a tool bar. Panels and tool bars carry theirs
// in the property "skinSection", which style sheets select on:
//   QFrame[skinSection="ICOLINE"] { ... }
inline constexpr char kSkinSectionProperty[] = "skinSection";
inline constexpr char kSectionPanel[] = "PANEL";
inline constexpr char kSectionIcoLine[] = "ICOLINE";
inline constexpr char kSectionToolBar[] = "TOOLBAR";
inline constexpr char kSectionBarPanel[] = "BARPANEL"; // thin bars, which keep their own

// The section of panels under a skin ("No skin" included): "ICOLINE" for the skins WLM and
// NEUTRAL3 (in any letter case), "PANEL" for every other.
QString PanelSectionFor(const QString& skinName);

// Gives every panel and tool bar inside `container`, children first, then the container
// itself, the section `section`: panels of section "ICOLINE" or "PANEL" take it, tool bars
// of section "ICOLINE" or "TOOLBAR" take it with "PANEL" read as "TOOLBAR"; any other
// section ("BARPANEL") stays.
void ApplyPanelSection(QWidget* container, const QString& section);

// A colour turned round the colour wheel by `degrees`; greys stay grey.
QColor RotateHue(const QColor& colour, int degrees);
// Every colour of a style sheet (#rgb, #rrggbb, #aarrggbb, rgb() and rgba()) turned by
// `degrees`; everything else stays as written.
QString RotateHue(const QString& styleSheet, int degrees);
// Every colour of every group and role turned by `degrees`.
QPalette RotateHue(const QPalette& palette, int degrees);
// The palette of a skin's SkinPalette block, over `base` for what the block leaves out.
QPalette SkinPalette(const QString& styleSheet, const QPalette& base);

} // namespace glyphsmith::gui
