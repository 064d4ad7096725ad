#include "encoding.h"

#include <utility>

namespace settings {

namespace {

const QByteArray kUtf8Mark("\xEF\xBB\xBF");
const QByteArray kUtf16LEMark("\xFF\xFE");
const QByteArray kUtf16BEMark("\xFE\xFF");

// In UTF-16 every ASCII character (the brackets, keys, '=', digits and line ends of an INI file)
// has a zero high byte, and text of bytes has few zero bytes or none: a file whose units are at
// least half ASCII of one byte order is UTF-16 of that order. One that would be, but is of odd
// length, has a zero unit, or is so of both orders, cannot be told apart from bytes safely.
Encoding unmarkedEncoding(const QByteArray &raw)
{
    const auto *p = reinterpret_cast<const uchar *>(raw.constData());
    const qsizetype units = raw.size() / 2;
    qsizetype little = 0, big = 0, zero = 0;
    for (qsizetype i = 0; i < units; ++i, p += 2) {
        little += p[0] != 0 && p[1] == 0;
        big += p[0] == 0 && p[1] != 0;
        zero += p[0] == 0 && p[1] == 0;
    }
    const bool isLittle = units > 0 && 2 * little >= units;
    const bool isBig = units > 0 && 2 * big >= units;
    if (!isLittle && !isBig)
        return Encoding::Bytes;
    if (raw.size() % 2 || zero > 0 || (isLittle && isBig))
        return Encoding::Unrecognised;
    return isLittle ? Encoding::Utf16LE : Encoding::Utf16BE;
}

void decodeUtf16(Document &doc, const QByteArray &raw, qsizetype from)
{
    const bool little = doc.encoding == Encoding::Utf16LE;
    const qsizetype count = (raw.size() - from) / 2;
    doc.units.resize(count);
    const auto *in = reinterpret_cast<const uchar *>(raw.constData()) + from;
    char16_t *out = reinterpret_cast<char16_t *>(doc.units.data());
    for (qsizetype i = 0; i < count; ++i, in += 2)
        out[i] = little ? char16_t(in[0] | in[1] << 8) : char16_t(in[0] << 8 | in[1]);
    if ((raw.size() - from) % 2)
        doc.oddByte = raw.right(1);
}

}  // namespace

Document decode(QByteArray raw)
{
    Document doc;
    if (raw.startsWith(kUtf8Mark)) {
        doc.encoding = Encoding::Utf8Marked;
        raw.remove(0, kUtf8Mark.size());
        doc.bytes = std::move(raw);
    } else if (raw.startsWith(kUtf16LEMark) || raw.startsWith(kUtf16BEMark)) {
        doc.encoding = raw.startsWith(kUtf16LEMark) ? Encoding::Utf16LE : Encoding::Utf16BE;
        decodeUtf16(doc, raw, 2);
    } else {
        doc.encoding = unmarkedEncoding(raw);
        doc.marked = false;
        if (doc.isUtf16())
            decodeUtf16(doc, raw, 0);
        else
            doc.bytes = std::move(raw);
    }
    return doc;
}

Encoding encodingOf(const QByteArray &raw)
{
    if (raw.startsWith(kUtf8Mark))
        return Encoding::Utf8Marked;
    if (raw.startsWith(kUtf16LEMark))
        return Encoding::Utf16LE;
    if (raw.startsWith(kUtf16BEMark))
        return Encoding::Utf16BE;
    return unmarkedEncoding(raw);
}

QByteArrayList encode(const Document &doc)
{
    switch (doc.encoding) {
    case Encoding::Bytes:
    case Encoding::Unrecognised:
        return {doc.bytes};
    case Encoding::Utf8Marked:
        return {kUtf8Mark, doc.bytes};
    case Encoding::Utf16LE:
    case Encoding::Utf16BE:
        break;
    }
    const bool little = doc.encoding == Encoding::Utf16LE;
    QByteArray out((doc.marked ? 2 : 0) + doc.units.size() * 2, Qt::Uninitialized);
    auto *p = reinterpret_cast<uchar *>(out.data());
    if (doc.marked) {
        *p++ = little ? 0xFF : 0xFE;
        *p++ = little ? 0xFE : 0xFF;
    }
    for (const QChar c : doc.units) {
        const char16_t u = c.unicode();
        *p++ = uchar(little ? u & 0xFF : u >> 8);
        *p++ = uchar(little ? u >> 8 : u & 0xFF);
    }
    return {out, doc.oddByte};
}

}  // namespace settings
