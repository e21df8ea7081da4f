#include "AppStyle.h"

#include "AppPaths.h"
#include "AppSkin.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QProxyStyle>
#include <QRegularExpression>

namespace {

// A disabled icon is drawn at this share of its opacity over what lies behind
// it: by 3:1 or more apart from the enabled icon on the skin's surfaces. The
// style's own greying keeps a light glyph nearly as light as when enabled.
constexpr qreal kDisabledIconOpacity = 0.25;
const char kFadedIconsProperty[] = "wdFadedDisabledIcons";

class FadedDisabledIconStyle : public QProxyStyle {
public:
    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap &pixmap, const QStyleOption *option) const override
    {
        if (mode != QIcon::Disabled || pixmap.isNull())
            return QProxyStyle::generatedIconPixmap(mode, pixmap, option);
        QPixmap faded(pixmap.size());
        faded.setDevicePixelRatio(pixmap.devicePixelRatio());
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(kDisabledIconOpacity);
        painter.drawPixmap(0, 0, pixmap);
        return faded;
    }
};

struct PaletteKey {
    const char *key;
    QPalette::ColorRole role;
};

const PaletteKey kPaletteKeys[] = {
    {"window", QPalette::Window},          {"windowText", QPalette::WindowText},
    {"base", QPalette::Base},              {"alternateBase", QPalette::AlternateBase},
    {"text", QPalette::Text},              {"button", QPalette::Button},
    {"buttonText", QPalette::ButtonText},  {"highlight", QPalette::Highlight},
    {"highlightedText", QPalette::HighlightedText}, {"link", QPalette::Link},
    {"linkVisited", QPalette::LinkVisited}, {"toolTipBase", QPalette::ToolTipBase},
    {"toolTipText", QPalette::ToolTipText}, {"brightText", QPalette::BrightText},
    {"placeholderText", QPalette::PlaceholderText},
};

// "r:g:b" as the skin writes colours; invalid otherwise.
QColor SkinColour(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return {};
    int rgb[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        rgb[i] = parts[i].toInt(&ok);
        if (!ok || rgb[i] < 0 || rgb[i] > 255)
            return {};
    }
    return QColor(rgb[0], rgb[1], rgb[2]);
}

} // namespace

QString AppStyle::StyleSheet()
{
    QFile style(CAppPaths::ResourcesDir() + QStringLiteral("/Style.conf"));
    if (!style.open(QIODevice::ReadOnly))
        return QString();
    // The sheet names its pictures inside the Resources folder; Qt would
    // look for a relative name in the working folder.
    static const QRegularExpression relative(QStringLiteral("url\\(([^/:\"][^)]*)\\)"));
    return QString::fromUtf8(style.readAll())
        .replace(relative, QStringLiteral("url(\"%1/\\1\")").arg(CAppPaths::ResourcesDir()));
}

QPalette AppStyle::Palette(const QPalette &base)
{
    QPalette palette = base;
    const QHash<QString, QString> skin = CAppSkin::ResourceGroup(CAppSkin::kOemStyleFile, QStringLiteral("APP_PALETTE"));
    for (const PaletteKey &entry : kPaletteKeys) {
        const QColor colour = SkinColour(skin.value(QLatin1String(entry.key)));
        if (colour.isValid())
            palette.setColor(entry.role, colour);
    }
    const QColor disabled = SkinColour(skin.value(QStringLiteral("disabledText")));
    if (disabled.isValid())
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(QPalette::Disabled, role, disabled);
    return palette;
}

void AppStyle::Apply(QApplication &app)
{
    // Once, before the style sheet, which wraps the application's style.
    if (!app.property(kFadedIconsProperty).toBool()) {
        QApplication::setStyle(new FadedDisabledIconStyle);
        app.setProperty(kFadedIconsProperty, true);
    }
    QApplication::setPalette(Palette(QApplication::palette()));
    app.setStyleSheet(StyleSheet());
}
