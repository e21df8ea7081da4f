// Qt's own texts (its file dialogs, which the program opens through the file
// picker seam) in the interface language, and switched with it.

#include "LanguageManage.h"
#include "Seams.h"
#include "UiHarness.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

QStringList g_logged;

void KeepLine(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_logged << text;
}

// The texts of the file dialog the picker opens for kind ("open", "save",
// "directory"): its look-in, file name and file type labels, then its buttons.
QStringList FileDialogTexts(const QString &kind)
{
    QStringList texts;
    bool ran = false;
    ui::OnNextModal<QFileDialog>(ran, [&texts](QFileDialog *dialog) {
        for (const char *name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
            if (auto *label = ui::Find<QLabel>(dialog, QString::fromLatin1(name)))
                texts << label->text();
        if (auto *box = ui::Find<QDialogButtonBox>(dialog, QStringLiteral("buttonBox")))
            for (QAbstractButton *button : box->buttons())
                texts << button->text();
    });
    IFilePicker &picker = CSeams::Files();
    const QString dir = ui::TreePath();
    if (kind == QLatin1String("open"))
        picker.OpenFileName(nullptr, QStringLiteral("open"), dir, QStringLiteral("Pictures (*.png)"));
    else if (kind == QLatin1String("save"))
        picker.SaveFileName(nullptr, QStringLiteral("save"), dir, QStringLiteral("Pictures (*.png)"));
    else
        picker.ExistingDirectory(nullptr, QStringLiteral("directory"), dir, QFileDialog::ShowDirsOnly);
    EXPECT_TRUE(ran) << "no file dialog came for " << kind.toStdString();
    return texts;
}

// A text in Chinese: Chinese characters, and no Latin letter but a
// mnemonic's ("打开(&O)").
bool IsChinese(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    bool han = false;
    for (const QChar c : text) {
        if (c.script() == QChar::Script_Latin)
            return false;
        han = han || c.script() == QChar::Script_Han;
    }
    return han;
}

} // namespace

TEST(QtTranslations, QtsFileDialogsSpeakTheInterfaceLanguageAndFollowItsSwitch)
{
    const QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const QMap<QString, QStringList> english{
        {QStringLiteral("open"), {"Look in:", "File &name:", "Files of type:", "&Open", "Cancel"}},
        {QStringLiteral("save"), {"Look in:", "File &name:", "Files of type:", "&Save", "Cancel"}},
        {QStringLiteral("directory"), {"Look in:", "Directory:", "Files of type:", "&Choose", "Cancel"}},
    };
    struct Step {
        const char *language;
        bool emptyFolder; // the translations looked up in an empty folder
        bool chinese;     // Qt's texts in Chinese afterwards
        bool loaded;      // what the load answers
        int lines;        // lines it writes to the diagnostic log
    };
    const Step steps[] = {
        {"Chinese", false, true, true, 0},
        {"English", false, false, true, 0},
        {"Chinese", false, true, true, 0},
        // Missing: English texts, in place of the Chinese ones loaded before.
        {"Chinese", true, false, false, 1},
        {"English", true, false, true, 0},
        {"Chinese", false, true, true, 0},
    };
    CSeams::SetFiles(nullptr);
    CLanguageManage manager;
    for (const Step &step : steps) {
        SCOPED_TRACE(std::string(step.language) + (step.emptyFolder ? ", no translations" : ""));
        ui::UseLanguage(QString::fromLatin1(step.language));
        manager.SetQtTranslationsDir(step.emptyFolder ? empty.path() : QString());
        g_logged.clear();
        const QtMessageHandler previous = qInstallMessageHandler(&KeepLine);
        const bool loaded = manager.LoadQtTranslations();
        qInstallMessageHandler(previous);
        EXPECT_EQ(loaded, step.loaded);
        ASSERT_EQ(g_logged.size(), step.lines) << g_logged.join(QLatin1Char('\n')).toStdString();
        if (step.lines > 0) {
            EXPECT_TRUE(g_logged[0].contains(empty.path())) << g_logged[0].toStdString();
            EXPECT_TRUE(g_logged[0].contains(QLatin1String("qtbase_zh_CN"))) << g_logged[0].toStdString();
        }
        for (auto kind = english.begin(); kind != english.end(); ++kind) {
            SCOPED_TRACE(kind.key().toStdString());
            const QStringList texts = FileDialogTexts(kind.key());
            if (!step.chinese) {
                EXPECT_EQ(texts, kind.value());
                continue;
            }
            ASSERT_EQ(texts.size(), kind.value().size());
            for (const QString &text : texts)
                EXPECT_TRUE(IsChinese(text)) << text.toStdString();
        }
    }
    CSeams::SetFiles(&ui::Seams());
}
