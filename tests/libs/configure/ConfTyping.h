#pragma once

// Text typed into an edit as the operator types it, and texts of an exact
// length in bytes, for the tests of record text fields.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>
#include <QTest>

// Clears the edit and types text a character at a time, as a keyboard or an
// input method does.
inline void ConfTypeEach(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

// Exactly `bytes` of UTF-8: no, one or two Latin letters, then Chinese
// characters of three bytes each.
inline QString ConfFullText(int bytes)
{
    return QString(bytes % 3, QLatin1Char('a')) + QString::fromUtf8("\xe7\x95\x8c").repeated(bytes / 3);
}
