#include "messagebox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace messagebox {

namespace {

Presenter &presenter()
{
    static Presenter current;
    return current;
}

}  // namespace

void show(Kind kind, const QString &title, const QString &text, const QString &button)
{
    if (presenter()) {
        presenter()(kind, title, text);
        return;
    }
    const auto icon = kind == Kind::Error ? QMessageBox::Critical : QMessageBox::Information;
    QMessageBox box(icon, title, text, QMessageBox::Ok, QApplication::activeWindow());
    if (!button.isEmpty())
        box.button(QMessageBox::Ok)->setText(button);
    box.exec();
}

void setPresenter(Presenter p)
{
    presenter() = std::move(p);
}

}  // namespace messagebox
