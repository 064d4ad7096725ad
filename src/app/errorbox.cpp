/*
 * Shows error texts in a critical message box, or hands them to a presenter kept in a
 * function-local static. describe() turns any exception into such a text.
 */
#include "errorbox.h"

#include <QApplication>
#include <QMessageBox>

namespace errorbox {

namespace {

Presenter &presenter()
{
    static Presenter current;
    return current;
}

void showMessageBox(const QString &title, const QString &text)
{
    // The box is modal over the active window, if there is one, and exec() blocks until OK is
    // pressed.
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

}  // namespace

QString withFullStop(const QString &text)
{
    // Compares UTF-16 code units: "Привет" and "ok1" get a stop, while "Done!" ('!' comes before
    // '.') and "Done." keep theirs as they are.
    if (!text.isEmpty() && text.back() > u'.')
        return text + u'.';
    return text;
}

void show(const QString &text)
{
    const QString shown = withFullStop(text);
    if (presenter())
        presenter()(kTitle, shown);
    else
        showMessageBox(kTitle, shown);
}

QString describe(std::exception_ptr error)
{
    // Rethrowing is the only way to look inside an exception_ptr; a type not derived from
    // std::exception gets a fixed text.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

void setPresenter(Presenter p)
{
    presenter() = std::move(p);
}

}  // namespace errorbox
