#pragma once

// The application's own version and how a published version compares with it. A version is
// dotted whole numbers; letters and other marks inside a part ("v0.4.20", "0.4.20-beta") are
// dropped, so a part reads as the number its digits make, and an empty part as 0.

#include <QString>

namespace core {

// "0.4.15": the one version text of the program (boot line, side menu, update check).
QString appVersion();

// Whether `latest` is newer than `current`. Parts are compared as numbers from the first; a
// part that `current` lacks counts as 0, and parts of `current` beyond the length of `latest`
// are not looked at (so "0.4" is not newer than "0.4.15").
bool isNewerVersion(const QString &latest, const QString &current = appVersion());

} // namespace core
