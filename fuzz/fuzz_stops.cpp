// Any text as a stop table: the loader must hold the record bounds, and every
// search over what it loaded must stay inside the table.
#include "search.h"
#include "stops.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    static auto table = std::make_unique<stops::Table>();
    const QStringList names = stops::load(text.split(u'\n'), *table);
    if (names.size() > stops::kMaxStops)
        std::abort();
    for (qsizetype i = 0; i < names.size(); ++i) {
        const ostanovka &stop = (*table)[size_t(i)];
        if (names[i].size() > stops::kMaxNameLength || stop.count < 1 || stop.count > stops::kMaxSlot
            || stop.filled.size() != stop.count)
            std::abort();
    }
    const int n = int(names.size());
    search::commonRoutes(*table, 0, n - 1);
    search::commonRoutes(*table, n, -1);
    return 0;
}
