#pragma once

#include <QColor>
#include <QString>

// The skin of the video windows, read once: the resources, icons and buttons
// folders beside the program ("../Resources/", "../Resources/icons/",
// "../Resources/buttons/"; a folder that does not exist leaves its path
// empty), the live toolbar's metrics and style and the panes' style and fill
// colour from OEMStyle.conf. Absent files, sections and keys read as 0 or an
// empty text; nothing is reported.
//
// One object per process, created by the first Instance() and destroyed by
// UnInstance() (the next Instance() reads the skin afresh). Widgets ask for
// it at each use and never keep it. GUI thread only.
class CGlobalIconData {
public:
    static CGlobalIconData *Instance();
    static void UnInstance();

    CGlobalIconData(const CGlobalIconData &) = delete;
    CGlobalIconData &operator=(const CGlobalIconData &) = delete;

    // The resources folder.
    QString GetUiStylePath() const;
    // The value of key in the INI file fileName of the resources folder,
    // empty when absent. Reads the file at every call.
    QString GetUIStyleSheet(const QString &key, const QString &fileName) const;
    // The icons folder, followed by "/" and name when name is not empty.
    QString GetIconPath(const QString &name) const;
    // The style sheet of a tool button whose pictures are the keys Normal,
    // Hover, Check and Disable of group in the INI file fileName of the
    // buttons folder; hideMenuIndicator appends a rule hiding the menu arrow.
    QString GetBtnPictureStyleSheet(const QString &group, bool hideMenuIndicator,
                                    const QString &fileName) const;

    // Fill the fields of the "ViewPane_MonitoBar" and "ViewPane_Widget"
    // sections of OEMStyle.conf; the constructor calls both.
    void ReadMonitorBarInfo();
    void ReadVideoWidgetInfo();

    QString m_iconsPath;
    QString m_resourcesPath;
    QString m_buttonsPath;
    QString m_monitorBarStyle;  // ViewPane_MonitoBar/style
    QString m_videoWidgetStyle; // ViewPane_Widget/style
    QColor m_flushColor;        // ViewPane_Widget/flushColor, 249:249:249 by default
    int m_barPlace = 0;         // 0: live toolbar at the top, else at the bottom
    int m_barHeight = 0;        // pixels
    int m_contentSpace = 0;
    int m_stopBtnHeight = 0;      // pixels
    int m_stopBtnMaxWidth = 0;    // pixels
    int m_stopBtnMinWidth = 0;    // pixels
    int m_oneScreenBtnHeight = 0; // pixels
    int m_oneScreenBtnWidth = 0;  // pixels

private:
    CGlobalIconData();
    ~CGlobalIconData();

    static CGlobalIconData *s_gAppdata;
};

// Sets red, green and blue of color from a skin colour text "r:g:b". A text
// that is empty, has no ":" or starts with ":" leaves color as it is. Without
// a second ":" blue repeats green; a part that is no number gives 0, and a
// number outside 0 to 255 is taken to the nearer end. Alpha stays.
void ParaseQStringToColorStr(const QString &text, QColor &color);
