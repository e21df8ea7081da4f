#pragma once

// The network services tests' modal runner: message boxes are recorded and
// answered, a service dialog gets the test's script and ends as the script
// left it (still open counts as neither result).
#include "ModalSeam.h"
#include "TipsDlg.h"

#include <QDialog>
#include <QLabel>
#include <QStringList>

#include <functional>

namespace wdconf {

struct NsScriptModal : IConfModalRunner {
    QStringList messages;
    std::function<void(QDialog &)> script;
    int dialogs = 0;
    NsScriptModal() { SetConfModalRunner(this); }
    ~NsScriptModal() override { SetConfModalRunner(nullptr); }
    int Exec(QDialog &dialog) override
    {
        if (auto *box = qobject_cast<TipsDlg *>(&dialog)) {
            messages << box->TextLabel()->text();
            return 1;
        }
        ++dialogs;
        dialog.setResult(-1);
        dialog.show();
        if (script)
            script(dialog);
        return dialog.isVisible() ? -1 : dialog.result();
    }
};

} // namespace wdconf
