#pragma once

#include "XMLHelperLibrary.h"

#include <QString>

// Value lines of the settings files, laid out as a table of indentation, tag
// and padding: indent blanks, "<tag>", padding blanks, "= \"value\" </tag>".
namespace SettingsLines {

inline QString valueLine(int indent, const char* tag, int padding, const QString& value)
{
    const QByteArray head = QByteArray(indent, ' ') + '<' + tag + '>' + QByteArray(padding, ' ') + "= \"";
    return xmlValueLine(head.constData(), value, tag);
}

inline QString valueLine(int indent, const char* tag, int padding, qint64 value)
{
    return valueLine(indent, tag, padding, QString::number(value));
}

inline QString structureLine(int indent, const QString& text)
{
    return QString(indent, u' ') + text;
}

}  // namespace SettingsLines
