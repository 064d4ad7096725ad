// Any text as a route description table, and any code through translit.
#include "routeinfo.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<routeinfo::Entry> table = routeinfo::parseTable(text);
    for (const routeinfo::Entry &entry : table) {
        if (entry.key.contains(u'\t') || entry.key.contains(u'\n'))
            std::abort();
        const auto found = routeinfo::lookup(table, entry.key);
        if (!found)
            std::abort();
    }
    const QString latin = translit(text);
    if (latin.size() < text.size())
        std::abort();
    return 0;
}
