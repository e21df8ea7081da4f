// skinkit: writes the skin of the run-time tree (OEMStyle.conf,
// buttons/PicSetting.Conf, icons/IconSetting.Conf and their pictures) from
// the description files of the areas. See README.md.
//
//   skinkit --out <Resources folder> <description.json>...

#include "Glyphs.h"
#include "SkinDescription.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QSettings>
#include <cstdio>

namespace {

struct Face {
    QString look;
    QString glyph;
    double glyphScale;
    QColor face, accent, glyph_color, checked_glyph;
    QColor border; // invalid: drawn from the face
};

QColor Mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(a.redF() * (1 - t) + b.redF() * t, a.greenF() * (1 - t) + b.greenF() * t,
                            a.blueF() * (1 - t) + b.blueF() * t, a.alphaF() * (1 - t) + b.alphaF() * t);
}

// One state of a face. Hover lightens, pressing darkens and shifts the glyph
// by a pixel, disabled sinks (or, carrying text, washes out); checked states
// use the accent colour, a flat one with an outline.
QImage DrawFace(const Face &f, const QSize &size, int state)
{
    const bool checked = state >= 4;
    const int base = state % 4; // 0 normal, 1 hover, 2 click, 3 disable
    // The darkest surface of the skin, which disabled faces sink into.
    const QColor sunken(24, 26, 31);
    // A raised face without a glyph carries the button's text, drawn in a
    // light colour of the button's own (white, where a page asks for it).
    const bool carriesText = f.look == QLatin1String("raised") && f.glyph == QLatin1String("none");
    QColor fill = checked ? f.accent : f.face;
    QColor glyph = checked ? f.checked_glyph : f.glyph_color;
    if (base == 1)
        fill = Mix(fill, Qt::white, 0.12);
    else if (base == 2)
        fill = Mix(fill, Qt::black, 0.3);
    else if (base == 3 && carriesText) {
        // Sunk, it would make that text stand out more than enabled: it
        // washes out instead, so that light text reads 1.5 times weaker or
        // more than on the enabled face and still at 3:1, and a dark rim
        // takes the place of the light outline (twice as wide when checked,
        // where the checked face has its light one).
        fill = Mix(fill, Qt::white, checked ? 0.18 : 0.27);
    } else if (base == 3) {
        // A disabled face loses its outline and its glyph dims, each by 3:1
        // or more against the enabled face.
        fill = Mix(fill, sunken, 0.7);
        glyph = Mix(glyph, sunken, 0.6);
    }
    if (f.look == QLatin1String("flat")) {
        // Transparent until touched; a checked flat button keeps a tinted face.
        const int alpha = base == 0 ? (checked ? 110 : 0) : base == 3 ? (checked ? 60 : 0) : 150;
        fill.setAlpha(alpha);
    }

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor border = base == 3 ? (carriesText ? sunken : fill)
        : f.border.isValid()        ? f.border
                                    : Mix(fill, Qt::white, 0.3);
    // The outline of a chosen face, light on the accent.
    const QColor checkedOutline = Mix(f.accent, Qt::white, 0.45);
    // A checked raised or round face (a toggle that is on) is outlined twice
    // as wide in the light outline: the accent fill alone is close to the face.
    const bool outlined = checked && base != 3;
    const QRectF inner = box.adjusted(0.5, 0.5, -0.5, -0.5);
    if (f.look == QLatin1String("round")) {
        p.setPen(outlined ? QPen(checkedOutline, 2) : QPen(border, 1));
        p.setBrush(fill);
        p.drawEllipse(outlined ? inner : box);
    } else if (f.look == QLatin1String("bar")) {
        p.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), fill);
        p.fillRect(QRectF(0, size.height() - 1, size.width(), 1), border);
        if (checked)
            p.fillRect(QRectF(0, 0, 4, size.height()), Mix(f.accent, Qt::white, 0.4));
    } else if (f.look == QLatin1String("flat")) {
        // The tint alone hardly shows on the dark surfaces: a checked flat
        // button (a chosen layout, a pressed toggle) is outlined too.
        p.setPen(outlined ? QPen(checkedOutline, 1) : QPen(Qt::NoPen));
        p.setBrush(fill);
        p.drawRoundedRect(box, 3, 3);
    } else {
        const bool wide = outlined || (checked && base == 3 && carriesText);
        p.setPen(QPen(outlined ? checkedOutline : border, wide ? 2 : 1));
        p.setBrush(fill);
        p.drawRoundedRect(wide ? inner : box, 3, 3);
    }
    const double side = std::min(size.width(), size.height()) * f.glyphScale;
    QRectF glyphBox(0, 0, side, side);
    glyphBox.moveCenter(QRectF(QPointF(0, 0), QSizeF(size)).center());
    if (base == 2)
        glyphBox.translate(1, 1);
    DrawGlyph(p, f.glyph, glyphBox, glyph);
    p.end();
    return image;
}

