#pragma once

#include <QWidget>

class QVBoxLayout;

// A collapsible section: a title widget over a centre widget. A left press
// or double click on the title shows or hides the centre widget; the section
// can also be opened from code (setExpanding), fixed open (setFixExpand) or
// kept open. With an elastic title (a CEladticTitle) the title's open state
// follows the section. The section owns both widgets once set. GUI thread.
class CElasticWnd : public QWidget
{
    Q_OBJECT
public:
    explicit CElasticWnd(QWidget *parent = nullptr);
    ~CElasticWnd() override;

    // Replaces (and deletes) the title; elastic: the title is a
    // CEladticTitle whose state follows the section.
    void setTitleWidget(QWidget *title, bool elastic);
    // Replaces (and deletes) the centre widget; its visibility is kept.
    void setCenterWidget(QWidget *center);
    // Opens or closes the section without a signal.
    void setExpanding(bool expand);
    // With true: opens the section for good (clicks change nothing and the
    // title's own presses are disabled); false only clears the flag.
    void setFixExpand(bool fix);
    // False keeps the section open whatever is clicked.
    void setAutoExpand(bool autoExpand);
    void setMargin(int margin);
    void setSpacing(int spacing);
    bool isExpanded() const { return m_bExpanded; }

signals:
    void expanded(QWidget *section);
    // A left press or double click reached the title.
    void sig_activeWidget();

public slots:
    // Shows the centre widget when expand (or keep-open) is set, else hides
    // it; the section's own state and the title stay as they are.
    bool isExpanding(bool expand);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QVBoxLayout *m_layout;
    QWidget *m_titleWidget = nullptr;
    QWidget *m_centerWidget = nullptr;
    bool m_bExpanded = false;
    bool m_bKeepExpanded = false;
    bool m_bFixExpand = false;
    bool m_bElasticTitle = false;
};
