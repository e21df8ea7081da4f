#include "AppStyle.h"

#include "AppPaths.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>

namespace {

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
    const QSettings skin(CAppPaths::ResourcesDir() + QStringLiteral("/OEMStyle.conf"), QSettings::IniFormat);
    for (const PaletteKey &entry : kPaletteKeys) {
        const QColor colour =
            SkinColour(skin.value(QStringLiteral("APP_PALETTE/") + QLatin1String(entry.key)).toString());
        if (colour.isValid())
            palette.setColor(entry.role, colour);
    }
    const QColor disabled = SkinColour(skin.value(QStringLiteral("APP_PALETTE/disabledText")).toString());
    if (disabled.isValid())
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(QPalette::Disabled, role, disabled);
    return palette;
}

void AppStyle::Apply(QApplication &app)
{
    QApplication::setPalette(Palette(QApplication::palette()));
    app.setStyleSheet(StyleSheet());
}
