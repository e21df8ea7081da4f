#include "VideoPicButton.h"

#include "SkinFile.h"

#include <QDir>
#include <QPalette>
#include <QPixmap>
#include <QSettings>

namespace {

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

CVideoPicButton::CVideoPicButton(QWidget *parent) : QToolButton(parent), m_buttonsPath(ButtonsFolder()) { }

void CVideoPicButton::SetBtnPicState(const QString &group, bool styleSheetMode, bool, const QString &fileName)
{
    const QSettings file(viewpane::detail::SkinFilePath(m_buttonsPath, fileName), QSettings::IniFormat);
    auto text = [&](const char *key) {
        return viewpane::detail::SkinText(file, group + QLatin1Char('/') + QLatin1String(key));
    };
    QStringList pictures;
    const int count = isCheckable() ? 8 : 4;
    for (int i = 0; i < count; ++i)
        pictures << m_buttonsPath + QLatin1Char('/') + text(kPictureKeys[i]);
    setStatePictures(pictures);

    if (!text("FontNormal").isEmpty()) {
        QStringList fonts;
        for (const char *key : kFontKeys)
            fonts << text(key);
        setStateFonts(fonts);
    }
    m_styleSheetMode = styleSheetMode;
}

void CVideoPicButton::setStatePictures(const QStringList &pictures)
{
    m_statePictures = pictures;
    m_checkable = isCheckable();
    if (m_checkable)
        connect(this, &QToolButton::toggled, this, &CVideoPicButton::on_clicked, Qt::UniqueConnection);
    Show(Base());
}

void CVideoPicButton::setStateFonts(const QStringList &fonts)
{
    m_stateFonts = fonts;
    m_hasFonts = true;
}

void CVideoPicButton::setBackGround(ButtonState state)
{
    Show(state);
}

void CVideoPicButton::Show(int state)
{
    if (m_statePictures.size() < 4 || state < 0 || state >= m_statePictures.size())
        return;
    const QString &picture = m_statePictures.at(state);
    const QString font = m_stateFonts.value(state % 4);
    if (!m_styleSheetMode) {
        if (m_hasFonts)
            setStyleSheet(QStringLiteral("QToolButton{ color:") + font + QStringLiteral("}"));
        const QPixmap pixmap(picture);
        if (pixmap.isNull())
            return;
        QPalette pal = palette();
        pal.setBrush(QPalette::All, backgroundRole(),
                     QBrush(pixmap.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        setPalette(pal);
        setAutoFillBackground(true);
    } else if (!m_hasFonts) {
        setStyleSheet(QStringLiteral("QToolButton{background-image:url(") + picture + QStringLiteral(")}"));
    } else {
        setStyleSheet(QStringLiteral("QToolButton{ color:") + font +
                      QStringLiteral(";background-image:url(") + picture + QStringLiteral(")}"));
    }
}

int CVideoPicButton::Base() const
{
    return m_checkable && isChecked() ? State_CheckNormal : State_Normal;
}

void CVideoPicButton::setEnabled(bool enabled)
{
    Show(enabled ? Base() : Base() + State_Disable);
    QToolButton::setEnabled(enabled);
}

void CVideoPicButton::on_clicked(bool checked)
{
    Show(checked ? State_CheckClick : State_Click);
}

void CVideoPicButton::mousePressEvent(QMouseEvent *event)
{
    m_pressed = true;
    Show(Base() + State_Click);
    QToolButton::mousePressEvent(event);
}

void CVideoPicButton::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressed = false;
    if (isEnabled())
        Show(Base() + (m_hover ? State_Hover : State_Normal));
    QToolButton::mouseReleaseEvent(event);
}

void CVideoPicButton::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    if (isEnabled())
        Show(Base() + State_Hover);
    QToolButton::enterEvent(event);
}

void CVideoPicButton::leaveEvent(QEvent *event)
{
    m_hover = false;
    if (isEnabled())
        Show(Base() + (m_pressed ? State_Click : State_Normal));
    QToolButton::leaveEvent(event);
}

void CVideoPicButton::resizeEvent(QResizeEvent *event)
{
    if (!isEnabled())
        Show(Base() + State_Disable);
    else
        Show(Base() + (m_pressed ? State_Click : m_hover ? State_Hover : State_Normal));
    QToolButton::resizeEvent(event);
}
