/*
 * Reads the JSON descriptions of a skin and merges them into one SkinDescription holding palette,
 * conf values, buttons, icons, pictures and style sheets. Load goes over the files twice: first it
 * parses each one and collects its palette, then a Reader for each file resolves the other
 * sections against the complete palette. Every conf key, sheet and picture path may be defined
 * only once across all files, and the skin remembers which file did so, to name it in the message
 * about a second definition. The first problem ends the work and is left in the caller's error
 * text.
 */
#include "SkinDescription.h"

#include "Glyphs.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <set>

// These names are used as text: ReadButtons builds conf keys and picture names from them, and
// ReadPictures accepts only them as a state. The loop in ReadButtons also relies on there being 8.
const char *const kButtonStates[8] = {"Normal",      "Hover",      "Click",      "Disable",
                                      "CheckNormal", "CheckHover", "CheckClick", "CheckDisable"};

namespace {

// The conf file for a button that names no "file" of its own. Icons have no such choice and go
// into kIconSetting.
const QString kPicSetting = QStringLiteral("buttons/PicSetting.Conf");
const QString kIconSetting = QStringLiteral("icons/IconSetting.Conf");
const QStringList kLooks = {"raised", "flat", "round", "bar"};

// What the loader of one description reports into.
struct Reader {
    QString source;
    SkinDescription &skin;
    QString *error;
    bool ok = true;

    // Keeps only the first message, since later failures may just follow from it. It always
    // returns false, so that checks can end with "return Fail(...)".
    bool Fail(const QString &what)
    {
        if (ok)
            *error = source + QStringLiteral(": ") + what;
        ok = false;
        return false;
    }

    // "r:g:b" or "@name" of the palette.
    bool Color(const QJsonValue &value, QColor *out, const QString &where)
    {
        // A value that is not a text becomes an empty one here, which then fails below as not
        // being r:g:b.
        const QString text = value.toString();
        if (text.startsWith(QLatin1Char('@'))) {
            const auto found = skin.palette.find(text.mid(1));
            if (found == skin.palette.end())
                return Fail(where + QStringLiteral(": unknown palette colour ") + text);
            *out = found->second;
            return true;
        }
        const QStringList parts = text.split(QLatin1Char(':'));
        bool good = parts.size() == 3;
        int rgb[3] = {};
        for (int i = 0; good && i < 3; ++i) {
            // toInt sets good for each part, and the loop stops at the first bad one. "255:128:0"
            // passes, while "1:2", "256:0:0" and "a:0:0" are refused.
            rgb[i] = parts[i].toInt(&good);
            good = good && rgb[i] >= 0 && rgb[i] <= 255;
        }
        if (!good)
            return Fail(where + QStringLiteral(": colour \"") + text + QStringLiteral("\" is not r:g:b"));
        *out = QColor(rgb[0], rgb[1], rgb[2]);
        return true;
    }

    // A colour field of an entry, falling back to the palette's default name.
    bool EntryColor(const QJsonObject &entry, const char *key, const char *fallback, QColor *out,
                    const QString &where)
    {
        // Only a missing field falls back to the palette, and that palette name must then exist. A
        // field that is present but null is not undefined, so it is an error.
        const QJsonValue value = entry.value(QLatin1String(key));
        return Color(value.isUndefined() ? QJsonValue(QStringLiteral("@") + QLatin1String(fallback)) : value,
                     out, where + QStringLiteral(" ") + QLatin1String(key));
    }

