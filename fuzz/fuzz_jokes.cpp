// Any text as a joke file.
#include "jokes.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList texts = jokes::parse(text);
    for (const QString &joke : texts) {
        if (joke.split(u'\n').contains(u"%"_qs))
            std::abort();  // a separator line never ends up inside a joke
    }
    return 0;
}
