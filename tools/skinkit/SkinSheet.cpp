// skinsheet: draws every picture of a generated skin on one sheet for review:
// a row of eight state pictures per button group, then the icons.
//
//   skinsheet <Resources folder> <sheet.png>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <cstdio>

// Reads both conf files through QSettings and paints onto one image, whose size is worked out
// beforehand from the number of groups and icon keys. The running y carries over from the button
// rows to the icon grid, so the icons must be drawn second. A picture that does not load leaves
// its cell blank without changing the exit code.
int main(int argc, char **argv)
{
    // Has to be set before the application object exists, since Qt picks its platform plug-in
    // there; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: skinsheet <Resources folder> <sheet.png>\n");
        return 1;
    }
    const QDir resources(QString::fromLocal8Bit(argv[1]));
    const QSettings pictures(resources.filePath(QStringLiteral("buttons/PicSetting.Conf")),
                             QSettings::IniFormat);
    const QSettings icons(resources.filePath(QStringLiteral("icons/IconSetting.Conf")), QSettings::IniFormat);
    const char *states[] = {"Normal",      "Hover",      "Click",      "Disable",
                            "CheckNormal", "CheckHover", "CheckClick", "CheckDisable"};

    const int label = 190;
    const int cell = 140;
    const int rowHeight = 136;
    const QStringList groups = pictures.childGroups();
    QStringList iconKeys = icons.allKeys();
    const int iconColumns = 8;
    // Rounds up: 9 icons give (9 + 7) / 8 = 2 rows.
    const int iconRows = (static_cast<int>(iconKeys.size()) + iconColumns - 1) / iconColumns;
    QImage sheet(label + 8 * cell, 30 + static_cast<int>(groups.size()) * rowHeight + iconRows * 70 + 20,
                 QImage::Format_RGB32);
    sheet.fill(QColor(90, 90, 90));
    QPainter p(&sheet);
    p.setPen(Qt::white);
    for (int i = 0; i < 8; ++i)
        p.drawText(label + i * cell, 18, QLatin1String(states[i]));
    int y = 30;
    for (const QString &group : groups) {
        p.drawText(4, y + 16, group);
        for (int i = 0; i < 8; ++i) {
            const QString file =
                pictures.value(group + QLatin1Char('/') + QLatin1String(states[i])).toString();
            const QImage image(resources.filePath(QStringLiteral("buttons/") + file));
            if (!image.isNull())
                p.drawImage(QPoint(label + i * cell, y),
                            image.height() > rowHeight - 8 ? image.scaledToHeight(rowHeight - 8)
                                : image.width() > cell - 8 ? image.scaledToWidth(cell - 8)
                                                           : image);
        }
        y += rowHeight;
    }
    int index = 0;
    for (const QString &key : iconKeys) {
        // The sheet is 1310 wide, so a column takes 163: icon 9 lands at x 167 in the second row.
        const int x = 4 + (index % iconColumns) * (sheet.width() / iconColumns);
        const int iy = y + (index / iconColumns) * 70;
        const QImage image(resources.filePath(QStringLiteral("icons/") + icons.value(key).toString()));
        if (!image.isNull())
            p.drawImage(QPoint(x, iy), image.scaled(48, 48, Qt::KeepAspectRatio));
        // Drops the group from "Group/key"; a key without a slash gets an empty label.
        p.drawText(x, iy + 62, key.section(QLatin1Char('/'), 1));
        ++index;
    }
    p.end();
    return sheet.save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
