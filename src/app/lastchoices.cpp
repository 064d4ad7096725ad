#include "lastchoices.h"

#include "settings.h"

#include <cstdlib>

namespace {

LastChoices *current = nullptr;

}  // namespace

void writeChoices(const QString &path, const Choices &choices)
{
    settings::writeIntegers(path, QStringLiteral("program"),
                            {{QStringLiteral("select"), choices.select ? 1 : 0},
                             {QStringLiteral("first"), choices.first},
                             {QStringLiteral("second"), choices.second}});
}

LastChoices::LastChoices(const QString &path) : m_path(path)
{
    static const bool registered = std::atexit(&LastChoices::writeAtExit) == 0;
    static_cast<void>(registered);
    current = this;
}

LastChoices::~LastChoices()
{
    if (current == this)
        current = nullptr;
}

void LastChoices::note(const Choices &choices)
{
    m_choices = choices;
    m_armed = true;
}

void LastChoices::written()
{
    m_armed = false;
}

// Runs inside exit(): the window and the display may be gone, so it reads only
// what note() kept, and no error may leave it.
void LastChoices::writeAtExit()
{
    if (!current || !current->m_armed)
        return;
    current->m_armed = false;
    try {
        writeChoices(current->m_path, current->m_choices);
    } catch (...) {
        // Nobody is left to tell.
    }
}