    // A conf value: "@name" becomes "r:g:b", "{name}" inside a text "r,g,b".
    bool Value(const QJsonValue &value, QString *out, const QString &where)
    {
        // Serves conf values, button keys and sheet rules. With a palette colour face of 10:20:30,
        // "@face" gives "10:20:30" and "rgb({face})" gives "rgb(10,20,30)". The number 12 gives
        // "12".
        if (!value.isString() && !value.isDouble())
            return Fail(where + QStringLiteral(": a value is a text or a number"));
        QString text = value.isDouble() ? QString::number(value.toInt()) : value.toString();
        if (text.startsWith(QLatin1Char('@'))) {
            QColor c;
            if (!Color(text, &c, where))
                return false;
            *out = QStringLiteral("%1:%2:%3").arg(c.red()).arg(c.green()).arg(c.blue());
            return true;
        }
        // Only letters, digits and underscores between the braces count as a reference, so the
        // body of a style rule such as "{ color: red; }" is left alone.
        static const QRegularExpression ref(QStringLiteral("\\{([A-Za-z0-9_]+)\\}"));
        QString result;
        qsizetype last = 0;
        for (auto it = ref.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            QColor c;
            if (!Color(QStringLiteral("@") + m.captured(1), &c, where))
                return false;
            // Copies the plain text between the previous reference and this one. last always
            // points behind the last reference handled, and the rest of the text is added after
            // the loop.
            result += text.mid(last, m.capturedStart() - last);
            result += QStringLiteral("%1,%2,%3").arg(c.red()).arg(c.green()).arg(c.blue());
            last = m.capturedEnd();
        }
        *out = result + text.mid(last);
        return true;
    }

    bool Size(const QJsonValue &value, QSize *out, const QString &where)
    {
        // Anything but an array becomes an empty array, and an element that is not a number
        // becomes 0, so both are caught by the same test.
        const QJsonArray a = value.toArray();
        if (a.size() != 2 || a[0].toInt() < 1 || a[1].toInt() < 1 || a[0].toInt() > 1024 ||
            a[1].toInt() > 1024)
            return Fail(where + QStringLiteral(": size is [width, height] of 1 to 1024 pixels"));
        *out = QSize(a[0].toInt(), a[1].toInt());
        return true;
    }

    // A missing glyph means "none", which is a known name. Checking against GlyphNames means that
    // DrawGlyph will recognise every name stored here.
    bool Glyph(const QJsonObject &entry, QString *out, const QString &where)
    {
        *out = entry.value(QStringLiteral("glyph")).toString(QStringLiteral("none"));
        if (!GlyphNames().contains(*out))
            return Fail(where + QStringLiteral(": unknown glyph ") + *out);
        return true;
    }

    bool Look(const QJsonObject &entry, QString *out, const QString &where)
    {
        *out = entry.value(QStringLiteral("look")).toString(QStringLiteral("raised"));
        if (!kLooks.contains(*out))
            return Fail(where + QStringLiteral(": unknown look ") + *out);
        return true;
    }

    // The one way into skin.conf for all sections, which is what makes a clash between, say, a
    // conf section and a button visible. The source is stored along with the value, so the message
    // can name the file that came first.
    bool SetConf(const QString &file, const QString &key, const QString &value, const QString &where)
    {
        const QString id = file + QLatin1Char('|') + key;
        const auto known = skin.confSource.find(id);
        if (known != skin.confSource.end())
            return Fail(where + QStringLiteral(": ") + file + QStringLiteral(" ") + key +
                        QStringLiteral(" is already defined by ") + known->second);
        skin.confSource[id] = source;
        skin.conf[file][key] = value;
        return true;
    }

    // A palette colour may itself be an "@name", but only of a colour stored before it: from an
    // earlier file, or from an earlier key of this one. QJsonObject goes through its keys in
    // sorted order, not in the order they were written.
    void ReadPalette(const QJsonObject &palette)
    {
        for (auto it = palette.begin(); it != palette.end() && ok; ++it) {
            if (skin.palette.count(it.key())) {
                Fail(QStringLiteral("palette colour ") + it.key() + QStringLiteral(" is already defined"));
                return;
            }
            QColor c;
            if (Color(it.value(), &c, QStringLiteral("palette ") + it.key()))
                skin.palette[it.key()] = c;
        }
    }

