#include "jokes.h"

#include <QFile>

namespace jokes {

QStringList parse(const QString &text)
{
    QString all = text;
    all.replace(u"\r\n"_qs, u"\n"_qs);
    // The newline that ends the last line does not start another, empty, line.
    if (all.endsWith(u'\n'))
        all.chop(1);

    QStringList texts;
    QStringList lines;
    const auto finishText = [&] {
        const QString joined = lines.join(u'\n');
        // A "%" at the very start or twice in a row encloses nothing, not an empty joke.
        if (!joined.isEmpty())
            texts.append(joined);
        lines.clear();
    };
    for (const QString &line : all.split(u'\n')) {
        if (line == u"%")
            finishText();
        else
            lines.append(line);
    }
    finishText();
    return texts;
}

QStringList shipped()
{
    QFile file(u":/jokes/jokes.txt"_qs);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(QString::fromUtf8(file.readAll()));
}

}  // namespace jokes
