// Compiled into every window test: they run with Qt's Russian texts, as the program does.
#include "qttranslation.h"

#include <QCoreApplication>

namespace {

void installQtTranslation()
{
    if (!qttranslation::install(*QCoreApplication::instance()))
        qWarning("%s is in none of: %s", qttranslation::kFile, qPrintable(qttranslation::folders().join(", ")));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installQtTranslation)
