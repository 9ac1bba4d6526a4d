#pragma once

#include <QString>

namespace base {

// The application support folder ("<AppData>/Vexlo/Vexlo Plondi POS" on Windows), created on
// first use. The environment variable VEXLO_DATA_DIR replaces it (tests, portable installs).
QString appDataDir();

// `name` joined to the application support folder, with QDir so separators are right.
QString appDataPath(const QString &name);

} // namespace base
