#pragma once

#include <QString>
#include <QStringList>

namespace jokes {

// Splits a fortune-style text ("%" lines between texts) into the texts;
// line breaks inside a text are kept as "\n".
QStringList parse(const QString &text);
// The jokes embedded in the program, in order (anekdoty[0] is text 1).
QStringList shipped();

}  // namespace jokes
