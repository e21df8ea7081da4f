#pragma once

class QObject;

// The token by which the logic and the decode ports know a pane's drawing
// label. A widget is alive only as far as the GUI thread knows, so its
// pointer never leaves that thread: the page registers the label on the GUI
// thread and hands over the token, which any thread may keep and pass on.
// Only the GUI thread turns a token back into the label, and gets nothing
// once the label is destroyed. A token is never reused, so a new label at a
// destroyed one's address is never taken for it.
namespace WindowTokens {

// GUI thread. The label's token (the same while it lives), never null for a
// label; null for null.
void *Register(QObject *label);
// GUI thread. The live label of a token; null once it is destroyed, and for
// a token never registered.
QObject *Find(void *token);

} // namespace WindowTokens
