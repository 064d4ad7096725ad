#pragma once

#include <QString>

// How the journeys are counted in words: a number and its noun in the form Russian asks for it.
namespace wording {

// The nouns the journeys window counts, each in the case it stands in there.
enum class Noun {
    Variant,  // "1 вариант", "2 варианта", "5 вариантов"
    Route,    // "1 маршрут", "2 маршрута", "5 маршрутов"
    Stop,     // "1 остановка", "2 остановки", "5 остановок"
    InRows,   // after "в": "в 1 строке", "в 2 строках"
};

// Which of the three forms a number takes: 0 as 1, 21, 101; 1 as 2–4, 22; 2 as 5–20, 11–14, 111.
int formOf(int n);
// The noun alone, in the form n asks for.
QString noun(int n, Noun noun);
// n and its noun: "21 вариант", "в 3 строках".
QString counted(int n, Noun noun);

}  // namespace wording
