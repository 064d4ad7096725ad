#pragma once

#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace errorbox {

inline const QString kTitle = QStringLiteral("ЗЕЛТА Воронеж");

// The text as the error box shows it: a full stop is added when the last
// character comes after "." in the character order.
QString withFullStop(const QString &text);
// Shows the error box (error icon, OK only, application title) with text.
void show(const QString &text);
// Text of an exception as the error box shows it.
QString describe(std::exception_ptr error);

// Replaces how the box is shown (tests capture it); an empty function restores the default.
using Presenter = std::function<void(const QString &title, const QString &text)>;
void setPresenter(Presenter presenter);

// Runs fn; an exception that leaves it is shown in the error box and goes no further.
template <typename Fn>
void guarded(Fn &&fn) noexcept
{
    try {
        fn();
    } catch (...) {
        show(describe(std::current_exception()));
    }
}

}  // namespace errorbox
