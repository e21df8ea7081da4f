#pragma once

#include <QWidget>

#include <array>

class QToolButton;

namespace wdconf {

// Rows of numbered, checkable channel buttons (up to 32, 16 a row).
class CButtonArrange : public QWidget {
    Q_OBJECT
public:
    explicit CButtonArrange(QWidget *parent = nullptr);

    // Builds buttons 1 to n once; a negative n or one above 32 builds none.
    void SetButtonNumbers(int n);
    // Button number index+1, or null.
    QToolButton *Button(int index) const;

private:
    std::array<QToolButton *, 32> m_buttons = {};
};

} // namespace wdconf
