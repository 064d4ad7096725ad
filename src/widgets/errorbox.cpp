/*
 * Turns an error into the text of the modal error box: an exception's message, or a fallback, with
 * a full stop added, under the application's title.
 */
#include "errorbox.h"

#include "messagebox.h"

namespace errorbox {

QString withFullStop(const QString &text)
{
    // By code point: "Done!" ends in '!', below '.', and stays; "Ошибка" ends in a letter, above
    // it, and gets its stop.
    if (!text.isEmpty() && text.back() > u'.')
        return text + u'.';
    return text;
}

void show(const QString &text)
{
    messagebox::show(messagebox::Kind::Error, kTitle, withFullStop(text));
}

QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

}  // namespace errorbox
