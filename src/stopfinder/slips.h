#pragma once

#include <QStringView>

namespace stopfinder {

// The fewest slips (a letter dropped, added or replaced, or two neighbours swapped) that
// make typed the beginning of name (wholeName: all of name); budget + 1 when more than
// budget are needed. Texts longer than kMaxSlipText are never forgiven a slip.
int slipsToPrefix(QStringView typed, QStringView name, int budget);
int slipsToWhole(QStringView typed, QStringView name, int budget);

inline constexpr int kMaxSlipText = 60;

}  // namespace stopfinder
