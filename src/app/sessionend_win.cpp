// On Windows the request to save comes only as the session ends (WM_QUERYENDSESSION), with
// input blocked until it returns, and the system waits on the program: the settings are
// written once, no box is shown, and the program ends at once, with status 1 when the write
// failed. The failure goes to a line of options.log beside the settings file.
#include "sessionend.h"

#include "tmainform.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdlib>

namespace sessionend {

namespace {

void logFailure(const QString &settingsPath, const QString &failure)
{
    QFile log(QFileInfo(settingsPath).dir().filePath(QStringLiteral("options.log")));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return;  // nowhere to tell: the status says it
    const QString line = QDateTime::currentDateTime().toString(Qt::ISODate) + u' ' + failure
                         + QStringLiteral(" (the session ended)\r\n");
    log.write(line.toUtf8());
}

}  // namespace

void connectTo(TMainForm &form)
{
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &form, [&form] {
        QString failure;
        const bool written = form.endSession(failure);
        if (!written)
            logFailure(form.settingsPath(), failure);
        // At once, a box already open from "Выход" with it: the file is on the disk, the log closed,
        // and an exit through the loops would take the status Qt's own quit at WM_ENDSESSION gives.
        std::_Exit(written ? 0 : 1);
    });
}

}  // namespace sessionend
