#include "SkinManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QStyle>
#include <QToolBar>

#include <cmath>

namespace glyphsmith::gui {

namespace {

const QString kSkinExtension = QStringLiteral(".qss");

QColor Blend(const QColor& a, const QColor& b, double share)
{
    return QColor::fromRgbF(float(a.redF() * (1 - share) + b.redF() * share),
                            float(a.greenF() * (1 - share) + b.greenF() * share),
                            float(a.blueF() * (1 - share) + b.blueF() * share));
}

} // namespace

QString PanelSectionFor(const QString& skinName)
{
    const QString upper = skinName.toUpper();
    return upper == QLatin1String("WLM") || upper == QLatin1String("NEUTRAL3") ? QString::fromLatin1(kSectionIcoLine)
                                                                               : QString::fromLatin1(kSectionPanel);
}

void ApplyPanelSection(QWidget* container, const QString& section)
{
    for (QObject* child : container->children())
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow())
            ApplyPanelSection(widget, section);
    const QString current = container->property(kSkinSectionProperty).toString();
    if (current.isEmpty())
        return;
    QString given;
    if (qobject_cast<QToolBar*>(container)) {
        if (current == QLatin1String(kSectionIcoLine) || current == QLatin1String(kSectionToolBar))
            given = section == QLatin1String(kSectionPanel) ? QString::fromLatin1(kSectionToolBar) : section;
    } else if (current == QLatin1String(kSectionIcoLine) || current == QLatin1String(kSectionPanel)) {
        given = section;
    }
    if (given.isEmpty() || given == current)
        return;
    container->setProperty(kSkinSectionProperty, given);
    // Style sheets read properties when they polish a control.
    container->style()->unpolish(container);
    container->style()->polish(container);
    container->update();
}

QColor RotateHue(const QColor& colour, int degrees)
{
    const QColor hsv = colour.toHsv();
    const float hue = hsv.hsvHueF();
    if (hue < 0 || degrees % 360 == 0)
        return colour;
    const float turned = std::fmod(hue + float(degrees) / 360.0f, 1.0f);
    return QColor::fromHsvF(turned, hsv.hsvSaturationF(), hsv.valueF(), hsv.alphaF()).toRgb();
}

QString RotateHue(const QString& styleSheet, int degrees)
{
    if (degrees % 360 == 0)
        return styleSheet;
    static const QRegularExpression colours(QStringLiteral(
        R"(#([0-9a-fA-F]{8}|[0-9a-fA-F]{6}|[0-9a-fA-F]{3})\b|rgba?\(\s*(\d{1,3})\s*,\s*(\d{1,3})\s*,\s*(\d{1,3})\s*(,[^)]*)?\))"));
    QString result;
    result.reserve(styleSheet.size());
    qsizetype done = 0;
    for (auto it = colours.globalMatch(styleSheet); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Colours are values of declarations, inside braces: "#fab" in a selector is an id.
        const QStringView before = QStringView(styleSheet).first(m.capturedStart());
        if (before.lastIndexOf(QLatin1Char('{')) <= before.lastIndexOf(QLatin1Char('}')))
            continue;
        const bool hex = m.capturedLength(1) > 0;
        const QColor colour = hex ? QColor(QLatin1Char('#') + m.captured(1))
                                  : QColor(qMin(m.captured(2).toInt(), 255), qMin(m.captured(3).toInt(), 255),
                                           qMin(m.captured(4).toInt(), 255));
        if (colour.hsvHue() < 0)
            continue; // a grey stays as written
        const QColor turned = RotateHue(colour, degrees);
        result += QStringView(styleSheet).mid(done, m.capturedStart() - done);
        done = m.capturedEnd();
        if (hex) {
            result += turned.name(m.capturedLength(1) == 8 ? QColor::HexArgb : QColor::HexRgb);
        } else {
            const QString alpha = m.captured(5);
            result += (alpha.isEmpty() ? QStringLiteral("rgb(%1, %2, %3)") : QStringLiteral("rgba(%1, %2, %3"))
                          .arg(turned.red())
                          .arg(turned.green())
                          .arg(turned.blue());
            if (!alpha.isEmpty())
                result += alpha + QLatin1Char(')');
        }
    }
    result += QStringView(styleSheet).mid(done);
    return result;
}

QPalette RotateHue(const QPalette& palette, int degrees)
{
    if (degrees % 360 == 0)
        return palette;
    QPalette turned = palette;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto r = static_cast<QPalette::ColorRole>(role);
            if (r != QPalette::NoRole)
                turned.setColor(group, r, RotateHue(palette.color(group, r), degrees));
        }
    return turned;
}

