#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

// The keys of the page elements' commands, in one place: the command table
// takes them, and the element menu shows them beside its entries.
namespace ElementKeys {

// The keys of a command ("keyBold", ...); the first one is the one menus show.
QList<QKeySequence> keysOf(const QString& command);
// "&Bold" -> "&Bold\tCtrl+B"; the German style names its other key as German keyboards print it.
QString menuText(const QString& text, const QString& command, bool german = false);
// Every command that has element keys.
QStringList commands();

}  // namespace ElementKeys
