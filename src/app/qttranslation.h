#pragma once

#include <QStringList>

class QCoreApplication;

// Qt's own texts (the edit fields' menus, the standard buttons) in Russian, as the rest of the program
// speaks, whatever the user's locale.
namespace qttranslation {

// The file of Qt's Russian translation.
inline constexpr char kFile[] = "qtbase_ru.qm";

// Where it is looked for, in order: beside the program (the Windows downloads ship it there), then
// Qt's own translations folder (the system's on Linux).
QStringList folders();

// Installs the translation from the first folder that holds it into app, which keeps it; false when
// none does, and Qt's texts stay English.
bool install(QCoreApplication &app);

}  // namespace qttranslation
