#include "encoding.h"

#include <utility>

namespace settings {

namespace {

const QByteArray kUtf8Mark("\xEF\xBB\xBF");
const QByteArray kUtf16LEMark("\xFF\xFE");
const QByteArray kUtf16BEMark("\xFE\xFF");

}  // namespace

Document decode(QByteArray raw)
{
    Document doc;
    if (raw.startsWith(kUtf8Mark)) {
        doc.encoding = Encoding::Utf8Marked;
        raw.remove(0, kUtf8Mark.size());
        doc.bytes = std::move(raw);
    } else if (raw.startsWith(kUtf16LEMark) || raw.startsWith(kUtf16BEMark)) {
        const bool little = raw.startsWith(kUtf16LEMark);
        doc.encoding = little ? Encoding::Utf16LE : Encoding::Utf16BE;
        const qsizetype count = (raw.size() - 2) / 2;
        doc.units.resize(count);
        const auto *in = reinterpret_cast<const uchar *>(raw.constData()) + 2;
        char16_t *out = reinterpret_cast<char16_t *>(doc.units.data());
        for (qsizetype i = 0; i < count; ++i, in += 2)
            out[i] = little ? char16_t(in[0] | in[1] << 8) : char16_t(in[0] << 8 | in[1]);
        if ((raw.size() - 2) % 2)
            doc.oddByte = raw.right(1);
    } else {
        doc.bytes = std::move(raw);
    }
    return doc;
}

QByteArrayList encode(const Document &doc)
{
    switch (doc.encoding) {
    case Encoding::Bytes:
        return {doc.bytes};
    case Encoding::Utf8Marked:
        return {kUtf8Mark, doc.bytes};
    case Encoding::Utf16LE:
    case Encoding::Utf16BE:
        break;
    }
    const bool little = doc.encoding == Encoding::Utf16LE;
    QByteArray out(2 + doc.units.size() * 2, Qt::Uninitialized);
    auto *p = reinterpret_cast<uchar *>(out.data());
    *p++ = little ? 0xFF : 0xFE;
    *p++ = little ? 0xFE : 0xFF;
    for (const QChar c : doc.units) {
        const char16_t u = c.unicode();
        *p++ = uchar(little ? u & 0xFF : u >> 8);
        *p++ = uchar(little ? u >> 8 : u & 0xFF);
    }
    return {out, doc.oddByte};
}

}  // namespace settings
