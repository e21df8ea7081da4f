#pragma once

#include <QToolButton>

// A tool button showing one icon of the skin, named by a key of the section
// "ViewPane" of an INI file in the icons folder. The toolbars swap icons
// ("audio" and "unaudio") as a function turns on and off. GUI thread.
class CPictureIcon : public QToolButton {
    Q_OBJECT
public:
    explicit CPictureIcon(QWidget *parent = nullptr);

    // Shows the picture named by "ViewPane/<key>" of fileName: as the icon,
    // at the picture's own size (0 x 0 when it does not load), or with
    // background set as the button's background-image style sheet. Reads the
    // file at every call.
    void setPicIcon(const QString &key, bool background, const QString &fileName);

private:
    QString m_iconsPath;
};
