#include "singleinstance.h"
#include "singleinstance_p.h"

#include <QCryptographicHash>

QString SingleInstance::nameFor(const QString &settingsPath)
{
    // A digest keeps the name short and free of characters that sockets and kernel objects
    // reject, whatever letters the path holds.
    const QByteArray digest = QCryptographicHash::hash(singleinstance::keyText(settingsPath).toUtf8(),
                                                       QCryptographicHash::Sha256);
    return u"zelta-voronezh-"_qs + QString::fromLatin1(digest.toHex().left(32));
}

namespace singleinstance {

// A token is printable but may hold anything else: carried as base64, it never splits the line.
QByteArray showMessage(const QByteArray &token)
{
    return token.isEmpty() ? QByteArray("show") : "show " + token.toBase64();
}

QByteArray quitMessage()
{
    return "quit";
}

void deliver(SingleInstance &to, const QByteArray &message)
{
    const QList<QByteArray> words = message.trimmed().split(' ');
    if (words[0] == "show")
        emit to.showRequested(QByteArray::fromBase64(words.value(1)));
    else if (words[0] == "quit")
        emit to.quitRequested();
}

}  // namespace singleinstance
