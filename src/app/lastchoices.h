#pragma once

#include <QString>

// The search mode and the two chosen stops, as the settings file keeps them.
struct Choices {
    bool select = true;
    int first = -1;
    int second = -1;
};

// Writes choices to the settings file at path; throws settings::WriteError.
void writeChoices(const QString &path, const Choices &choices);

// The window's choices, kept apart from any widget, so that they are still
// written when a library ends the program with exit() and the window never
// closes: Qt does that when the connection to the display breaks (an X server
// that dies, a remote session lost). exit() runs this at most once per run,
// with no message, and not once the window has written them itself. The last
// one made is the one that counts.
class LastChoices
{
public:
    explicit LastChoices(const QString &path);
    ~LastChoices();
    LastChoices(const LastChoices &) = delete;
    LastChoices &operator=(const LastChoices &) = delete;

    // The choices as they are now; from the first call on, exit() writes the latest.
    void note(const Choices &choices);
    // The window is writing them: nothing is left for exit().
    void written();

private:
    static void writeAtExit();

    QString m_path;
    Choices m_choices;
    bool m_armed = false;
};
