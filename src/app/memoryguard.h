#pragma once

#include <functional>

class QWidget;

// A program short of memory must end with a word, not hang or crash. Qt does not stop when it cannot
// start a thread: a task handed to the thread is never done, and whoever waits for it (the painting of
// a picture) waits for good, deaf to every request to end. Nor can an exception leave Qt's code: one
// thrown inside it ends the program by abort. Both end the program here at once, with a line on
// standard error and status 1, settings untouched; so does a fatal error of Qt's (no memory to load
// the platform plugin).
namespace memoryguard {

// Catches all of the above from now on: the first thing the program does.
void install();

// Runs done once window has been painted the first time: the end of the start.
void untilPainted(QWidget &window, std::function<void()> done);

// The line written to standard error when the program ends for want of memory, before its detail.
inline constexpr char kMessage[] = "ЗЕЛТА Воронеж: not enough memory to run";

}  // namespace memoryguard
