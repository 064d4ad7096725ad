#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

// Ranks the stops for what a rider typed: any words of the name in any order, the keys of
// the other layout, Latin letters, a slip of the finger, the name inside the rider's own
// phrase («у Цирка», «пр-т Патриотов», «пятого декабря»). Build one when the rider first
// types (building reads every name once); finding is then a pass over the names.
namespace stopfinder {

// The first of texts (in their order) that begins with typed, case ignored; -1 when none does
// or typed is empty. Every box that completes inline completes by this one rule.
int firstBeginning(const QStringList &texts, QStringView typed);

// How a stop matched, best first.
enum class How : std::uint8_t {
    WholeName,     // the text is the name (case, punctuation and spacing aside)
    NamePrefix,    // the text begins the name
    WordPrefix,    // every typed word begins a word of the name, in any order
    LooseLetters,  // the same with «ь»/«ъ», doubled letters or «э»/«е» aside
    WordForm,  // a word in another of its forms: «Цирка», «Кольцовской», «Шинного завода»
    ShortForm,    // a short or long form, a number in words: «пр-т», «Дом культуры», «пятого»
    OtherLayout,  // typed on the keys of the other layout
    Latin,        // in Latin letters, by any common transliteration
    OneSlip,      // one letter dropped, added, replaced or swapped in a long word
    TwoSlips,     // two of those in a word of nine letters or more
};

struct Match {
    int stop = -1;  // position in the names the finder was built from
    How how = How::WholeName;
    bool operator==(const Match &) const = default;
};

class Finder
{
public:
    explicit Finder(const QStringList &names);
    ~Finder();
    Finder(Finder &&) noexcept;
    Finder &operator=(Finder &&) noexcept;

    // The stops that match typed, best first (ties in table order), at most `most`; none
    // for a text of fewer than two letters or digits, nor for nonsense (a run of one letter,
    // a word of nothing but «ь»/«ъ»). Words riders add around a name («остановка», «у»,
    // «в сторону …», a house number) count only where the name has them.
    QList<Match> find(QStringView typed, int most = 10) const;
    // For a text that matches nothing: the stop it comes nearest to when every word may
    // have a slip in every three letters; nothing when no stop comes that near, for
    // nonsense, and past the longest text a slip is forgiven in.
    std::optional<int> bestGuess(QStringView typed) const;
    // Whether a box should drop down its list of matches (or "no such stop") for typed: two
    // characters or more that begin no name.
    bool offersMatches(QStringView typed) const;
    // The stops a list narrowed by typed keeps: those that match it, and those whose name
    // holds it as typed (case ignored), so one letter narrows too. In the names' order.
    QList<int> narrowed(QStringView typed) const;
    // The first name (table order) that begins with typed, case ignored: the stop inline
    // completion completes to; -1 when none does or typed is empty.
    int completion(QStringView typed) const { return firstBeginning(m_names, typed); }
    // Whether typed begins some name, so inline completion has something to offer.
    bool isNamePrefix(QStringView typed) const { return completion(typed) >= 0; }

    struct Entry;
    struct Reading;

private:
    QStringList m_names;
    std::vector<Entry> m_entries;
};

}  // namespace stopfinder
