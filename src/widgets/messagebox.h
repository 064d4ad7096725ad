#pragma once

#include <QFont>
#include <QString>

#include <functional>

// Modal message boxes with an OK button, and at most one button besides. Tests replace the
// presenter to read what would be shown instead of answering a modal box.
namespace messagebox {

enum class Kind { Error, Information };

// The caption of the boxes' one button, in Cyrillic letters.
inline const QString kOk = QStringLiteral("ОК");

// A second button beside OK: pressed, it closes the box and then does what it is for.
struct Extra {
    QString caption;
    std::function<void()> action;
};

void show(Kind kind, const QString &title, const QString &text, const Extra &extra = {});

// Every box from now on takes font, the window's own, never the system's dialog font (which a
// Windows system may map to any font at all).
void useFont(const QFont &font);

using Presenter = std::function<void(Kind kind, const QString &title, const QString &text)>;
// An empty function restores the real message box.
void setPresenter(Presenter presenter);

}  // namespace messagebox
