#pragma once

// What the shared rules of SingleInstance need from each system's file.

#include <QByteArray>
#include <QString>

class SingleInstance;

namespace singleinstance {

// The text the name is derived from: the settings file's absolute path, written as this system
// compares paths, a line break, and who the user is.
QString keyText(const QString &settingsPath);

// The messages from a later start to the running copy, one line of text each.
QByteArray showMessage(const QByteArray &token);
QByteArray quitMessage();
// Raises on to the signal that message asks for; anything else is ignored.
void deliver(SingleInstance &to, const QByteArray &message);

}  // namespace singleinstance
