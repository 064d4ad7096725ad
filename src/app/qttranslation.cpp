#include "qttranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace qttranslation {

QStringList folders()
{
    return {QCoreApplication::applicationDirPath(), QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

bool install(QCoreApplication &app)
{
    auto *translator = new QTranslator(&app);
    for (const QString &folder : folders()) {
        // By name, not by the locale: a rider with an English system still reads the program in Russian.
        if (translator->load(QLatin1String(kFile), folder) && QCoreApplication::installTranslator(translator))
            return true;
    }
    delete translator;
    return false;
}

}  // namespace qttranslation
