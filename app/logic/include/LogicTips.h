#pragma once

#include <QString>

// Where the logic engine shows a message to the operator (the catalogue's
// error box). The main window shows a modal message box on the GUI thread;
// a headless run prints it. Called on the thread that loads the catalogue.
class ILogicTips
{
public:
    virtual ~ILogicTips() = default;
    // A warning with its title; returns when the operator has seen it.
    virtual void ShowWarning(const QString &text, const QString &title) = 0;
};
