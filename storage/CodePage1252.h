#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Every data file is stored in the Windows single-byte code page 1252 with
// CR LF line ends, so that a database folder moves between systems unchanged.
namespace CodePage1252 {

QString decode(const QByteArray& bytes);
// Characters the code page cannot hold become '?'.
QByteArray encode(const QString& text);

// Splits at CR LF, at a lone CR and at a lone LF alike. A line end at the very
// end of the text does not start another (empty) line.
QStringList splitLines(const QString& text);

// Each line followed by CR LF, encoded.
QByteArray joinLines(const QStringList& lines);

}  // namespace CodePage1252
