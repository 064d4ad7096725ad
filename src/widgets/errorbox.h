#pragma once

#include <QString>

#include <exception>

// The default error box: what an exception that leaves a handler turns into.
namespace errorbox {

inline const QString kTitle = QStringLiteral("ЗЕЛТА Воронеж");

// The text as the error box shows it: a full stop is added when the last
// character comes after "." in the character order.
QString withFullStop(const QString &text);
// Shows the error box (error icon, OK only, application title) with text.
void show(const QString &text);
// Text of an exception as the error box shows it, before the full-stop rule.
QString describe(std::exception_ptr error);

// Runs fn; an exception that leaves it is shown in the error box and goes no further.
template <typename Fn>
void guarded(Fn &&fn) noexcept
{
    try {
        fn();
    } catch (...) {
        // With no memory left even for the box, the error goes unshown rather than abort the program.
        try {
            show(describe(std::current_exception()));
        } catch (...) {
        }
    }
}

}  // namespace errorbox
