#pragma once

#include <QString>

class CPictureButton;

namespace wdconf {

// The library's look, read from the skin files of the run-time tree:
// style-sheet pieces from "OEMStyle.conf", icon paths from
// "IconSetting.Conf", button pictures and font colours from picture files
// such as "PicSetting.Conf". One instance per process, built on first use;
// paths and side values are read once, when it is built. Missing folders,
// files or keys give empty texts or 0; nothing is reported. GUI thread.
class CGlobalConfData {
public:
    static CGlobalConfData *Instance();
    // Deletes the instance; the next Instance() builds a new one.
    static void UnInstance();
    // The folder the skin folders are found from ("../Resources" beside it);
    // empty: the program's own folder. Tests only, before Instance().
    static void SetBaseDirForTest(const QString &dir);

    // The text under key in fileName of the resource folder.
    QString GetUIStyleSheet(const QString &key, const QString &fileName) const;
    // The icon folder, a slash and the picture stored under group/name in
    // "IconSetting.Conf"; empty for an empty name.
    QString GetIconPath(const QString &name, const QString &group) const;
    // A tool-button style sheet with the group's pictures and font colours
    // from fileName in the button picture folder; a checked, disabled button
    // shows "CheckDisable" (else "Disable").
    QString GetBtnPicStyleSheet(const QString &group, bool checkable, const QString &fileName) const;
    // The style sheet that gives the buttons the selectors name the button
    // pictures of the picture folder: normal, hover, pressed and disabled,
    // with white text in the last three when asked.
    static QString ButtonPicturesSheet(const QStringList &selectors, bool whiteText);
    // Hands the group's state pictures (and, when given, font colours) to a
    // picture button.
    void SetBtnPicState(CPictureButton *button, const QString &group, const QString &fileName) const;
    // Fixes the widget's (a QWidget*) width to the side width and sets the
    // layout's (a QLayout*) content margins to the side content margins.
    void SetSideWidgetSizeMargin(void *widget, void *layout) const;

    const QString &BorderColorText() const { return m_borderColorText; }
    int SideWidth() const { return m_sideWidth; }

    static QString m_PicPath;
    static QString m_BtnPicPath;
    static QString m_UIStyle;

private:
    CGlobalConfData();
    void ReadInterfaceSeg();
    void ReadAllBorderSet();

    static CGlobalConfData *s_gAppdata;

    QString m_borderColorText;
    int m_sideMarginLeft = 0;
    int m_sideMarginTop = 0;
    int m_sideMarginRight = 0;
    int m_sideMarginBottom = 0;
    int m_sideWidth = 0;
};

} // namespace wdconf
