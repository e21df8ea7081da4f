#pragma once

#include <QColor>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

// The merged content of every description file (README.md has the format).

// A button picture group: eight state pictures and the keys naming them.
struct ButtonEntry {
    QString source; // the description it came from
    QString file;   // conf file, relative to the output folder
    QString group;
    QString look; // raised, flat, round, bar
    QString glyph;
    double glyphScale = 0.6;
    QSize size;
    QColor face, accent, glyph_color, checked_glyph;
    QColor border;               // invalid: drawn from the face
    QMap<QString, QString> keys; // further keys of the group, values resolved
};

// An icon of IconSetting.Conf.
struct IconEntry {
    QString source;
    QString group;
    QString name;
    QString glyph;
    int size = 16;
    double glyphScale = 1.0; // the glyph's share of the icon's side
    QColor color;
    QColor badge;     // invalid: no badge
    QColor tile;      // invalid: the glyph alone, else on a rounded tile of this colour
    QString fileName; // the value written: the picture's file name
};

// A single face picture with a fixed path.
struct PictureEntry {
    QString source;
    QString path; // relative to the output folder
    QString look;
    QString state; // Normal, Hover, Click, Disable, Check...
    QString glyph;
    double glyphScale = 0.6;
    QSize size;
    QColor face, accent, glyph_color, checked_glyph;
    QColor border; // invalid: drawn from the face
};

struct SkinDescription {
    std::map<QString, QColor> palette;
    // conf file -> "Group/key" -> value
    std::map<QString, std::map<QString, QString>> conf;
    std::map<QString, QString> confSource; // "file|Group/key" -> description
    std::vector<ButtonEntry> buttons;
    std::vector<IconEntry> icons;
    std::vector<PictureEntry> pictures;
    // style sheet file (relative to the output folder) -> text, and the
    // description that defines it
    std::map<QString, QString> sheets;
    std::map<QString, QString> sheetSource;

    // Reads every description into this one. False with error set on a
    // malformed file, an unknown colour or glyph, or an entry that another
    // description already defines.
    bool Load(const QStringList &files, QString *error);
};

// The eight button states in picture-list order.
extern const char *const kButtonStates[8];
