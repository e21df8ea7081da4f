#pragma once

#include <QHash>
#include <QIcon>
#include <QMargins>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

// The skin values read once from OEMStyle.conf and PicSetting.Conf. A missing
// or malformed key leaves the value given here (colours 10,10,10).
struct CSkinValues {
    QRgb mainColor = kAbsentColor;
    QString mainColorText = kAbsentColorText;
    QRgb sideItemColor = kAbsentColor;
    QRgb sideItemSelColor = kAbsentColor;
    QRgb subSideItemColor = kAbsentColor;
    QRgb subSideItemSelColor = kAbsentColor;
    QRgb alertColor = kAbsentColor; // a text that asks for attention: an alarm not yet handled
    int sideWidth = 0; // pixels
    QRgb borderColor = kAbsentColor;
    QString borderColorText = kAbsentColorText;
    QString sideBorderStyle; // style text of the side panels' borders
    QString subSideBorderStyle;
    int subSideItemBorder = 0; // pixels
    QRgb subSideItemBorderColor = 0;
    QMargins mainMargins;
    int mainSpace = 0;
    int leftRight = 0;     // not 0: the pages lay out their side panel the other way
    int mainSideWidth = 0; // the live view's side panel
    QMargins mainSideMargins;
    int playbackSideWidth = 0; // the side panel of the playback, device and business pages
    QMargins playbackSideMargins;
    QSize ptzPadSize{127, 127};
    int ptzOutRadius = 0;
    int ptzInRadius = 0;
    QSize sysBtnSize{0, 0};
    QSize sysBtnSingleSize{0, 0};
    int sysBtnSpace = 0;

    static constexpr QRgb kAbsentColor = 0xFF0A0A0A;
    static inline const QString kAbsentColorText = QStringLiteral("rgb(10,10,10);");
};

// What a picture button gets from a picture group (SetBtnPicState).
struct CBtnPicState {
    QStringList
        pictures;      // Normal, Hover, Click, Disable[, CheckNormal, CheckHover, CheckClick, CheckDisable]
    QStringList fonts; // FontNormal, FontHover, FontPress, FontDisable as style texts; empty when not set
    QSize size;        // both not 0 when the group fixes the size; else empty
};

// The application's one reader of the skin files OEMStyle.conf, PicSetting.Conf
// and IconSetting.Conf in <app dir>/../Resources, and of UIStyle/OEMType of the
// global Config.ini. The constructor reads the folders, the OEM type, the
// fixed values and the device-tree icons; the lookups open their file at each
// call.
//
// Bad input never fails a lookup: a missing folder or file reads as a file
// without keys, a missing key as an empty text (a picture path then ends in
// "/"), a number that is not one as 0, a malformed colour as 10,10,10 and a
// malformed pair leaves the value it would replace.
//
// The folders, the OEM type and the fixed values do not change after
// construction, so any thread may read them. The device-tree icons are
// replaced whole by CreateDevTreeImage under the object's one lock.
class CAppSkin {
public:
    // The skin files, as the lookups below name them.
    static inline const QString kOemStyleFile = QStringLiteral("OEMStyle.conf");   // in Resources
    static inline const QString kPictureFile = QStringLiteral("PicSetting.Conf");  // in Resources/buttons
    static inline const QString kIconFile = QStringLiteral("IconSetting.Conf");    // in Resources/icons

    CAppSkin();
    CAppSkin(const CAppSkin &) = delete;
    CAppSkin &operator=(const CAppSkin &) = delete;

    int32_t OemType() const { return m_oemType; } // 0 default, 1 "OEM_Mirenu", 2 "OEM_Tarvo"
    const CSkinValues &Values() const { return m_values; }
    // Absolute paths of Resources/buttons, Resources/icons and Resources;
    // empty when the folder was missing at construction.
    const QString &ButtonsDir() const { return m_buttonsDir; }
    const QString &IconsDir() const { return m_iconsDir; }
    const QString &ResourcesDir() const { return m_resourcesDir; }

