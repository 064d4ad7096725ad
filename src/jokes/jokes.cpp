#include "jokes.h"

#include <QResource>

namespace jokes {

QStringList parse(const QString &text)
{
    // One pass over the lines, in place: a text is the stretch of lines between two "%" lines,
    // copied once, with its CR LF line ends made "\n".
    QStringList texts;
    const QStringView all(text);
    qsizetype textStart = 0;
    qsizetype textEnd = -1;  // end of the text's last line; -1 while the text has no line
    const auto finishText = [&] {
        // A "%" at the very start or twice in a row encloses nothing, not an empty joke.
        if (textEnd > textStart) {
            QString joke = all.sliced(textStart, textEnd - textStart).toString();
            joke.replace(u"\r\n"_qs, u"\n"_qs);
            texts.append(joke);
        }
        textEnd = -1;
    };
    for (qsizetype lineStart = 0;;) {
        const qsizetype next = all.indexOf(u'\n', lineStart);
        qsizetype lineEnd = next < 0 ? all.size() : next;
        if (next > lineStart && all.at(next - 1) == u'\r')
            --lineEnd;  // CR LF ends this line; a lone CR is text
        if (all.sliced(lineStart, lineEnd - lineStart) == u"%") {
            finishText();
        } else {
            if (textEnd < 0)
                textStart = lineStart;
            textEnd = lineEnd;
        }
        // The line end that closes the text starts no further, empty, line.
        if (next < 0 || next + 1 == all.size())
            break;
        lineStart = next + 1;
    }
    finishText();
    return texts;
}

QStringList shipped()
{
    // Read in place: the resource's bytes are not copied before decoding.
    const QResource resource(u":/jokes/jokes.txt"_qs);
    return resource.isValid() ? parse(QString::fromUtf8(resource.uncompressedData())) : QStringList{};
}

}  // namespace jokes