QImage DrawIcon(const IconEntry &icon)
{
    QImage image(icon.size, icon.size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF glyphBox(0, 0, icon.size, icon.size);
    if (icon.tile.isValid()) {
        // A tile carries the glyph over light and dark faces alike.
        p.setPen(Qt::NoPen);
        p.setBrush(icon.tile);
        p.drawRoundedRect(glyphBox, icon.size / 6.0, icon.size / 6.0);
        const double inset = icon.size * 0.15;
        glyphBox.adjust(inset, inset, -inset, -inset);
    }
    const double shrink = glyphBox.width() * (1.0 - icon.glyphScale) / 2;
    glyphBox.adjust(shrink, shrink, -shrink, -shrink);
    DrawGlyph(p, icon.glyph, glyphBox, icon.color);
    if (icon.badge.isValid()) {
        const double d = icon.size * 0.38;
        p.setPen(QPen(QColor(20, 20, 20), std::max(1.0, icon.size / 16.0)));
        p.setBrush(icon.badge);
        p.drawEllipse(QRectF(icon.size - d - 0.5, icon.size - d - 0.5, d, d));
    }
    p.end();
    return image;
}

bool SavePng(const QImage &image, const QString &path, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        *error = path + QStringLiteral(": cannot be written");
        return false;
    }
    return true;
}

// Writes the keys of one conf file as QSettings will read them (values that
// hold ',' or ';' quoted), through a new file renamed over the old one.
bool WriteConf(const QString &path, const std::map<QString, QString> &keys, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString fresh = path + QStringLiteral(".new");
    QFile::remove(fresh);
    {
        QSettings settings(fresh, QSettings::IniFormat);
        for (const auto &entry : keys)
            settings.setValue(entry.first, entry.second);
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            *error = path + QStringLiteral(": cannot be written");
            return false;
        }
    }
    // Every value must come back as the same text.
    const QSettings check(fresh, QSettings::IniFormat);
    for (const auto &entry : keys) {
        const QVariant value = check.value(entry.first);
        if (value.typeId() != QMetaType::QString || value.toString() != entry.second) {
            *error = path + QStringLiteral(": ") + entry.first + QStringLiteral(" does not read back whole");
            return false;
        }
    }
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) != 0) {
        *error = path + QStringLiteral(": cannot be replaced");
        return false;
    }
    return true;
}

bool WriteText(const QString &path, const QString &text, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        *error = path + QStringLiteral(": cannot be written");
        return false;
    }
    return true;
}

int Fail(const QString &error)
{
    std::fprintf(stderr, "skinkit: %s\n", qPrintable(error));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() < 3 || args.first() != QLatin1String("--out"))
        return Fail(QStringLiteral("usage: skinkit --out <Resources folder> <description.json>..."));
    const QDir out(args.at(1));
    args = args.mid(2);
    args.sort();

    SkinDescription skin;
    QString error;
    if (!skin.Load(args, &error))
        return Fail(error);

    for (const ButtonEntry &b : skin.buttons) {
        const Face face{b.look,   b.glyph,       b.glyphScale,    b.face,
                        b.accent, b.glyph_color, b.checked_glyph, b.border};
        const QString dir = QFileInfo(out.filePath(b.file)).absolutePath();
        std::vector<QImage> states;
        for (int i = 0; i < 8; ++i) {
            states.push_back(DrawFace(face, b.size, i));
            for (int j = 0; j < i; ++j)
                if (states[static_cast<size_t>(j)] == states.back())
                    return Fail(
                        QStringLiteral("button %1: states %2 and %3 look the same")
                            .arg(b.group, QLatin1String(kButtonStates[j]), QLatin1String(kButtonStates[i])));
            if (!SavePng(states.back(),
                         dir + QLatin1Char('/') + b.group + QLatin1Char('_') +
                             QLatin1String(kButtonStates[i]) + QStringLiteral(".png"),
                         &error))
                return Fail(error);
        }
    }
    for (const IconEntry &icon : skin.icons)
        if (!SavePng(DrawIcon(icon), out.filePath(QStringLiteral("icons/") + icon.fileName), &error))
            return Fail(error);
    for (const PictureEntry &pic : skin.pictures) {
        int state = 0;
        while (pic.state != QLatin1String(kButtonStates[state]))
            ++state;
        const Face face{pic.look,   pic.glyph,       pic.glyphScale,    pic.face,
                        pic.accent, pic.glyph_color, pic.checked_glyph, pic.border};
        if (!SavePng(DrawFace(face, pic.size, state), out.filePath(pic.path), &error))
            return Fail(error);
    }
    for (const auto &file : skin.conf)
        if (!WriteConf(out.filePath(file.first), file.second, &error))
            return Fail(error);
    for (const auto &sheet : skin.sheets)
        if (!WriteText(out.filePath(sheet.first), sheet.second, &error))
            return Fail(error);
    return 0;
}
