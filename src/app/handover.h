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
// Ends the copy running on this copy's settings file, without a window of its own and writing
// nothing: 0 when no copy runs any more, 1 when it would not end in time.
int quitRunning(int argc, char **argv);

// The token the launcher gave this start to bring a window forward (Wayland's activation
// token or the X startup id), read before the display connection takes it.
QByteArray launcherToken();

// Lets later starts reach form through instance: shown and brought to the front, or closed
// as "Выход" does.
void serve(SingleInstance &instance, TMainForm &form);

}  // namespace handover
