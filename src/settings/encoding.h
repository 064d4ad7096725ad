#pragma once

// A settings file's encoding, told by its byte-order mark or, without one, by its zero bytes, and
// the file's content without the mark.

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

namespace settings {

// Unrecognised: zero bytes that tell no UTF-16 order; such a file is neither read nor replaced.
enum class Encoding { Bytes, Utf8Marked, Utf16LE, Utf16BE, Unrecognised };

// The content of a file without its mark: bytes, or UTF-16 units.
struct Document {
    Encoding encoding = Encoding::Bytes;
    QByteArray bytes;    // Bytes, Utf8Marked, Unrecognised
    bool marked = true;  // a UTF-16 file had its mark, and keeps it; one without stays so
    QString units;       // Utf16LE, Utf16BE
    QByteArray oddByte;  // a UTF-16 file of odd length keeps its last byte as it was

    bool isUtf16() const { return encoding == Encoding::Utf16LE || encoding == Encoding::Utf16BE; }
};

// The file's bytes as a document; no byte sequence fails, none is lost.
Document decode(QByteArray raw);
// The encoding decode finds in raw, without decoding it.
Encoding encodingOf(const QByteArray &raw);
// The document's bytes with its mark, in pieces, so a large single-byte file is not copied to add its mark.
QByteArrayList encode(const Document &doc);

}  // namespace settings