    void ReadConf(const QJsonObject &conf)
    {
        for (auto file = conf.begin(); file != conf.end() && ok; ++file) {
            const QJsonObject groups = file.value().toObject();
            for (auto group = groups.begin(); group != groups.end() && ok; ++group) {
                const QJsonObject keys = group.value().toObject();
                for (auto key = keys.begin(); key != keys.end() && ok; ++key) {
                    // The section is nested as file, group and key. The last two are joined with a
                    // slash, so group "Main" with key "Width" is stored as "Main/Width".
                    const QString where =
                        file.key() + QLatin1Char(' ') + group.key() + QLatin1Char('/') + key.key();
                    QString value;
                    if (Value(key.value(), &value, where))
                        SetConf(file.key(), group.key() + QLatin1Char('/') + key.key(), value, where);
                }
            }
        }
    }

    bool FaceColors(const QJsonObject &entry, QColor *face, QColor *accent, QColor *glyph,
                    QColor *checkedGlyph, QColor *border, const QString &where)
    {
        // The border has no palette fallback. Without the field, the colour of the caller's entry
        // is left as it was. The chain stops at the first colour that is wrong.
        const QJsonValue outline = entry.value(QStringLiteral("borderColor"));
        return EntryColor(entry, "face", "face", face, where) &&
            EntryColor(entry, "accent", "accent", accent, where) &&
            EntryColor(entry, "glyphColor", "glyph", glyph, where) &&
            EntryColor(entry, "checkedGlyphColor", "glyphChecked", checkedGlyph, where) &&
            (outline.isUndefined() || Color(outline, border, where + QStringLiteral(" borderColor")));
    }

    // Turns each button into an entry for its pictures and into the conf keys by which those
    // pictures are found.
    void ReadButtons(const QJsonObject &buttons)
    {
        for (auto it = buttons.begin(); it != buttons.end() && ok; ++it) {
            const QJsonObject entry = it.value().toObject();
            const QString where = QStringLiteral("button ") + it.key();
            ButtonEntry b;
            b.source = source;
            b.group = it.key();
            b.file = entry.value(QStringLiteral("file")).toString(kPicSetting);
            b.glyphScale = entry.value(QStringLiteral("glyphScale")).toDouble(0.6);
            if (!Look(entry, &b.look, where) || !Glyph(entry, &b.glyph, where) ||
                !Size(entry.value(QStringLiteral("size")), &b.size, where) ||
                !FaceColors(entry, &b.face, &b.accent, &b.glyph_color, &b.checked_glyph, &b.border, where))
                return;
            const QString prefix = b.group + QLatin1Char('/');
            // A button "Play" gets "Play/Normal" with the value "Play_Normal.png", "Play/Hover"
            // with "Play_Hover.png", and so on.
            for (int i = 0; i < 8; ++i)
                SetConf(b.file, prefix + QLatin1String(kButtonStates[i]),
                        b.group + QLatin1Char('_') + QLatin1String(kButtonStates[i]) + QStringLiteral(".png"),
                        where);
            // The checked face serves the lookups that name it "Check" and "Checked".
            const QString checked = b.group + QStringLiteral("_CheckNormal.png");
            SetConf(b.file, prefix + QStringLiteral("Check"), checked, where);
            SetConf(b.file, prefix + QStringLiteral("Checked"), checked, where);
            // Further conf keys of the button. They go through SetConf as well, so they cannot
            // replace a state name or "Check" and "Checked" set above.
            const QJsonObject keys = entry.value(QStringLiteral("keys")).toObject();
            for (auto key = keys.begin(); key != keys.end() && ok; ++key) {
                QString value;
                if (Value(key.value(), &value, where + QLatin1Char(' ') + key.key()))
                    SetConf(b.file, prefix + key.key(), value, where);
            }
            skin.buttons.push_back(b);
        }
    }

