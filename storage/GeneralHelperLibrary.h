#pragma once

#include <QString>
#include <QStringList>

// A new random GUID in braced upper-case form ("{XXXXXXXX-XXXX-...}"), or "" when none can be made.
QString createGuidString();

// folder (separator added when missing) + prefix + "_" + GUID + ".tmp"; no file is
// created. "ERROR" when no name can be formed.
QString getTempFileName(const QString& folder, const QString& prefix);
// The same name after creating the file empty; "ERROR" when that fails.
QString createTempFile(const QString& folder, const QString& prefix);
QString createFolivoTempFile(const QString& folder);

void showBusyCursor();
void showNormalCursor();
// Waits with the busy cursor shown; window messages are not processed meanwhile.
void sleepWithBusyCursor(int milliseconds);

// Keeps the busy cursor up for a scope.
class TBusyCursorScope
{
public:
    TBusyCursorScope() { showBusyCursor(); }
    ~TBusyCursorScope() { showNormalCursor(); }
    TBusyCursorScope(const TBusyCursorScope&) = delete;
    TBusyCursorScope& operator=(const TBusyCursorScope&) = delete;
};

QString withTrailingSeparator(const QString& folder);

// Fills the "%s" places of a message text in order; missing arguments leave "%s".
QString formatText(const QString& format, const QStringList& arguments);
