#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

// Ranks the stops for what a rider typed: any words of the name in any order, the keys of
// the other layout, Latin letters, a slip of the finger. Build one when the rider first
// types (building reads every name once); finding is then a pass over the names.
namespace stopfinder {

// How a stop matched, best first.
enum class How : std::uint8_t {
    WholeName,     // the text is the name (case, punctuation and spacing aside)
    NamePrefix,    // the text begins the name
    WordPrefix,    // every typed word begins a word of the name, in any order
    LooseLetters,  // the same with «ь»/«ъ», doubled letters or «э»/«е» aside
    OtherLayout,   // typed on the keys of the other layout
    Latin,         // in Latin letters, by any common transliteration
    OneSlip,       // one letter dropped, added, replaced or swapped in a long word
    TwoSlips,      // two of those in a word of nine letters or more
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

    // The stops that match typed, best first (ties in table order), at most `most`;
    // none for a text of fewer than two letters or digits.
    QList<Match> find(QStringView typed, int most = 10) const;
    // For a text that matches nothing: the stop it comes nearest to when every word may
    // have a slip in every three letters; nothing when no stop comes that near.
    std::optional<int> bestGuess(QStringView typed) const;
    // The first name (table order) that begins with typed, case ignored: the stop inline
    // completion completes to; -1 when none does or typed is empty.
    int completion(QStringView typed) const;
    // Whether typed begins some name, so inline completion has something to offer.
    bool isNamePrefix(QStringView typed) const { return completion(typed) >= 0; }

    struct Entry;
    struct Reading;

private:
    QStringList m_names;
    std::vector<Entry> m_entries;
};

}  // namespace stopfinder