    // An icon is one picture, without the states of a button. Its size is a single number, 16 if
    // not given.
    void ReadIcons(const QJsonObject &groups)
    {
        for (auto group = groups.begin(); group != groups.end() && ok; ++group) {
            const QJsonObject icons = group.value().toObject();
            for (auto it = icons.begin(); it != icons.end() && ok; ++it) {
                const QJsonObject entry = it.value().toObject();
                const QString where = QStringLiteral("icon ") + group.key() + QLatin1Char('/') + it.key();
                IconEntry icon;
                icon.source = source;
                icon.group = group.key();
                icon.name = it.key();
                icon.size = entry.value(QStringLiteral("size")).toInt(16);
                icon.glyphScale = entry.value(QStringLiteral("glyphScale")).toDouble(1.0);
                // Group and name are joined with an underscore, so icon "Add" of group "Tools"
                // becomes "Tools_Add.png", stored under the key "Tools/Add".
                icon.fileName = group.key() + QLatin1Char('_') + it.key() + QStringLiteral(".png");
                if (icon.size < 4 || icon.size > 256) {
                    Fail(where + QStringLiteral(": size is 4 to 256 pixels"));
                    return;
                }
                if (icon.glyphScale <= 0.0 || icon.glyphScale > 1.0) {
                    Fail(where + QStringLiteral(": glyphScale is above 0 and at most 1"));
                    return;
                }
                if (!Glyph(entry, &icon.glyph, where) ||
                    !EntryColor(entry, "color", "icon", &icon.color, where))
                    return;
                // Badge and tile are optional and have no palette fallback. They are read only
                // when the field is there, and otherwise keep the value the entry started with.
                if (entry.contains(QStringLiteral("badge")) &&
                    !Color(entry.value(QStringLiteral("badge")), &icon.badge,
                           where + QStringLiteral(" badge")))
                    return;
                if (entry.contains(QStringLiteral("tile")) &&
                    !Color(entry.value(QStringLiteral("tile")), &icon.tile, where + QStringLiteral(" tile")))
                    return;
                // The icon is added only if its conf key was still free, so the list holds no two
                // icons under the same key.
                if (SetConf(kIconSetting, icon.group + QLatin1Char('/') + icon.name, icon.fileName, where))
                    skin.icons.push_back(icon);
            }
        }
    }

    // A style sheet: its rules one per line, "{name}" colours resolved.
    void ReadSheets(const QJsonObject &sheets)
    {
        for (auto it = sheets.begin(); it != sheets.end() && ok; ++it) {
            const QString where = QStringLiteral("sheet ") + it.key();
            // The key is a path in the output folder. Two dots are refused anywhere in it, which
            // also rules out a plain name such as "a..b".
            if (it.key().contains(QStringLiteral("..")) || it.key().isEmpty()) {
                Fail(where + QStringLiteral(": a path inside the output folder"));
                return;
            }
            const auto known = skin.sheetSource.find(it.key());
            if (known != skin.sheetSource.end()) {
                Fail(where + QStringLiteral(" is already defined by ") + known->second);
                return;
            }
            if (!it.value().isArray()) {
                Fail(where + QStringLiteral(": a sheet is a list of rules"));
                return;
            }
            QString text;
            for (const QJsonValue &rule : it.value().toArray()) {
                QString line;
                // Checked here because Value would also take a number.
                if (!rule.isString()) {
                    Fail(where + QStringLiteral(": a rule is a text"));
                    return;
                }
                // Value reads a text that begins with "@" as one palette name. A style rule
                // therefore cannot start with that sign.
                if (!Value(rule, &line, where))
                    return;
                text += line + QLatin1Char('\n');
            }
            // The sheet is stored only after all its rules have been resolved, so a failed one
            // leaves no partial text behind.
            skin.sheetSource[it.key()] = source;
            skin.sheets[it.key()] = text;
        }
    }

