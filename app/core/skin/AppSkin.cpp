/*
 * Turns the skin's INI files into colours, sizes, paths and ready-made style sheets. The
 * constructor finds the folders first, because the skin file paths are built from them, then reads
 * the fixed values and the tree icons once. Picture, icon and style lookups open their file at
 * each call and combine its values with the folders and colours read at construction. Raw text
 * passes through Text(), then through the small parsers at the end, which fall back to defaults
 * instead of failing. Keys a control cannot do without go through Required(), which reports an
 * empty one to the process-wide miss hook.
 */
#include "AppSkin.h"

#include "AppPaths.h"
#include "FileCaps.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSettings>

#include <atomic>

namespace {

// Gives an absolute path, or an empty one when path is missing or is not a folder. SkinFile()
// tests for that empty text.
QString ExistingDir(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() ? info.absoluteFilePath() : QString();
}

// A file of a skin folder; a missing folder reads as a missing file.
QString SkinFile(const QString &dir, const QString &fileName)
{
    return dir.isEmpty() ? QString() : dir + QLatin1Char('/') + fileName;
}

// The text of a key. An unquoted value holding commas comes back from the
// INI reader as a list; it is joined again with "," (the video pane library
// reads the same files and joins them the same way).
QString Text(const QSettings &settings, const QString &key)
{
    const QVariant value = settings.value(key);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

// One hook for the whole process, shared by all CAppSkin objects. It is atomic because a lookup on
// one thread may load it while another thread sets it.
std::atomic<CAppSkin::MissHook> g_skinMissHook{nullptr};

// The text of a key a control cannot do without; an empty one is reported.
QString Required(const QSettings &settings, const QString &fileName, const QString &key)
{
    // A key that is present but has an empty value counts as missing too. The caller still gets
    // the empty text back; the report changes nothing in the result.
    QString value = Text(settings, key);
    if (value.isEmpty()) {
        // The hook is loaded once into a local, so removing it between the test and the call
        // cannot lead to a call through null.
        if (const CAppSkin::MissHook hook = g_skinMissHook.load(std::memory_order_acquire))
            hook(fileName, key);
    }
    return value;
}

int Number(const QSettings &settings, const QString &key)
{
    // The whole text must be a number: "12" gives 12, while "12px", an empty text and a missing
    // key all give 0.
    return Text(settings, key).toInt();
}

// A pair "w:h" as a size; false when the text is not a pair.
bool ParsePair(const QString &text, QSize *size)
{
    // "128:64" gives 128 x 64. "128" has no ':' and returns false with size untouched. A part that
    // is not a number still makes a pair: "128:" gives 128 x 0 and returns true, so callers that
    // need a real size must test for 0.
    QString first;
    QString second;
    if (CAppSkin::SplitPair(text, first, second) != 0)
        return false;
    *size = QSize(first.toInt(), second.toInt());
    return true;
}

QMargins ParseMargins(const QString &text)
{
    // The zeros stay when ParseQuad() writes nothing, so an empty text or a single number such as
    // "5" gives no margins at all, not 5 on each side.
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    CAppSkin::ParseQuad(text, left, top, right, bottom);
    return QMargins(left, top, right, bottom);
}

// The numbers of "r:g:b", each cut to 8 bits; 10,10,10 when malformed.
void ColorParts(const QString &text, int *red, int *green, int *blue)
{
    // These start values survive a malformed text, because ParseQuad() then writes nothing.
    // Otherwise only the low 8 bits are kept: "300:20:5" gives 44, 20, 5, since 300 - 256 = 44.
    // The fourth number is parsed but dropped.
    int r = 10;
    int g = 10;
    int b = 10;
    int unused = 0;
    CAppSkin::ParseQuad(text, r, g, b, unused);
    *red = r & 0xFF;
    *green = g & 0xFF;
    *blue = b & 0xFF;
}

// "border-<side>:<width>px solid <colour>" for each flagged side of "l:t:r:b",
// in the order left, right, top, bottom.
QString SideBorderStyle(const QString &flags, int width, const QString &colorText)
{
    // The flags use the margin order left:top:right:bottom, but only zero or not zero matters.
    // With "1:0:1:0", width 2 and "rgb(1,2,3);" the result is "border-left:2px solid
    // rgb(1,2,3);border-right:2px solid rgb(1,2,3);". The ';' between the pieces comes from
    // colorText, so that text has to end with one.
    const QMargins sides = ParseMargins(flags);
    const struct {
        int flag;
        const char *name;
    } pieces[] = {
        {sides.left(), "left"}, {sides.right(), "right"}, {sides.top(), "top"}, {sides.bottom(), "bottom"}};
    QString style;
    for (const auto &piece : pieces)
        if (piece.flag != 0)
            style += QStringLiteral("border-%1:%2px solid %3")
                         .arg(QLatin1String(piece.name))
                         .arg(width)
                         .arg(colorText);
    return style;
}

// The device-tree icons: name and the (node type, state) cells it fills.
struct TreeIcon {
    const char *name;
    std::initializer_list<std::pair<int, int>> cells;
};

// The names are keys of group MainWnd in the icon file and must match its spelling. Each cell is
// (node type, state) and must lie within kNodeTypes and kNodeStates, as LoadDevTreeImages()
// indexes with it unchecked. One icon may serve several cells: "CameraConnected" fills states 0
// and 2 of type 2, "alarm" both states of type 5. Cells not listed, such as (0, 1), keep a null
// icon.
const TreeIcon kTreeIcons[] = {
    {"Area", {{0, 0}}},
    {"DVRConnected", {{1, 0}}},
    {"DVRDisConnected", {{1, 1}}},
    {"CameraConnected", {{2, 0}}},
    {"CamearDisconnected", {{2, 1}}},
    {"CameraConnected", {{2, 2}}},
    {"CameraRecord", {{2, 3}}},
    {"IPC_norm", {{3, 0}}},
    {"IPCDiscon", {{3, 1}}},
    {"IPC_open", {{3, 2}}},
    {"IPC_record", {{3, 3}}},
    {"alarm_norm", {{4, 1}}},
    {"alarm_open", {{4, 0}}},
    {"alarm", {{5, 0}, {5, 1}}},
};

enum : int32_t { kOemDefault = 0, kOemMirenu = 1, kOemTarvo = 2 };

} // namespace

CAppSkin::CAppSkin()
{
    // Must come first: the icon loader and the value readers below build their file names from
    // these folders, and with the folders still empty they would find no keys.
    ReadDirectories();
    ReadOemType();
    LoadDevTreeImages();
    ReadFontColors();
    ReadBorders();
    ReadMainInterface();
    ReadPtzPad();
    ReadSysButtons();
}

void CAppSkin::ReadDirectories()
{
    const QString resources = CAppPaths::ResourcesDir();
    // Each folder is tested by itself, so a skin without icons still gets its buttons and style
    // values.
    m_resourcesDir = ExistingDir(resources);
    m_buttonsDir = ExistingDir(resources + QStringLiteral("/buttons"));
    m_iconsDir = ExistingDir(resources + QStringLiteral("/icons"));
}

void CAppSkin::ReadOemType()
{
    // Set before the early returns, so a missing user folder, an oversized file and an unknown
    // type text all end as the default.
    m_oemType = kOemDefault;
    if (!QFileInfo(CAppPaths::UserDir()).isDir())
        return;
    // Qt's reader costs many times a file's size: one over the cap is refused
    // here and moved aside at login.
    if (QFileInfo(CAppPaths::GlobalConfigFile()).size() > kMaxIniFileBytes)
        return;
    const QSettings config(CAppPaths::GlobalConfigFile(), QSettings::IniFormat);
    const QString type = Text(config, QStringLiteral("UIStyle/OEMType"));
    if (type == QLatin1String("OEM_Mirenu"))
        m_oemType = kOemMirenu;
    else if (type == QLatin1String("OEM_Tarvo"))
        m_oemType = kOemTarvo;
}

void CAppSkin::ReadFontColors()
{
    const QSettings style(SkinFile(m_resourcesDir, kOemStyleFile), QSettings::IniFormat);
    // The raw text is kept because it is needed in two forms: packed for painting code and as
    // style text for the sheets built later.
    const QString main = Text(style, QStringLiteral("FONT/maincolor"));
    m_values.mainColor = ParseColor(main);
    m_values.mainColorText = ColorStyleText(main);
    m_values.sideItemColor = ParseColor(Text(style, QStringLiteral("FONT/sideitem_color")));
    m_values.sideItemSelColor = ParseColor(Text(style, QStringLiteral("FONT/sideitem_selColor")));
    m_values.subSideItemColor = ParseColor(Text(style, QStringLiteral("FONT/subsideitem_color")));
    m_values.subSideItemSelColor = ParseColor(Text(style, QStringLiteral("FONT/subsideitem_selcolor")));
    m_values.alertColor = ParseColor(Text(style, QStringLiteral("FONT/alertcolor")));
}

void CAppSkin::ReadBorders()
{
    const QSettings style(SkinFile(m_resourcesDir, kOemStyleFile), QSettings::IniFormat);
    // Has to be read before the two SideBorderStyle() calls below, which take the width from
    // m_values.
    m_values.sideWidth = Number(style, QStringLiteral("BOLDER/sidewidth"));
    const QString border = Text(style, QStringLiteral("BOLDER/bordercolor"));
    m_values.borderColor = ParseColor(border);
    m_values.borderColorText = ColorStyleText(border);
    // Converted to style text here because SideBorderStyle() inserts the colour as it is and needs
    // its closing ';'.
    const QString sideColor = ColorStyleText(Text(style, QStringLiteral("BOLDER/sideborder_color")));
    m_values.sideBorderStyle =
        SideBorderStyle(Text(style, QStringLiteral("BOLDER/sideborder")), m_values.sideWidth, sideColor);
    m_values.subSideBorderStyle =
        SideBorderStyle(Text(style, QStringLiteral("BOLDER/subsideborder")), m_values.sideWidth, sideColor);
    m_values.subSideItemBorder = Number(style, QStringLiteral("BOLDER/subsideitemborder"));
}

void CAppSkin::ReadMainInterface()
{
    const QSettings style(SkinFile(m_resourcesDir, kOemStyleFile), QSettings::IniFormat);
    const QString group = QStringLiteral("MAININTERFACR_SEG/");
    // The outer margins come from four separate keys, each 0 when missing, while the side panels'
    // margins below are one "left:top:right:bottom" text.
    m_values.mainMargins = QMargins(Number(style, group + QStringLiteral("marginleft")),
                                    Number(style, group + QStringLiteral("margintop")),
                                    Number(style, group + QStringLiteral("marginright")),
                                    Number(style, group + QStringLiteral("marginbottom")));
    m_values.mainSpace = Number(style, group + QStringLiteral("space"));
    m_values.leftRight = Number(style, group + QStringLiteral("leftright"));
    m_values.mainSideWidth = Number(style, group + QStringLiteral("mainSideWidth"));
    m_values.mainSideMargins = ParseMargins(Text(style, group + QStringLiteral("mainSideContentMargin")));
    m_values.playbackSideWidth = Number(style, group + QStringLiteral("playbackSideWidth"));
    m_values.playbackSideMargins =
        ParseMargins(Text(style, group + QStringLiteral("playbackSideContentMargin")));
}

void CAppSkin::ReadPtzPad()
{
    const QSettings pictures(SkinFile(m_buttonsDir, kPictureFile), QSettings::IniFormat);
    // The result is ignored on purpose of the default: when the pair is missing or malformed,
    // ptzPadSize keeps the 127 x 127 it was declared with. The two radii below have no such
    // fallback and become 0.
    ParsePair(Text(pictures, QStringLiteral("PTZ_DIRECTION/size")), &m_values.ptzPadSize);
    m_values.ptzOutRadius = Number(pictures, QStringLiteral("PTZ_DIRECTION/outRadious"));
    m_values.ptzInRadius = Number(pictures, QStringLiteral("PTZ_DIRECTION/inRadious"));
}

void CAppSkin::ReadSysButtons()
{
    const QSettings style(SkinFile(m_resourcesDir, kOemStyleFile), QSettings::IniFormat);
    ParsePair(Text(style, QStringLiteral("SYS_BUTTON/size")), &m_values.sysBtnSize);
    ParsePair(Text(style, QStringLiteral("SYS_BUTTON/singlesize")), &m_values.sysBtnSingleSize);
    m_values.sysBtnSpace = Number(style, QStringLiteral("SYS_BUTTON/space"));
}

QString CAppSkin::BorderStyle(int which) const
{
    if (which == 0)
        return m_values.sideBorderStyle;
    if (which == 1)
        return m_values.subSideBorderStyle;
    return QString();
}

QHash<QString, QString> CAppSkin::ResourceGroup(const QString &fileName, const QString &group)
{
    // A static method has no m_resourcesDir, so the folder is asked for at each call and is not
    // tested for existence.
    QSettings settings(SkinFile(CAppPaths::ResourcesDir(), fileName), QSettings::IniFormat);
    settings.beginGroup(group);
    QHash<QString, QString> values;
    // childKeys() lists only the keys directly in the group, not those of nested groups, and gives
    // them relative to it. That is why Text() can use them while the group is open.
    for (const QString &key : settings.childKeys())
        values.insert(key, Text(settings, key));
    return values;
}

QString CAppSkin::StyleSheet(const QString &key, const QString &fileName) const
{
    const QSettings style(SkinFile(m_resourcesDir, fileName), QSettings::IniFormat);
    return Required(style, fileName, key);
}

QString CAppSkin::IconPath(const QString &name, const QString &group) const
{
    const QSettings icons(SkinFile(m_iconsDir, kIconFile), QSettings::IniFormat);
    // The '/' is added even when the value is empty. LoadDevTreeImages() recognises a missing icon
    // by that trailing '/', so the form of this result must stay.
    return m_iconsDir + QLatin1Char('/') + Required(icons, kIconFile, group + QLatin1Char('/') + name);
}

void CAppSkin::PicturePaths(const QString &group, QString &normal, QString &hover, QString &checked,
                            QString &disable, const QString &fileName) const
{
    const QSettings pictures(SkinFile(m_buttonsDir, fileName), QSettings::IniFormat);
    const QString prefix = m_buttonsDir + QLatin1Char('/');
    const QString keys = group + QLatin1Char('/');
    normal = prefix + Required(pictures, fileName, keys + QStringLiteral("Normal"));
    hover = prefix + Required(pictures, fileName, keys + QStringLiteral("Hover"));
    checked = prefix + Required(pictures, fileName, keys + QStringLiteral("Checked"));
    disable = prefix + Required(pictures, fileName, keys + QStringLiteral("Disable"));
}

QString CAppSkin::BtnPicStyleSheet(const QString &group, int &width, int &height, bool check, bool border,
                                   const QString &fileName) const
{
    const QSettings pictures(SkinFile(m_buttonsDir, fileName), QSettings::IniFormat);
    const QString prefix = m_buttonsDir + QLatin1Char('/');
    const QString keys = group + QLatin1Char('/');
    const QString normal = prefix + Required(pictures, fileName, keys + QStringLiteral("Normal"));
    const QString hover = prefix + Required(pictures, fileName, keys + QStringLiteral("Hover"));
    // This picture serves the pressed and the checked face alike; check only chooses which key it
    // is read from.
    const QString pressed = prefix +
        Required(pictures, fileName, keys + (check ? QStringLiteral("Check") : QStringLiteral("Click")));
    const QString disable = prefix + Required(pictures, fileName, keys + QStringLiteral("Disable"));
    // A checked button that is disabled keeps showing that it is checked, on
    // a face of its own; a skin without one shows it disabled.
    const QString checkDisable = Text(pictures, keys + QStringLiteral("CheckDisable"));
    const QString checkedDisabled = checkDisable.isEmpty() ? disable : prefix + checkDisable;

    // Both colours start from the skin's main colour and are replaced separately, so a group with
    // only FontNormal leaves hoverFont at the main colour, not at FontNormal. In the sheet below,
    // hoverFont colours the pressed and checked faces and normalFont the others.
    QString normalFont = m_values.mainColorText;
    QString hoverFont = m_values.mainColorText;
    const QString fontNormal = Text(pictures, keys + QStringLiteral("FontNormal"));
    if (!fontNormal.isEmpty())
        normalFont = ColorStyleText(fontNormal);
    const QString fontHover = Text(pictures, keys + QStringLiteral("FontHover"));
    if (!fontHover.isEmpty())
        hoverFont = ColorStyleText(fontHover);

    QSize size;
    const QString sizeText = Text(pictures, keys + QStringLiteral("size"));
    // Both outputs change together or not at all. A pair holding a 0 is accepted here, unlike in
    // BtnPicState().
    if (!sizeText.isEmpty() && ParsePair(sizeText, &size)) {
        width = size.width();
        height = size.height();
    }

    // The order of the rules matters: between rules of equal weight the later one wins, so a
    // checked button keeps its checked face under the mouse. The last rule names two states and
    // therefore outweighs the plain disabled and checked ones. All fourteen values go into one
    // arg() call, which fills the markers in a single pass, so a '%' followed by a digit in a
    // folder name is not taken for a marker.
    return QStringLiteral(
               " QToolButton{background-image:url(%1);color:%2;border:%3px solid %4;border-radius:4px;}"
               "QToolButton:hover{background-image:url(%5);color:%6;}"
               "QToolButton:pressed{background-image:url(%7);color:%8;}"
               "QToolButton:disabled{background-image:url(%9);color:%10;}"
               "QToolButton:checked{background-image:url(%11);color:%12;}"
               "QToolButton:checked:disabled{background-image:url(%13);color:%14;}")
        .arg(normal, normalFont, border ? QStringLiteral("1") : QStringLiteral("0"), m_values.borderColorText,
             hover, normalFont, pressed, hoverFont, disable, normalFont, pressed, hoverFont, checkedDisabled,
             normalFont);
}

QString CAppSkin::ItemBtnStyleSheet(const QString &group, int &textStart, QRgb &normalColor,
                                    QRgb &checkedColor, const QString &fileName) const
{
    const QSettings pictures(SkinFile(m_buttonsDir, fileName), QSettings::IniFormat);
    const QString prefix = m_buttonsDir + QLatin1Char('/');
    const QString keys = group + QLatin1Char('/');
    const QString normal = prefix + Required(pictures, fileName, keys + QStringLiteral("Normal"));
    const QString hover = prefix + Required(pictures, fileName, keys + QStringLiteral("Hover"));
    const QString checked = prefix + Required(pictures, fileName, keys + QStringLiteral("Checked"));
    const QString disable = prefix + Required(pictures, fileName, keys + QStringLiteral("Disable"));

    const QString start = Text(pictures, keys + QStringLiteral("fontStart"));
    // Only an absent or empty key gives 10; a text that is not a number gives 0.
    textStart = start.isEmpty() ? 10 : start.toInt();
    normalColor = m_values.mainColor;
    checkedColor = m_values.mainColor;
    const QString fontNormal = Text(pictures, keys + QStringLiteral("fontNormal"));
    // Tested for empty first, because ParseColor() would turn a missing key into 10,10,10 instead
    // of leaving the main colour.
    if (!fontNormal.isEmpty())
        normalColor = ParseColor(fontNormal);
    const QString fontChecked = Text(pictures, keys + QStringLiteral("fontChecked"));
    if (!fontChecked.isEmpty())
        checkedColor = ParseColor(fontChecked);

    // An unreadable picture gives an invalid size of -1 x -1. It is turned into 0 x 0 below, so
    // that no negative length gets into the style sheet.
    QSize size = QImageReader(normal).size();
    if (!size.isValid())
        size = QSize(0, 0);

    // The height is passed twice, as maximum and minimum, which fixes it to the picture's height.
    // The width is only a minimum, so the button may grow wider.
    return QStringLiteral(" QToolButton{background-image:url(%1);min-width:%2;max-height:%3;min-height:%4;}"
                          "QToolButton:hover{background-image:url(%5);}"
                          "QToolButton:checked{background-image:url(%6);}"
                          "QToolButton:disabled{background-image:url(%7);}")
        .arg(normal, QString::number(size.width()), QString::number(size.height()),
             QString::number(size.height()), hover, checked, disable);
}

CBtnPicState CAppSkin::BtnPicState(const QString &group, const QString &fileName, bool checkable) const
{
    const QSettings pictures(SkinFile(m_buttonsDir, fileName), QSettings::IniFormat);
    const QString prefix = m_buttonsDir + QLatin1Char('/');
    const QString keys = group + QLatin1Char('/');
    CBtnPicState state;
    // Readers find a face by its position, so the order is part of the result: Hover is entry 1
    // and CheckHover entry 5. A missing picture still adds an entry, the bare folder path, and so
    // the positions never shift.
    static const char *const plain[] = {"Normal", "Hover", "Click", "Disable"};
    static const char *const checkedFaces[] = {"CheckNormal", "CheckHover", "CheckClick", "CheckDisable"};
    for (const char *key : plain)
        state.pictures << prefix + Required(pictures, fileName, keys + QLatin1String(key));
    if (checkable)
        for (const char *key : checkedFaces)
            state.pictures << prefix + Required(pictures, fileName, keys + QLatin1String(key));

    // FontNormal decides for all four colours. Without it fonts stays empty; with it the list has
    // four entries, and any of the other three that is missing becomes 10,10,10.
    if (!Text(pictures, keys + QStringLiteral("FontNormal")).isEmpty()) {
        static const char *const fonts[] = {"FontNormal", "FontHover", "FontPress", "FontDisable"};
        for (const char *key : fonts)
            state.fonts << ColorStyleText(Text(pictures, keys + QLatin1String(key)));
    }

    QSize size;
    // A pair with a 0 in it is dropped, which leaves state.size at its invalid default, so
    // isEmpty() tells the caller that the group sets no size.
    if (ParsePair(Text(pictures, keys + QStringLiteral("size")), &size) && size.width() != 0 &&
        size.height() != 0)
        state.size = size;
    return state;
}

QIcon CAppSkin::DevTreeImage(int nodeType, int state) const
{
    // Tested before the casts below, where a negative number would become a huge index.
    if (nodeType < 0 || nodeType >= kNodeTypes || state < 0 || state >= kNodeStates)
        return QIcon();
    // The returned copy is made while the lock is held, so a reload on another thread cannot
    // replace the cell halfway through.
    std::lock_guard<std::mutex> lock(m_iconMutex);
    return m_treeIcons[static_cast<size_t>(nodeType)][static_cast<size_t>(state)];
}

void CAppSkin::LoadDevTreeImages()
{
    // Built aside and swapped in, so that a reader never sees a half-filled table.
    IconCells icons;
    for (const TreeIcon &entry : kTreeIcons) {
        // A name the skin lacks gives a path to the folder itself: no icon.
        const QString path = IconPath(QLatin1String(entry.name), QStringLiteral("MainWnd"));
        const QIcon icon = path.endsWith(QLatin1Char('/')) ? QIcon() : QIcon(path);
        for (const auto &cell : entry.cells)
            icons[static_cast<size_t>(cell.first)][static_cast<size_t>(cell.second)] = icon;
    }
    // Only the swap is locked; readers do not wait for the files. The old icons end up in the
    // local table, which was declared before the lock and so is destroyed after its release.
    std::lock_guard<std::mutex> lock(m_iconMutex);
    m_treeIcons.swap(icons);
}

void CAppSkin::SetMissHook(MissHook hook)
{
    // Pairs with the acquire load in Required(). The constructor looks up icons too, so a hook
    // must be set before it runs to hear of those misses.
    g_skinMissHook.store(hook, std::memory_order_release);
}

int CAppSkin::SplitPair(const QString &text, QString &first, QString &second)
{
    // indexOf() gives -1 without a ':' and 0 for a leading one, so the single test below 1 refuses
    // both. An empty second part is allowed: "5:" gives "5" and "".
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (text.isEmpty() || colon < 1)
        return -1;
    // first is written before text is read again for second, so a caller must not pass the same
    // string as text and first.
    first = text.left(colon);
    second = text.mid(colon + 1);
    return 0;
}

void CAppSkin::ParseQuad(const QString &text, int &a, int &b, int &c, int &d)
{
    QString part;
    QString rest;
    if (SplitPair(text, part, rest) != 0)
        return;
    // "1:2:3:4" leaves "2:3:4" here, and each pass of the loop takes one more number off the
    // front. With "1:2:3" the rest is "3" after b, and c and d both become 3.
    a = part.toInt();
    // Each further part is split off the same way; a remainder without a
    // ':' is taken whole for every part that follows.
    int *outputs[] = {&b, &c};
    for (int *out : outputs) {
        QString next;
        QString remainder;
        if (SplitPair(rest, next, remainder) != 0)
            next = remainder = rest;
        *out = next.toInt();
        rest = remainder;
    }
    // Takes all that is left, so a fifth part spoils the fourth: "1:2:3:4:5" leaves "4:5", which
    // is not a number and gives 0.
    d = rest.toInt();
}

QRgb CAppSkin::ParseColor(const QString &text)
{
    int red = 0;
    int green = 0;
    int blue = 0;
    ColorParts(text, &red, &green, &blue);
    // qRgb() sets full opacity: "255:128:0" gives 0xFFFF8000, and a malformed text 0xFF0A0A0A, the
    // same as kAbsentColor.
    return qRgb(red, green, blue);
}

QString CAppSkin::ColorStyleText(const QString &text)
{
    int red = 0;
    int green = 0;
    int blue = 0;
    ColorParts(text, &red, &green, &blue);
    // The ';' belongs to the text, as in kAbsentColorText, and SideBorderStyle() relies on it to
    // separate its pieces.
    return QStringLiteral("rgb(%1,%2,%3);").arg(red).arg(green).arg(blue);
}
