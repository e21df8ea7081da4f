// Writes the seeds of the JPEG decoder's fuzz target into the folder given:
// a photograph's scene, 52 x 36 (the blocks of the right and bottom edges
// cut), as other programs write JPEGs: baseline, progressive, grey, CMYK and
// YCCK of inverted inks with Adobe's marker, a scan for each component, and
// one with restart markers, a density, comments and a colour profile; each
// whole and cut at its middle, behind the choices of its read
// (JpegFuzzInput.h).
#include "JpegFile.h"
#include "JpegFuzzInput.h"
#include "PictureContent.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdio>
#include <functional>

namespace {

struct Seed
{
    const char *name;
    std::function<void(wdtest::JpegPlan &)> plan;
    JpegFuzzChoices whole;
    JpegFuzzChoices cut;
};

bool Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()
        && file.flush();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QDir dir(QFile::decodeName(argv[1]));
    if (!dir.mkpath(QStringLiteral(".")))
        return 1;
    const QImage scene = wdtest::ContentPicture(wdtest::Content::Photo, false)
                             .scaled(52, 36, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGBA64);
    QByteArray profile("ICC_PROFILE\0\x01\x01", 14);
    profile += QColorSpace(QColorSpace::SRgb).iccProfile();

    // Choices: the size asked (eighths of width and height), the most bytes
    // a read gives, the read given up during.
    const Seed seeds[] = {
        {"baseline", [](wdtest::JpegPlan &) {}, {0, 0, 0}, {3 << 3 | 3, 0, 0}},
        {"progressive", [](wdtest::JpegPlan &p) { p.scans = wdtest::JpegScans::Progressive; },
         {1 << 3 | 1, 64, 6}, {0, 97, 0}},
        {"grey",
         [](wdtest::JpegPlan &p) {
             p.grey = true;
             p.densityUnit = 2;
             p.xDensity = p.yDensity = 40;
         },
         {0, 0, 1}, {0x40 | 6 << 3 | 4, 0, 0}},
        {"cmyk", [](wdtest::JpegPlan &p) { p.stored = JCS_CMYK; }, {0, 0, 0}, {1 << 3 | 1, 0, 0}},
        {"ycck", [](wdtest::JpegPlan &p) { p.stored = JCS_YCCK; }, {7 << 3 | 2, 16, 0}, {0, 0, 0}},
        {"scan-per-component", [](wdtest::JpegPlan &p) { p.scans = wdtest::JpegScans::OnePerComponent; },
         {0, 0, 0}, {3 << 3 | 3, 0, 2}},
        {"markers",
         [&profile](wdtest::JpegPlan &p) {
             p.subsampled = false;
             p.restartRows = 1;
             p.densityUnit = 1;
             p.xDensity = p.yDensity = 96;
             p.segments = {{JPEG_COM, "Title: A yard at dusk"},
                           {JPEG_COM, "taken from the gate"},
                           {JPEG_APP0 + 2, profile}};
         },
         {0, 0, 0}, {5 << 3 | 5, 200, 0}},
    };
    const QString made = dir.filePath(QStringLiteral("made.jpg"));
    for (const Seed &seed : seeds) {
        wdtest::JpegPlan plan;
        plan.width = scene.width();
        plan.height = scene.height();
        plan.pixels = &scene;
        seed.plan(plan);
        QFile file(made);
        if (!wdtest::WriteJpeg(made, plan) || !file.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray jpeg = file.readAll();
        file.remove();
        const QString name = QString::fromLatin1(seed.name);
        if (!Write(dir.filePath(name), JpegFuzzInput(seed.whole, jpeg))
            || !Write(dir.filePath(name + QStringLiteral("-cut")), JpegFuzzInput(seed.cut, jpeg.left(jpeg.size() / 2))))
            return 1;
    }
    return 0;
}