    // Each entry is a single .png at a path of its own, drawn in one button state. Unlike buttons
    // and icons, it gets no conf key.
    void ReadPictures(const QJsonObject &pictures)
    {
        for (auto it = pictures.begin(); it != pictures.end() && ok; ++it) {
            const QJsonObject entry = it.value().toObject();
            const QString where = QStringLiteral("picture ") + it.key();
            PictureEntry pic;
            pic.source = source;
            pic.path = it.key();
            pic.state = entry.value(QStringLiteral("state")).toString(QStringLiteral("Normal"));
            pic.glyphScale = entry.value(QStringLiteral("glyphScale")).toDouble(0.6);
            // Compares the state with the names in kButtonStates, including upper and lower case.
            bool knownState = false;
            for (const char *state : kButtonStates)
                knownState = knownState || pic.state == QLatin1String(state);
            if (!knownState || pic.path.contains(QStringLiteral("..")) ||
                !pic.path.endsWith(QStringLiteral(".png"))) {
                Fail(where + QStringLiteral(": a .png path inside the output folder and a button state"));
                return;
            }
            // Pictures have no source map of their own, so the ones already read are searched for
            // the same path; each carries the file it came from.
            for (const PictureEntry &other : skin.pictures)
                if (other.path == pic.path) {
                    Fail(where + QStringLiteral(" is already defined by ") + other.source);
                    return;
                }
            if (!Look(entry, &pic.look, where) || !Glyph(entry, &pic.glyph, where) ||
                !Size(entry.value(QStringLiteral("size")), &pic.size, where) ||
                !FaceColors(entry, &pic.face, &pic.accent, &pic.glyph_color, &pic.checked_glyph, &pic.border,
                            where))
                return;
            skin.pictures.push_back(pic);
        }
    }
};

} // namespace

// Adds to what the object already holds and does not clear it first. When it returns false,
// whatever was read before the error is still there.
bool SkinDescription::Load(const QStringList &files, QString *error)
{
    // Palettes first, so that any description may use any colour.
    std::vector<QJsonObject> roots;
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = path + QStringLiteral(": cannot be read");
            return false;
        }
        QJsonParseError parseError{};
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
        // Covers both a text that does not parse and a valid document whose top level is not an
        // object.
        if (!doc.isObject()) {
            *error = path + QStringLiteral(": ") + parseError.errorString();
            return false;
        }
        // "area" and "comment" are allowed but not read by Load. An unknown section is an error,
        // so that a misspelt name is reported and not silently skipped.
        static const QStringList known = {"area",    "comment", "palette",  "conf",
                                          "buttons", "icons",   "pictures", "sheets"};
        for (const QString &key : doc.object().keys()) {
            if (!known.contains(key)) {
                *error = path + QStringLiteral(": unknown section ") + key;
                return false;
            }
        }
        // One root is added for each file, in order, or Load returns. The second pass relies on
        // this when it takes roots[i] and files[i] as a pair.
        roots.push_back(doc.object());
        Reader reader{QFileInfo(path).fileName(), *this, error};
        reader.ReadPalette(doc.object().value(QStringLiteral("palette")).toObject());
        if (!reader.ok)
            return false;
    }
    for (size_t i = 0; i < roots.size(); ++i) {
        // A fresh Reader for the same file, so that messages and recorded sources carry its name
        // again.
        Reader reader{QFileInfo(files[static_cast<qsizetype>(i)]).fileName(), *this, error};
        // One test of ok after all five calls is enough, because each Read loop checks ok before
        // every entry and does nothing once an earlier section has failed.
        reader.ReadConf(roots[i].value(QStringLiteral("conf")).toObject());
        reader.ReadButtons(roots[i].value(QStringLiteral("buttons")).toObject());
        reader.ReadIcons(roots[i].value(QStringLiteral("icons")).toObject());
        reader.ReadPictures(roots[i].value(QStringLiteral("pictures")).toObject());
        reader.ReadSheets(roots[i].value(QStringLiteral("sheets")).toObject());
        if (!reader.ok)
            return false;
    }
    return true;
}