QPalette SkinPalette(const QString& styleSheet, const QPalette& base)
{
    static const QRegularExpression block(QStringLiteral(R"(\bSkinPalette\s*\{([^}]*)\})"));
    const QRegularExpressionMatch m = block.match(styleSheet);
    if (!m.hasMatch())
        return base;
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    QList<std::pair<QPalette::ColorRole, QColor>> given;
    for (const QString& declaration : m.captured(1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString name = declaration.left(colon).trimmed().remove(QLatin1Char('-'));
        const QColor colour(declaration.mid(colon + 1).trimmed());
        if (!colour.isValid())
            continue;
        for (int k = 0; k < roles.keyCount(); ++k)
            if (QString::fromLatin1(roles.key(k)).compare(name, Qt::CaseInsensitive) == 0) {
                given.append({static_cast<QPalette::ColorRole>(roles.value(k)), colour});
                break;
            }
    }
    const auto find = [&given](QPalette::ColorRole role) {
        for (const auto& [r, c] : given)
            if (r == role)
                return c;
        return QColor();
    };
    QPalette palette = base;
    const QColor button = find(QPalette::Button);
    const QColor window = find(QPalette::Window);
    if (button.isValid() || window.isValid())
        palette = QPalette(button.isValid() ? button : window, window.isValid() ? window : button);
    for (const auto& [role, colour] : given)
        palette.setColor(role, colour);
    // Disabled texts fade towards their background.
    for (const auto& [text, background] :
         {std::pair{QPalette::WindowText, QPalette::Window}, std::pair{QPalette::Text, QPalette::Base},
          std::pair{QPalette::ButtonText, QPalette::Button}})
        palette.setColor(
            QPalette::Disabled, text,
            Blend(palette.color(QPalette::Active, text), palette.color(QPalette::Active, background), 0.55));
    return palette;
}

SkinManager::SkinManager(QObject* parent)
    : QObject(parent)
    , skinName_(BuiltInSkin())
{
    // Without it a style sheet fixes every control's palette as it first finds it, and the
    // palette of the next skin or hue would not reach them.
    QCoreApplication::setAttribute(Qt::AA_UseStyleSheetPropagationInWidgetStyles, true);
    Refresh();
}

QString SkinManager::BuiltInSkin() { return QStringLiteral("BlueGauze"); }

QStringList SkinManager::SkinNames() const
{
    QStringList found;
    for (const QString& folder : skinFolders_)
        for (const QString& file :
             QDir(folder).entryList({QLatin1Char('*') + kSkinExtension}, QDir::Files | QDir::Readable))
            found.append(file.chopped(kSkinExtension.size()));
    found.removeAll(QString());
    found.removeAll(BuiltInSkin());
    found.removeDuplicates();
    found.sort(Qt::CaseInsensitive);
    return QStringList{BuiltInSkin()} + found;
}

void SkinManager::SetSkinName(const QString& name)
{
    if (name == skinName_)
        return;
    skinName_ = name;
    Refresh();
    Q_EMIT AfterChange();
}

void SkinManager::SetActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    Refresh();
    Q_EMIT AfterChange();
}

void SkinManager::SetHueOffset(int degrees)
{
    degrees = ((degrees % 360) + 360) % 360;
    if (degrees == hueOffset_)
        return;
    hueOffset_ = degrees;
    Refresh();
}

void SkinManager::AddWindow(QWidget* window)
{
    windows_.append(window);
    Apply(window);
}

QString SkinManager::SkinFile(const QString& name) const
{
    // A skin is a file of a folder: a name that holds a path leads nowhere.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return {};
    for (const QString& folder : skinFolders_) {
        const QFileInfo file(QDir(folder).filePath(name + kSkinExtension));
        if (file.isFile() && file.isReadable())
            return file.absoluteFilePath();
    }
    return {};
}

QString SkinManager::ReadSkin(const QString& name) const
{
    QString path;
    if (name == BuiltInSkin())
        path = QStringLiteral(":/skins/BlueGauze.qss");
    else if (!name.isEmpty())
        path = SkinFile(name);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

void SkinManager::Refresh()
{
    const QString sheet = active_ ? ReadSkin(skinName_) : QString();
    skinned_ = !sheet.trimmed().isEmpty();
    shownSheet_ = skinned_ ? RotateHue(sheet, hueOffset_) : QString();
    shownPalette_ = skinned_ ? RotateHue(SkinPalette(sheet, QApplication::palette()), hueOffset_) : QPalette();
    for (const QPointer<QWidget>& window : windows_)
        if (window)
            Apply(window);
}

void SkinManager::Apply(QWidget* window) const
{
    // The sheet first: changing it puts back the palettes the sheet found. An empty
    // palette gives the window back the application's own.
    if (window->styleSheet() != shownSheet_)
        window->setStyleSheet(shownSheet_);
    window->setPalette(shownPalette_);
}

} // namespace glyphsmith::gui
