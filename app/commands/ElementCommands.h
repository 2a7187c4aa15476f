#pragma once

#include <QList>

class QAction;
class TCommandTable;
class TEditCommands;

// The keys of the page elements (title lines, description lines, text
// fields): character and paragraph formats, paste as text. They act on the
// element the key was pressed in; the character and paragraph ones only in
// text fields, and lines take them without a change.
// Answers the commands that change the element; after those, a search that
// showed a hit starts anew.
QList<QAction*> addElementCommands(TCommandTable& table, TEditCommands& edit);
