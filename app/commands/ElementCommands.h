#pragma once

#include <functional>

class TCommandTable;
class TEditCommands;

// The keys of the page elements (title lines, description lines, text
// fields): character and paragraph formats, paste as text. They act on the
// element the key was pressed in; the character and paragraph ones only in
// text fields, and lines take them without a change.
// afterEdit runs after each of them: a search that showed a hit starts anew.
void addElementCommands(TCommandTable& table, TEditCommands& edit, std::function<void()> afterEdit = {});
