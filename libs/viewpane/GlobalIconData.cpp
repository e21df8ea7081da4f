/*
 * Locates the skin folders relative to the program and reads INI values from them. The constructor
 * settles the three folder paths first, because both section readers build their file name from
 * the resources path. Toolbar metrics and pane style are then kept in fields, while style sheets
 * and button pictures are looked up in their files at each request. The object has no lock of its
 * own.
 */
#include "GlobalIconData.h"

#include "SkinFile.h"

#include <QDir>
#include <QSettings>
#include <algorithm>

namespace {

const QString kOemStyleFile = QStringLiteral("OEMStyle.conf");

// The folder at relative from the program's folder, absolute and cleaned;
// empty when it does not exist.
QString SkinFolder(const QString &relative)
{
    // cleanPath resolves ".." and drops the trailing slash: from "/app/bin", "../Resources/icons/"
    // becomes "/app/Resources/icons". Code that appends a name must therefore add the "/" itself.
    const QDir dir(viewpane::AppDir() + QLatin1Char('/') + relative);
    return dir.exists() ? QDir::cleanPath(dir.absolutePath()) : QString();
}

// A decimal number; 0 when absent or not a number.
int SkinNumber(const QSettings &file, const QString &key)
{
    return viewpane::detail::SkinText(file, key).toInt();
}

int ColorPart(const QString &text)
{
    // "300" gives 255, "-5" gives 0, and text that is no number gives 0 through toInt.
    return std::clamp(text.toInt(), 0, 255);
}

} // namespace

CGlobalIconData *CGlobalIconData::s_gAppdata = nullptr;

CGlobalIconData *CGlobalIconData::Instance()
{
    if (!s_gAppdata)
        s_gAppdata = new CGlobalIconData;
    return s_gAppdata;
}

// May be called when no object exists, since deleting null does nothing. Pointers obtained from
// Instance() earlier are invalid afterwards.
void CGlobalIconData::UnInstance()
{
    delete s_gAppdata;
    s_gAppdata = nullptr;
}

// The fill colour gets its default before the files are read, because the colour parser leaves it
// alone when the text is unusable.
CGlobalIconData::CGlobalIconData() :
    m_iconsPath(SkinFolder(QStringLiteral("../Resources/icons/"))),
    m_resourcesPath(SkinFolder(QStringLiteral("../Resources/"))),
    m_buttonsPath(SkinFolder(QStringLiteral("../Resources/buttons/"))),
    m_flushColor(249, 249, 249, 255)
{
    ReadMonitorBarInfo();
    ReadVideoWidgetInfo();
}

CGlobalIconData::~CGlobalIconData() = default;

// Overwrites each of these fields, so on a repeated call a key that has gone missing resets its
// field to 0 or empty.
void CGlobalIconData::ReadMonitorBarInfo()
{
    const QSettings style(viewpane::detail::SkinFilePath(m_resourcesPath, kOemStyleFile), QSettings::IniFormat);
    const QString group = QStringLiteral("ViewPane_MonitoBar/");
    m_barPlace = SkinNumber(style, group + QStringLiteral("BarPlace"));
    m_barHeight = SkinNumber(style, group + QStringLiteral("BarHeight"));
    m_contentSpace = SkinNumber(style, group + QStringLiteral("ContentSpace"));
    m_stopBtnMinWidth = SkinNumber(style, group + QStringLiteral("stopbtnMinWidth"));
    m_stopBtnMaxWidth = SkinNumber(style, group + QStringLiteral("stopbtnMaxWidth"));
    m_stopBtnHeight = SkinNumber(style, group + QStringLiteral("stopbtnHeight"));
    m_oneScreenBtnWidth = SkinNumber(style, group + QStringLiteral("OneScreenbtnWidth"));
    m_oneScreenBtnHeight = SkinNumber(style, group + QStringLiteral("OneScreenbtnHeight"));
    m_monitorBarStyle = viewpane::detail::SkinText(style, group + QStringLiteral("style"));
}

void CGlobalIconData::ReadVideoWidgetInfo()
{
    const QSettings style(viewpane::detail::SkinFilePath(m_resourcesPath, kOemStyleFile), QSettings::IniFormat);
    // An unusable colour text keeps the colour already held, whereas a missing style below empties
    // the style field.
    ParaseQStringToColorStr(viewpane::detail::SkinText(style, QStringLiteral("ViewPane_Widget/flushColor")),
                            m_flushColor);
    m_videoWidgetStyle = viewpane::detail::SkinText(style, QStringLiteral("ViewPane_Widget/style"));
}

QString CGlobalIconData::GetUiStylePath() const
{
    return m_resourcesPath;
}

QString CGlobalIconData::GetUIStyleSheet(const QString &key, const QString &fileName) const
{
    const QSettings file(viewpane::detail::SkinFilePath(m_resourcesPath, fileName), QSettings::IniFormat);
    return viewpane::detail::SkinText(file, key);
}

QString CGlobalIconData::GetIconPath(const QString &name) const
{
    return name.isEmpty() ? m_iconsPath : m_iconsPath + QLatin1Char('/') + name;
}

QString CGlobalIconData::GetBtnPictureStyleSheet(const QString &group, bool hideMenuIndicator,
                                                 const QString &fileName) const
{
    const QSettings file(viewpane::detail::SkinFilePath(m_buttonsPath, fileName), QSettings::IniFormat);
    // QSettings takes the part before the "/" as the section, so group "ViewPane_Wnd1_Chk" with
    // "Normal" reads the key Normal of that section.
    auto picture = [&](const char *key) {
        return m_buttonsPath + QLatin1Char('/') +
            viewpane::detail::SkinText(file, group + QLatin1Char('/') + QLatin1String(key));
    };
    // The four pictures go in with a single arg call, so a "%" and digit inside one path is not
    // taken for a later placeholder.
    QString sheet = QStringLiteral("QToolButton{background-image:url(%1);}"
                                   "QToolButton:hover{background-image:url(%2);}"
                                   "QToolButton:checked{background-image:url(%3);}"
                                   "QToolButton:disabled{background-image:url(%4);}")
                        .arg(picture("Normal"), picture("Hover"), picture("Check"), picture("Disable"));
    if (hideMenuIndicator)
        sheet += QStringLiteral("QToolButton::menu-indicator {image: None;}");
    return sheet;
}

// "10:20:30" splits at index 2 into "10" and "20:30", and the rest splits again into 20 and 30.
// "10:20" gives 10, 20, 20. In "10:20:30:40" the blue part is "30:40", which is no number and
// gives 0.
void ParaseQStringToColorStr(const QString &text, QColor &color)
{
    const qsizetype first = text.indexOf(QLatin1Char(':'));
    // Covers both no colon (-1) and a leading colon (0).
    if (first <= 0)
        return;
    const QString rest = text.mid(first + 1);
    const qsizetype second = rest.indexOf(QLatin1Char(':'));
    const QString green = second < 0 ? rest : rest.left(second);
    const QString blue = second < 0 ? green : rest.mid(second + 1);
    color.setRgb(ColorPart(text.left(first)), ColorPart(green), ColorPart(blue), color.alpha());
}
