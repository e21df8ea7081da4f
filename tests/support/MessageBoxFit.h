#pragma once

// What an operator must see of a message box whose form grows with its text
// (libs/widgets/MessageBoxForm.h), the program's box and libConfigure's alike.

#include <QDialog>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QString>
#include <QToolButton>
#include <gtest/gtest.h>

#include <vector>

namespace msgbox {

// A message from one line to more lines than the screen holds, and whether
// the box must scroll it.
struct FitCase {
    const char *what;
    QString message;
    bool scrolls;
};

// A path of 300 characters whose file name has no point a line may break at
// (letters, digits, '_' and '.' only), as a recording's name runs.
inline QString LongPath()
{
    QString name;
    for (int i = 0; name.size() < 300; ++i)
        name += QStringLiteral("dvr1_ch%1_20261215_0945%2.").arg(i % 10).arg(i % 60, 2, 10, QLatin1Char('0'));
    return (QStringLiteral("/rec/") + name).left(296) + QStringLiteral(".avi");
}

inline std::vector<FitCase> FitCases()
{
    const auto namedFiles = [](int count) {
        QString text = QStringLiteral("Some files could not be read and were left out of this session:");
        for (int i = 0; i < count; ++i)
            text += QStringLiteral(
                        "\n/home/operator/watchdesk/User/admin/alarmlink%1.xml: not well-formed (line 1), "
                        "kept as /home/operator/watchdesk/User/admin/alarmlink%1.xml.broken-20261215-094512")
                        .arg(i);
        return text;
    };
    return {
        {"one line", QStringLiteral("The password error!"), false},
        {"a wrapped sentence",
         QStringLiteral(
             "The alarm linkage recording settings have changed. Restart the backup program to use them? ")
             .repeated(2),
         false},
        {"six named files", namedFiles(6), false},
        {"a word wider than the box", QStringLiteral("Cannot write ") + QString(90, QLatin1Char('x')), false},
        {"a path wider than the screen", QStringLiteral("Cannot write ") + LongPath(), false},
        {"a Chinese run wider than the screen", QString(300, QChar(0x5F55)), false},
        {"every damage report kept", namedFiles(64), true},
    };
}

// The shown box: wider for long lines, taller for many, the text scrolled
// only when the screen cannot hold it; the whole message shown, no line
// wider than the box (a run without a break point wraps anywhere), every
// line clear of the buttons, the buttons inside the box and the box on the
// screen.
inline void ExpectFits(QDialog &box, const FitCase &c)
{
    const bool scrolls = c.scrolls;
    const auto *tips = box.findChild<QLabel *>(QStringLiteral("m_Tips"));
    const auto *area = box.findChild<QScrollArea *>(QStringLiteral("m_tipsArea"));
    ASSERT_TRUE(tips && area);
    EXPECT_EQ(area->verticalScrollBar()->isVisible(), scrolls);
    // Break points the box adds draw nothing.
    EXPECT_EQ(QString(tips->text()).remove(QChar(0x200B)), c.message);
    EXPECT_LE(tips->width(), area->viewport()->width()) << "a line reaches past the box";
    EXPECT_TRUE(box.screen()->availableGeometry().contains(box.frameGeometry()));
    const QRect text(tips->mapTo(&box, QPoint(0, 0)), tips->size());
    const QRect shown(area->mapTo(&box, QPoint(0, 0)), area->size());
    for (const char *name : {"m_OKBtn", "m_CancelBtn"}) {
        const auto *button = box.findChild<QToolButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr);
        const QRect at(button->mapTo(&box, QPoint(0, 0)), button->size());
        EXPECT_TRUE(box.rect().contains(at)) << name;
        EXPECT_FALSE(at.intersects(shown)) << name;
        if (!scrolls) {
            EXPECT_FALSE(at.intersects(text)) << name;
        }
    }
    EXPECT_GE(box.width(), 425);
    EXPECT_GE(box.height(), 180);
}

} // namespace msgbox
