#pragma once

#include "GuiToken.h"

class QObject;

// The tokens (WindowToken, GuiToken.h) by which the logic and the decode
// ports know a pane's drawing label: the page registers the label on the GUI
// thread and hands over its token, which any thread may keep and pass on.
namespace WindowTokens {

// GUI thread. The label's token (the same while it lives), never null for a
// label; null for null.
WindowToken Register(QObject *label);
// GUI thread. The live label of a token; null once it is destroyed, and for
// a token never registered.
QObject *Find(WindowToken token);

} // namespace WindowTokens