    // sideBorderStyle for 0, subSideBorderStyle for 1, else empty.
    QString BorderStyle(int which) const;
    // The text of key ("/Group/Key") in the file fileName of Resources; empty
    // when absent.
    QString StyleSheet(const QString &key, const QString &fileName) const;
    // iconsDir/<value of group/name in IconSetting.Conf>; iconsDir + "/" when
    // absent.
    QString IconPath(const QString &name, const QString &group) const;
    // buttonsDir/<value> of the group's Normal, Hover, Checked and Disable in
    // the file fileName of Resources/buttons.
    void PicturePaths(const QString &group, QString &normal, QString &hover, QString &checked,
                      QString &disable, const QString &fileName) const;
    // A tool-button style sheet from a picture group: pictures, font colours,
    // a 1-pixel border in the border colour when border is set; the pressed
    // and checked faces show "Check" when check is set, else "Click"; a
    // checked, disabled one "CheckDisable" (else "Disable"). A valid "size"
    // pair sets width and height (else they are untouched).
    QString BtnPicStyleSheet(const QString &group, int &width, int &height, bool check, bool border,
                             const QString &fileName) const;
    // A list-item tool-button style sheet from a picture group, sized by its
    // normal picture; textStart ("fontStart", else 10) and the normal and
    // checked text colours ("fontNormal", "fontChecked", else the main colour).
    QString ItemBtnStyleSheet(const QString &group, int &textStart, QRgb &normalColor, QRgb &checkedColor,
                              const QString &fileName) const;
    // The pictures (four, or eight for a checkable button), font colours and
    // size a picture group gives.
    CBtnPicState BtnPicState(const QString &group, const QString &fileName, bool checkable) const;

    // Called with the file name and the key whenever a lookup misses a
    // picture, icon or style key that a control asks for (optional keys such
    // as font colours, sizes and text indents are not reported). Only tests
    // set it; null removes it.
    using MissHook = void (*)(const QString &fileName, const QString &key);
    static void SetMissHook(MissHook hook);

    // Device-tree icons by node type 0-5 and state 0-3; a null icon for a
    // cell no icon fills or outside the table.
    QIcon DevTreeImage(int nodeType, int state) const;
    // (Re)loads them from IconSetting.Conf group MainWnd.
    void LoadDevTreeImages();

    // Every key of group in the file fileName of the Resources folder as it
    // is now (CAppPaths::ResourcesDir()) with its text; empty for a missing
    // file or group.
    static QHash<QString, QString> ResourceGroup(const QString &fileName, const QString &group);

    // Value parsers; numbers are decimal, text that is not a number counts 0.
    // Splits at the first ':': 0; -1 with the outputs untouched when the text
    // is empty or starts with ':' or has none.
    static int SplitPair(const QString &text, QString &first, QString &second);
    // "a:b:c:d" into four numbers; a missing part repeats the last one
    // ("1:2" gives 1, 2, 2, 2). Nothing written for an empty or malformed text.
    static void ParseQuad(const QString &text, int &a, int &b, int &c, int &d);
    // "r:g:b" as a packed opaque colour, each number cut to 8 bits; 10,10,10
    // for an empty or malformed text.
    static QRgb ParseColor(const QString &text);
    // The same colour as the style text "rgb(r,g,b);".
    static QString ColorStyleText(const QString &text);

private:
    void ReadDirectories();
    void ReadOemType();
    void ReadFontColors();
    void ReadBorders();
    void ReadMainInterface();
    void ReadPtzPad();
    void ReadSysButtons();

    QString m_buttonsDir;
    QString m_iconsDir;
    QString m_resourcesDir;
    int32_t m_oemType = 0;
    CSkinValues m_values;

    static constexpr int kNodeTypes = 6;
    static constexpr int kNodeStates = 4;
    using IconCells = std::array<std::array<QIcon, kNodeStates>, kNodeTypes>;
    mutable std::mutex m_iconMutex;
    IconCells m_treeIcons;
};
