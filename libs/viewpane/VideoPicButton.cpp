/*
 * Loads a button's state pictures and text colours from a skin INI file and shows the one that
 * fits the current state. SetBtnPicState fills the base class's lists and picks the display mode;
 * presses and clicks then go through setBackGround, which indexes those lists by state. Pictures
 * have to be loaded before a state can show.
 */
#include "VideoPicButton.h"

#include "SkinFile.h"

#include <QDir>
#include <QSettings>

namespace {

// The order is that of the ButtonState values, because setBackGround uses the state as an index
// into the list built from these keys.
const char *const kPictureKeys[] = {"Normal",      "Hover",      "Click",      "Disable",
                                    "CheckNormal", "CheckHover", "CheckClick", "CheckDisable"};
const char *const kFontKeys[] = {"FontNormal", "FontHover", "FontClick", "FontDisable"};

// The buttons folder, or the program's folder when there is none.
QString ButtonsFolder()
{
    const QDir buttons(viewpane::AppDir() + QStringLiteral("/../Resources/buttons/"));
    return buttons.exists() ? buttons.absolutePath() : QDir(viewpane::AppDir()).absolutePath();
}

} // namespace

CVideoPicButton::CVideoPicButton(QWidget *parent) : wdkit::CSkinButton(parent), m_buttonsPath(ButtonsFolder()) { }

void CVideoPicButton::SetBtnPicState(const QString &group, bool styleSheetMode, bool, const QString &fileName)
{
    const QSettings file(viewpane::detail::SkinFilePath(m_buttonsPath, fileName), QSettings::IniFormat);
    auto text = [&](const char *key) {
        return viewpane::detail::SkinText(file, group + QLatin1Char('/') + QLatin1String(key));
    };
    QStringList pictures;
    // Read once, at loading: a button made checkable later still holds four pictures, and
    // setBackGround ignores its checked states.
    const int count = isCheckable() ? 8 : 4;
    for (int i = 0; i < count; ++i)
        pictures << m_buttonsPath + QLatin1Char('/') + text(kPictureKeys[i]);
    setStatePictures(pictures);

    // Without this key, colours set by an earlier call stay in force.
    if (!text("FontNormal").isEmpty()) {
        QStringList fonts;
        for (const char *key : kFontKeys)
            fonts << text(key);
        setStateFonts(fonts);
    }
    m_styleSheetMode = styleSheetMode;
}

void CVideoPicButton::setBackGround(ButtonState state)
{
    if (m_statePictures.size() < 4 || state < 0 || state >= m_statePictures.size())
        return;
    const QString &picture = m_statePictures.at(state);
    // Checked states share the colours of the unchecked ones: CheckHover, at 5, takes entry 1,
    // FontHover. A missing entry gives an empty string.
    const QString font = m_stateFonts.value(state % 4);
    if (!m_styleSheetMode) {
        if (m_bFontsSet)
            setStyleSheet(QStringLiteral("QToolButton{ color:") + font + QStringLiteral("}"));
        // Qt fills a child widget with its palette's background brush only when this flag is on.
        if (!PutFace(state).isNull())
            setAutoFillBackground(true);
    } else if (!m_bFontsSet) {
        setStyleSheet(QStringLiteral("QToolButton{background-image:url(") + picture + QStringLiteral(")}"));
    } else {
        setStyleSheet(QStringLiteral("QToolButton{ color:") + font +
                      QStringLiteral(";background-image:url(") + picture + QStringLiteral(")}"));
    }
}

void CVideoPicButton::on_clicked(bool checked)
{
    setBackGround(checked ? State_CheckClick : State_Click);
}

void CVideoPicButton::mousePressEvent(QMouseEvent *event)
{
    setBackGround(static_cast<ButtonState>(Base() + State_Click));
    wdkit::CSkinButton::mousePressEvent(event);
}
