#pragma once

// The program's look (its style sheet and palette from the generated skin)
// over the application for one test: the library's pages and dialogs as the
// program shows them.
#include "../../../app/controls/AppStyle.h"

#include <QApplication>
#include <QPalette>

struct ProgramStyle {
    const QPalette plain = QApplication::palette();
    ProgramStyle() { AppStyle::Apply(*qApp); }
    ~ProgramStyle()
    {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(plain);
    }
    ProgramStyle(const ProgramStyle &) = delete;
    ProgramStyle &operator=(const ProgramStyle &) = delete;
};
