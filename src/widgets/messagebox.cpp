#include "messagebox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <optional>

namespace messagebox {

namespace {

Presenter &presenter()
{
    static Presenter current;
    return current;
}

std::optional<QFont> &boxFont()
{
    static std::optional<QFont> current;
    return current;
}

}  // namespace

void show(Kind kind, const QString &title, const QString &text, const Extra &extra)
{
    if (presenter()) {
        presenter()(kind, title, text);
        return;
    }
    const auto icon = kind == Kind::Error ? QMessageBox::Critical : QMessageBox::Information;
    QMessageBox box(icon, title, text, QMessageBox::Ok, QApplication::activeWindow());
    // Qt's Russian translation keeps the Latin "OK"; in Russian it is written in Cyrillic.
    auto *ok = qobject_cast<QPushButton *>(box.button(QMessageBox::Ok));
    ok->setText(kOk);
    QPushButton *more = extra.caption.isEmpty() ? nullptr : box.addButton(extra.caption, QMessageBox::ActionRole);
    // OK keeps the focus and Return, Escape closes the box as before.
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    if (boxFont())
        box.setFont(*boxFont());
    box.exec();
    if (more && box.clickedButton() == more && extra.action)
        extra.action();
}

void useFont(const QFont &font)
{
    boxFont() = font;
}

void setPresenter(Presenter p)
{
    presenter() = std::move(p);
}

}  // namespace messagebox
