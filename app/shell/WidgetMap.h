#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;

// A hook for scripts that drive the running program with real input events
// (scripts/operator-check): with WD_WIDGET_MAP naming a file, the program
// keeps in that file where its controls are on the screen, so that a script
// finds each by its object name whatever the language and the layout.
// Without the variable nothing is kept and nothing is written; the operator
// sees nothing either way. GUI thread.
//
// One line per place, fields separated by tabs: a path, then x, y, width and
// height in screen pixels (the part not clipped by the widgets around it),
// then for a row its text:
// - a visible widget with an object name: the object names from its window
//   down to it, unnamed widgets left out
//   ("CMainWidget/topWiget/windowBar/m_topWidget/sysButton/m_KeyMenu"; a
//   window without a name by its class);
// - a check box or radio button, once more for its box: its path and
//   "@indicator";
// - a cell of a named item view in sight: the view's path, "#", the rows
//   from the top of the model joined by "/" (the children of expanded rows
//   only), and ":" with the column when it is not the first ("…/m_deviceTree#0/2",
//   "…/m_deviceTree#0/2/0:1"); a widget placed in a cell takes the cell's
//   place, and a check box there has its "@indicator" line too.
class CWidgetMap : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kVariable = "WD_WIDGET_MAP";

    // Keeps the file WD_WIDGET_MAP names, made a child of the application
    // object; nothing without the variable.
    static void StartIfAsked();

    // Rewrites file whole whenever the map changes (looked at five times a
    // second) and removes it as the application quits.
    CWidgetMap(const QString &file, QObject *parent);
    ~CWidgetMap() override;

    // The map of the shown windows as it is now.
    static QStringList Lines();

private:
    void Refresh();

    QString m_file;
    QStringList m_written;
    bool m_toldFailure = false;
    QTimer *m_timer = nullptr;
};
