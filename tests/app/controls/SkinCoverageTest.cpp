// The generated skin holds every style, icon and picture key that a skin
// lookup in the sources names with literal arguments, and every icon and
// picture it names is a file. Lookups whose key is made at run time are listed
// in tests/app/core/SkinKeysTest.cpp.

#include "AppPaths.h"
#include "GlobalAppData.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <vector>

namespace {

struct Call
{
    QString function;
    QStringList args; // each literal's text, or a null string for an expression
    QStringList raw;  // the arguments as written
    QString where;
};

// The arguments of the call whose "(" is at open, split at top-level commas;
// false when the parentheses do not close.
bool Arguments(const QString &text, qsizetype open, QStringList *args)
{
    int depth = 0;
    bool quoted = false;
    QString current;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            current += c;
            if (c == QLatin1Char('\\') && i + 1 < text.size())
                current += text[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            continue;
        }
        if (c == QLatin1Char('"'))
            quoted = true;
        if (c == QLatin1Char('(') && depth++ == 0)
            continue;
        if (c == QLatin1Char(')') && --depth == 0) {
            *args << current.trimmed();
            return true;
        }
        if (c == QLatin1Char(',') && depth == 1) {
            *args << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    return false;
}

// The text of a literal argument, bare or wrapped; null for anything else.
QString Literal(const QString &arg)
{
    static const QRegularExpression literal(
        QStringLiteral(R"re(^(?:(?:QStringLiteral|QLatin1String|QString)\s*\(\s*)?"([^"\\]*)"\s*\)?$)re"));
    const QRegularExpressionMatch match = literal.match(arg);
    return match.hasMatch() ? match.captured(1) : QString();
}

std::vector<Call> SkinLookups()
{
    static const QRegularExpression name(QStringLiteral(
        R"(\b(GetUIStyleSheet|GetIconPath|GetPicturePath|GetBtnPicStyleSheet|GetItemBtnStyleSheet|GetBtnPicState|SetBtnPicState)\s*\()"));
    std::vector<Call> calls;
    // The program and all our libraries, every subfolder.
    for (const char *folder : {WD_SOURCE_DIR "/app", WD_SOURCE_DIR "/libs"}) {
        QDirIterator it(QString::fromUtf8(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = name.globalMatch(text); m.hasNext();) {
                const QRegularExpressionMatch found = m.next();
                QStringList args;
                if (!Arguments(text, found.capturedEnd() - 1, &args))
                    continue;
                Call call{found.captured(1), {}, args, QString()};
                for (const QString &arg : args)
                    call.args << Literal(arg);
                const int line = int(text.left(found.capturedStart()).count(QLatin1Char('\n'))) + 1;
                call.where = QStringLiteral("%1:%2").arg(QDir(QStringLiteral(WD_SOURCE_DIR)).relativeFilePath(path)).arg(line);
                calls.push_back(call);
            }
        }
    }
    return calls;
}

QStringList g_misses;

} // namespace

TEST(SkinCoverage, EveryLiteralSkinLookupFindsItsKeyAndFiles)
{
    CAppPaths::SetAppDir(QStringLiteral(WD_BIN_DIR));
    CGlobalAppData::UnInstance();
    const CGlobalAppData *skin = CGlobalAppData::Instance();
    ASSERT_FALSE(skin->ResourcesDir().isEmpty()) << "build the wd_skin target";

    g_misses.clear();
    CGlobalAppData::SetSkinMissHook(
        [](const QString &file, const QString &key) { g_misses << QStringLiteral("%1: %2").arg(file, key); });
    int checked = 0;
    QStringList problems;
    for (const Call &call : SkinLookups()) {
        const QStringList &a = call.args;
        // A name and a file (or icon group), the two arguments every lookup
        // reads its key from.
        const QString key = a.value(call.function == QLatin1String("SetBtnPicState") ? 1 : 0);
        const QString file = a.value(call.function == QLatin1String("SetBtnPicState") ? 2 : a.size() - 1);
        if (key.isNull() || file.isNull())
            continue; // made at run time: listed by hand
        ++checked;
        g_misses.clear();
        QStringList files;
        if (call.function == QLatin1String("GetUIStyleSheet")) {
            skin->GetUIStyleSheet(key, file);
        } else if (call.function == QLatin1String("GetIconPath")) {
            files << skin->GetIconPath(key, file);
        } else if (call.function == QLatin1String("GetPicturePath")) {
            QString normal, hover, checkedFace, disable;
            skin->GetPicturePath(key, normal, hover, checkedFace, disable, file);
            files << normal << hover << checkedFace << disable;
        } else if (call.function == QLatin1String("GetBtnPicStyleSheet")) {
            int width = 0;
            int height = 0;
            // The check flag picks the pressed picture: both when it is an
            // expression.
            const QString check = call.raw.value(3);
            const bool literal = check == QLatin1String("true") || check == QLatin1String("false");
            for (const bool flag : {false, true})
                if (!literal || (check == QLatin1String("true")) == flag)
                    skin->GetBtnPicStyleSheet(key, width, height, flag, false, file);
        } else if (call.function == QLatin1String("GetItemBtnStyleSheet")) {
            int start = 0;
            QRgb normal = 0;
            QRgb checkedColour = 0;
            skin->GetItemBtnStyleSheet(key, start, normal, checkedColour, file);
        } else {
            files << skin->GetBtnPicState(key, file, false).pictures;
        }
        for (const QString &miss : g_misses)
            problems << QStringLiteral("%1 (%2)").arg(miss, call.where);
        for (const QString &path : files)
            if (!QFileInfo(path).isFile())
                problems << QStringLiteral("no file %1 (%2)").arg(path, call.where);
    }
    CGlobalAppData::SetSkinMissHook(nullptr);
    CGlobalAppData::UnInstance();
    CAppPaths::SetAppDir(QString());

    EXPECT_GT(checked, 10) << "the sources were not scanned";
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}
