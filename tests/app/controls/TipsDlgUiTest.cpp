// The message box as the program shows it, styled by the skin: the box grows
// with its text.

#include "MessageBoxFit.h"
#include "Seams.h"
#include "controls/TipsDlg.h"
#include "UiHarness.h"

#include <gtest/gtest.h>

// Wider for long lines, taller for many, the text scrolled only when the
// screen cannot hold it; every line whole and clear of the buttons, and the
// buttons on the screen.
TEST(TipsDlgShown, TheBoxGrowsWithItsText)
{
    ui::ShownBoxes boxes;
    CSeams::SetMessageBox(&boxes);
    for (const msgbox::FitCase &c : msgbox::FitCases()) {
        SCOPED_TRACE(c.what);
        boxes.faults.clear();
        bool looked = false;
        boxes.look = [&](QDialog &box) {
            looked = true;
            msgbox::ExpectFits(box, c);
        };
        TipsDlg box;
        EXPECT_EQ(box.ExecWithStyle(c.message, QStringLiteral("Prompt"), false, wdkit::TIPS_WARNING),
                  QDialog::Accepted);
        EXPECT_TRUE(looked);
        EXPECT_TRUE(boxes.faults.isEmpty()) << boxes.faults.join(QLatin1Char('\n')).toStdString();
    }
    CSeams::SetMessageBox(&ui::Seams());
}
