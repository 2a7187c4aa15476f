#pragma once

#include <QString>

// Addresses the program shows to its users. Kept in one place so that a
// distributor can change them without touching the code that uses them.
namespace FolivoSettings {

inline QString supportEmail() { return QStringLiteral("support@folivo.org"); }
inline QString webHost() { return QStringLiteral("www.folivo.org"); }
inline QString forumAddress() { return QStringLiteral("https://forum.folivo.org/"); }
inline QString versionText() { return QStringLiteral("1.9.6"); }

}  // namespace FolivoSettings
