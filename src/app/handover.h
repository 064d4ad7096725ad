#pragma once

#include <QByteArray>

class SingleInstance;
class TMainForm;

// How a start of the program meets a copy already running on the same settings file.
namespace handover {

// How long `--quit` waits for the running copy to end.
inline constexpr int kQuitWaitMs = 15000;

// Whether the command line asks to end the running copy (`--quit`).
bool asksToQuit(int argc, char **argv);
// The statuses of `--quit`.
inline constexpr int kNoneRuns = 0;
inline constexpr int kStillRuns = 1;
inline constexpr int kCannotTell = 2;

// Ends the copy running on this copy's settings file, without a window of its own and writing
// nothing: kNoneRuns when no copy runs any more, kStillRuns when it would not end in time,
// kCannotTell when this user's copies have no guard to ask (it says why on standard error).
int quitRunning(int argc, char **argv);

// The token the launcher gave this start to bring a window forward (Wayland's activation
// token or the X startup id), read before the display connection takes it.
QByteArray launcherToken();

// Claims the name for this start, or hands over to the copy that holds it: true when that copy
// took the request and this start is to end. A running copy that never answers leaves this start
// to open its own window and take the name once it is free. A start that cannot be guarded says
// so on standard error and runs.
bool handedOver(SingleInstance &instance, const QByteArray &token);

// Lets later starts reach form through instance: shown and brought to the front (or, while a
// box waits for an answer, the box), or closed as "Выход" does.
void serve(SingleInstance &instance, TMainForm &form);

}  // namespace handover
