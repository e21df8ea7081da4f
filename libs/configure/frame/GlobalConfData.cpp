/*
 * Turns the keys of a skin's INI files into style sheets, picture paths and side sizes. The
 * constructor resolves the three skin folders first and then reads the side margins, side width
 * and border colour through one of them. The folder paths are static, so ButtonPicturesSheet()
 * needs Instance() to have run once before it. The picture getters set up their INI file anew on
 * each call and join folder and key text without checking that the picture exists.
 */
#include "GlobalConfData.h"

#include "PictureButton.h"
#include "SkinParse.h"

#include <QCoreApplication>
#include <QDir>
#include <QLayout>
#include <QSettings>
#include <QStringList>
#include <QWidget>

namespace wdconf {

QString CGlobalConfData::m_PicPath;
QString CGlobalConfData::m_BtnPicPath;
QString CGlobalConfData::m_UIStyle;
CGlobalConfData *CGlobalConfData::s_gAppdata = nullptr;

namespace {

QString g_confBaseDir;

const char kConfStyleFile[] = "OEMStyle.conf";

// A folder relative to base as an absolute path, empty when it is missing.
QString ConfSkinFolder(const QString &base, const QString &relative)
{
    // The absolute path drops the ".." and the trailing slash: base "/opt/app/bin" with
    // "../Resources/icons/" gives "/opt/app/Resources/icons". Code that appends a file name
    // therefore adds its own slash.
    const QDir dir(base + QLatin1Char('/') + relative);
    return dir.exists() ? dir.absolutePath() : QString();
}

// A skin file of a folder; empty (no keys) when the folder was not found.
QString ConfSkinFile(const QString &folder, const QString &fileName)
{
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + fileName;
}

// A key's text; a value the INI syntax split at its commas comes back whole.
QString ConfSkinText(const QSettings &file, const QString &key)
{
    const QVariant value = file.value(key);
    // QSettings reads an unquoted "5,0,5,0" as a string list, and toString() on a list of several
    // items gives an empty text. Without the join, margins and colours would be lost.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

} // namespace

CGlobalConfData *CGlobalConfData::Instance()
{
    if (!s_gAppdata)
        s_gAppdata = new CGlobalConfData;
    return s_gAppdata;
}

void CGlobalConfData::UnInstance()
{
    // The pointer must be cleared too, or Instance() would hand out the deleted object. The static
    // folder paths keep their values until the next instance overwrites them.
    delete s_gAppdata;
    s_gAppdata = nullptr;
}

void CGlobalConfData::SetBaseDirForTest(const QString &dir)
{
    g_confBaseDir = dir;
}

CGlobalConfData::CGlobalConfData()
{
    // The base folder is looked at only here, so changing it later has no effect on a living
    // instance.
    const QString base = g_confBaseDir.isEmpty() ? QCoreApplication::applicationDirPath() : g_confBaseDir;
    m_PicPath = ConfSkinFolder(base, QStringLiteral("../Resources/icons/"));
    m_BtnPicPath = ConfSkinFolder(base, QStringLiteral("../Resources/buttons/"));
    m_UIStyle = ConfSkinFolder(base, QStringLiteral("../Resources"));
    // Both readers take their file from m_UIStyle, so they must follow the folder lookups above.
    ReadInterfaceSeg();
    ReadAllBorderSet();
}

void CGlobalConfData::ReadInterfaceSeg()
{
    const QSettings style(ConfSkinFile(m_UIStyle, QLatin1String(kConfStyleFile)), QSettings::IniFormat);
    ParaseQStringToMargins(ConfSkinText(style, QStringLiteral("Config_SEG/SideContentMargin")), m_sideMarginLeft,
                           m_sideMarginTop, m_sideMarginRight, m_sideMarginBottom);
    // A missing or non-numeric width becomes 0.
    m_sideWidth = ConfSkinText(style, QStringLiteral("Config_SEG/SideWidth")).toInt();
}

void CGlobalConfData::ReadAllBorderSet()
{
    const QSettings style(ConfSkinFile(m_UIStyle, QLatin1String(kConfStyleFile)), QSettings::IniFormat);
    m_borderColorText = ParaseQStringToQString(ConfSkinText(style, QStringLiteral("BOLDER/bordercolor")));
}

QString CGlobalConfData::GetUIStyleSheet(const QString &key, const QString &fileName) const
{
    if (m_UIStyle.isEmpty())
        return QString();
    const QSettings file(ConfSkinFile(m_UIStyle, fileName), QSettings::IniFormat);
    return ConfSkinText(file, key);
}

QString CGlobalConfData::GetIconPath(const QString &name, const QString &group) const
{
    if (name.isEmpty())
        return QString();
    const QSettings icons(ConfSkinFile(m_PicPath, QStringLiteral("IconSetting.Conf")), QSettings::IniFormat);
    // A missing key still yields the folder and a slash, not an empty text, so callers cannot use
    // isEmpty() to detect a missing icon.
    return m_PicPath + QLatin1Char('/') + ConfSkinText(icons, group + QLatin1Char('/') + name);
}

QString CGlobalConfData::GetBtnPicStyleSheet(const QString &group, bool checkable, const QString &fileName) const
{
    const QSettings pictures(ConfSkinFile(m_BtnPicPath, fileName), QSettings::IniFormat);
    // The state string brings its own slash: group "Save" with "/Hover" reads the key
    // "Save/Hover".
    const auto picture = [&](const char *state) {
        return m_BtnPicPath + QLatin1Char('/') + ConfSkinText(pictures, group + QLatin1String(state));
    };
    const QString normal = picture("/Normal");
    const QString hover = picture("/Hover");
    // A checkable button shows the same picture while pressed and while checked, so its face does
    // not change when the press turns into a check.
    const QString pressed = picture(checkable ? "/Check" : "/Click");
    const QString disable = picture("/Disable");
    // A checked button that is disabled keeps showing that it is checked, on
    // a face of its own; a skin without one shows it disabled.
    const QString checkedDisabled = ConfSkinText(pictures, group + QStringLiteral("/CheckDisable")).isEmpty()
        ? disable
        : picture("/CheckDisable");
    // A missing font colour reads as the parsers' default colour.
    const QRgb normalFont = ParaseQStringToQRgb(ConfSkinText(pictures, group + QStringLiteral("/FontNormal")));
    // This colour also serves the pressed and checked faces; the disabled faces use the normal
    // one.
    const QRgb hoverFont = ParaseQStringToQRgb(ConfSkinText(pictures, group + QStringLiteral("/FontHover")));

    const auto face = [](const char *selector, const QString &image, QRgb colour) {
        return QStringLiteral("%1{background-image:url(%2);color:rgb(%3,%4,%5);}")
            .arg(QLatin1String(selector), image)
            .arg(qRed(colour))
            .arg(qGreen(colour))
            .arg(qBlue(colour));
    };
    // Rules of equal weight are decided by order, the later one winning. A checked button under
    // the mouse matches both ":hover" and ":checked" and shows the checked face because that rule
    // comes later. ":checked:disabled" names two states and so outweighs either single one.
    return QLatin1Char(' ') + face("QToolButton", normal, normalFont) +
        face("QToolButton:hover", hover, hoverFont) + face("QToolButton:pressed", pressed, hoverFont) +
        face("QToolButton:disabled", disable, normalFont) + face("QToolButton:checked", pressed, hoverFont) +
        face("QToolButton:checked:disabled", checkedDisabled, normalFont);
}

QString CGlobalConfData::ButtonPicturesSheet(const QStringList &selectors, bool whiteText)
{
    // The order matters: a button held down is also hovered, and the pressed face wins because it
    // stands after the hover face.
    const struct {
        const char *state;
        const char *picture;
        bool white;
    } faces[] = {{"", "button_gray.png", false},
                 {":hover", "button2_hover.png", whiteText},
                 {":pressed", "button2_press.png", whiteText},
                 {":disabled", "button2_disable.png", whiteText}};
    QString sheet;
    for (const auto &face : faces) {
        // A comma separates whole selectors, so the state has to be added to each one: "#a" and
        // "#b" with ":hover" give "#a:hover,#b:hover". Adding it once after the join would tie it
        // to the last selector alone.
        QStringList named;
        for (const QString &selector : selectors)
            named << selector + QLatin1String(face.state);
        sheet += QStringLiteral("%1{border-image:url(%2/%3);%4}")
                     .arg(named.join(QLatin1Char(',')), m_BtnPicPath, QLatin1String(face.picture),
                          face.white ? QStringLiteral("color:white;") : QString());
    }
    return sheet;
}

void CGlobalConfData::SetBtnPicState(CPictureButton *button, const QString &group, const QString &fileName) const
{
    if (!button)
        return;
    const QSettings file(ConfSkinFile(m_BtnPicPath, fileName), QSettings::IniFormat);
    // The button must be made checkable before this call, since that decides whether four or eight
    // states are handed over.
    const bool checkable = button->isCheckable();
    // Pictures and fonts are listed in the same state order, so an index means the same state in
    // both lists. The checked states follow at indexes 4 to 7.
    QStringList pictureKeys = {QStringLiteral("/Normal"), QStringLiteral("/Hover"), QStringLiteral("/Click"),
                               QStringLiteral("/Disable")};
    QStringList fontKeys = {QStringLiteral("/FontNoraml"), QStringLiteral("/FontHover"), QStringLiteral("/FontClick"),
                            QStringLiteral("/FontDisable")};
    if (checkable) {
        pictureKeys << QStringLiteral("/CheckNormal") << QStringLiteral("/CheckHover") << QStringLiteral("/CheckClick")
                    << QStringLiteral("/CheckDisable");
        fontKeys << QStringLiteral("/FontCheckNormal") << QStringLiteral("/FontCheckHover")
                 << QStringLiteral("/FontCheckClick") << QStringLiteral("/FontCheckDisable");
    }
    QStringList pictures;
    for (const QString &key : pictureKeys)
        pictures << m_BtnPicPath + QLatin1Char('/') + ConfSkinText(file, group + key);
    button->setStatePictures(pictures);

    // The first font key decides for the whole group: without it no fonts are set and the button
    // keeps those it had. When it is present, other missing keys are passed on as empty texts.
    if (ConfSkinText(file, group + fontKeys.first()).isEmpty())
        return;
    QStringList fonts;
    for (const QString &key : fontKeys)
        fonts << ConfSkinText(file, group + key);
    button->setStateFonts(fonts);
}

void CGlobalConfData::SetSideWidgetSizeMargin(void *widget, void *layout) const
{
    // The casts cannot check the type, so the caller must pass pointers converted to void* from
    // QWidget* and QLayout*. Either may be null and is then skipped.
    if (widget)
        static_cast<QWidget *>(widget)->setFixedWidth(m_sideWidth);
    if (layout)
        static_cast<QLayout *>(layout)->setContentsMargins(m_sideMarginLeft, m_sideMarginTop, m_sideMarginRight,
                                                           m_sideMarginBottom);
}

} // namespace wdconf
