#pragma once

// The configuration window in a test: the library's window on a parent of
// the test's, its pages opened as the operator opens them, and its modal
// dialogs run without a person. For programs that reach the library's
// hidden classes (configure_internal).
#include "ConfElasticWnd.h"
#include "ConfigureWidget.h"
#include "LeftCenterBase.h"
#include "ModalSeam.h"
#include "QonToolButton.h"
// The program has a message box of the same header name.
#include "../../libs/configure/frame/TipsDlg.h"

#include <Configure.h>

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QTest>

#include <functional>
#include <vector>

// The message of a save refused because its entry was not read, as a test
// without a language file shows it.
inline QString ConfNotReadText(const QString &entry)
{
    return QStringLiteral("Config.tip.%1 was not read, nothing was sent").arg(entry);
}

// Runs the library's modal dialogs while it lives. A message box: its text
// is kept in messages; one with OK only ends with OK, a question with the
// next of answers, then with questionAnswer. Any other dialog: answered by
// answer when set (not shown); else shown, given script, and ending as the
// script left it (still open: -1); the texts it showed are kept.
struct ConfModalScript : wdconf::IConfModalRunner {
    QStringList messages;
    std::vector<int> answers;
    int questionAnswer = 1;
    std::function<int(QDialog &)> answer;
    std::function<void(QDialog &)> script;
    int dialogs = 0;
    QStringList shownTexts; // every label, edit and list item of the dialogs shown

    ConfModalScript() { wdconf::SetConfModalRunner(this); }
    ~ConfModalScript() override { wdconf::SetConfModalRunner(nullptr); }
    int Exec(QDialog &dialog) override
    {
        if (auto *box = qobject_cast<wdconf::TipsDlg *>(&dialog)) {
            messages << box->TextLabel()->text();
            if (box->CancelButton()->isHidden())
                return 1;
            if (answers.empty())
                return questionAnswer;
            const int next = answers.front();
            answers.erase(answers.begin());
            return next;
        }
        ++dialogs;
        if (answer)
            return answer(dialog);
        dialog.setResult(-1);
        dialog.show();
        if (script)
            script(dialog);
        for (auto *label : dialog.findChildren<QLabel *>())
            shownTexts << label->text();
        for (auto *edit : dialog.findChildren<QLineEdit *>())
            shownTexts << edit->displayText();
        for (auto *combo : dialog.findChildren<QComboBox *>())
            for (int i = 0; i < combo->count(); ++i)
                shownTexts << combo->itemText(i);
        return dialog.isVisible() ? -1 : dialog.result();
    }
};

// The library's one window, built on a parent of its own and ended with it.
class ConfTestWindow {
public:
    ConfTestWindow() { Configure_Init(&parent); }
    explicit ConfTestWindow(QSize size) : ConfTestWindow() { parent.resize(size); }
    ~ConfTestWindow() { Configure_UnInit(); }
    ConfTestWindow(const ConfTestWindow &) = delete;
    ConfTestWindow &operator=(const ConfTestWindow &) = delete;

    // Reads the device anew (Configure_Refresh) and shows the window filling
    // the parent; true once the parent is on screen.
    bool Show()
    {
        Configure_Refresh();
        if (!wdconf::g_configWidget)
            return false;
        QRect where(QPoint(0, 0), parent.size());
        Configure_MoveWindow(&where, true);
        parent.show();
        return QTest::qWaitForWindowExposed(&parent);
    }

    QWidget parent;
};

// The page of a navigation code, opened as the operator opens it: the title
// of its group pressed, then its button; null when the group offers none.
template <typename Page>
Page *ConfOpenPage(int group, int code)
{
    QTest::mousePress(wdconf::g_configWidget->Group(group)->titleWidget(), Qt::LeftButton);
    wdconf::CQonToolButton *button = wdconf::CLeftCenterBase::RegisteredButton(code);
    if (!button)
        return nullptr;
    button->click();
    return dynamic_cast<Page *>(wdconf::g_configWidget->Page(code));
}
