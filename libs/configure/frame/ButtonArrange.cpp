/*
 * Builds a fixed grid of numbered toggle buttons and hands them out by zero-based index.
 * SetButtonNumbers has to run before Button returns anything but null.
 */
#include "ButtonArrange.h"

#include "GlobalConfData.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace wdconf {
namespace {

constexpr int kArrangeRowButtons = 16;

} // namespace

CButtonArrange::CButtonArrange(QWidget *parent) : QWidget(parent) {}

void CButtonArrange::SetButtonNumbers(int n)
{
    // The style is applied on each call, even when the check below stops the build.
    setStyleSheet(CGlobalConfData::Instance()->GetBtnPicStyleSheet(QStringLiteral("Cfg_channel_chk"), true,
                                                                   QStringLiteral("PicSetting.Conf")));
    // An existing layout marks the grid as built. Even n = 0 installs one, so a later call adds
    // nothing.
    if (n < 0 || n > static_cast<int>(m_buttons.size()) || layout())
        return;
    auto *rows = new QVBoxLayout(this);
    const int rowCount = n <= kArrangeRowButtons ? 1 : 2;
    for (int row = 0; row < rowCount; ++row) {
        auto *line = new QHBoxLayout;
        line->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        line->setSpacing(1);
        rows->addLayout(line);
        // With n = 20, the first row ends at min(20, 16) = 16 and the second holds 17 to 20.
        // Number 17 is stored at index 16.
        const int last = std::min(n, (row + 1) * kArrangeRowButtons);
        for (int number = row * kArrangeRowButtons + 1; number <= last; ++number) {
            auto *button = new QToolButton(this);
            button->setText(QString::number(number));
            button->setFixedSize(20, 20);
            button->setCheckable(true);
            line->addWidget(button);
            m_buttons[number - 1] = button;
        }
    }
}

QToolButton *CButtonArrange::Button(int index) const
{
    return index >= 0 && index < static_cast<int>(m_buttons.size()) ? m_buttons[index] : nullptr;
}

} // namespace wdconf
