#include "initext.h"

#include <algorithm>
#include <string_view>
#include <type_traits>

namespace settings::ini {

namespace {

constexpr qsizetype kMaxValueLength = 2047;

// --- The text of the file, in its own code units ----------------------------
//
// Single-byte and UTF-8 files are worked on as bytes, UTF-16 files as 16-bit
// units, with the same rules; nothing is decoded beyond that, so whatever the
// writer does not change stays exactly as it was.

template <typename Text>
using UnitOf = std::conditional_t<std::is_same_v<Text, QString>, char16_t, char>;

template <typename Unit>
using View = std::basic_string_view<Unit>;

template <typename Text>
View<UnitOf<Text>> viewOf(const Text &text)
{
    return {reinterpret_cast<const UnitOf<Text> *>(text.constData()), size_t(text.size())};
}

template <typename Text>
Text ascii(const QByteArray &bytes)
{
    if constexpr (std::is_same_v<Text, QString>)
        return QString::fromLatin1(bytes);
    else
        return bytes;
}

template <typename Unit>
bool isBlank(Unit c)
{
    return c == ' ' || c == '\t';
}

template <typename Unit>
bool isLineEnd(Unit c)
{
    return c == '\n' || c == '\r';
}

QStringView trimBlanks(QStringView s)
{
    while (!s.isEmpty() && isBlank(s.front().unicode()))
        s = s.sliced(1);
    while (!s.isEmpty() && isBlank(s.back().unicode()))
        s.chop(1);
    return s;
}

template <typename Unit>
View<Unit> trimBlanks(View<Unit> s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

template <typename Unit>
Unit asciiLower(Unit c)
{
    return c >= 'A' && c <= 'Z' ? Unit(c - 'A' + 'a') : c;
}

// Only ASCII letters fold: the file's bytes may be in any single-byte encoding.
template <typename Unit>
bool sameName(View<Unit> a, View<Unit> b)
{
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(), [](Unit x, Unit y) { return asciiLower(x) == asciiLower(y); });
}

struct Line {
    qsizetype begin = 0;
    qsizetype end = 0;   // end of the content, before the line ending
    qsizetype next = 0;  // start of the following line
};

// Walks the lines. A line ends at LF, at CR LF or at a lone CR, so files from
// every platform read the same.
template <typename Unit>
class LineReader
{
public:
    explicit LineReader(View<Unit> data) : data_(data) {}

    bool next(Line &line)
    {
        if (pos_ >= qsizetype(data_.size()))
            return false;
        line.begin = pos_;
        qsizetype end = pos_;
        while (end < qsizetype(data_.size()) && !isLineEnd(data_[end]))
            ++end;
        line.end = end;
        if (end < qsizetype(data_.size()))
            ++end;
        if (end < qsizetype(data_.size()) && data_[end - 1] == '\r' && data_[end] == '\n')
            ++end;
        line.next = end;
        pos_ = end;
        return true;
    }

private:
    View<Unit> data_;
    qsizetype pos_ = 0;
};

// Name of the section a header line opens; none for any other line.
// A header without its closing bracket still opens a section, so a damaged
// line never lets the keys under it leak into the section above.
template <typename Unit>
std::optional<View<Unit>> sectionName(View<Unit> content)
{
    View<Unit> s = trimBlanks(content);
    if (s.empty() || s.front() != '[')
        return std::nullopt;
    s.remove_prefix(1);
    const size_t close = s.find(Unit(']'));
    if (close != View<Unit>::npos)
        s = s.substr(0, close);
    return trimBlanks(s);
}

struct Location {
    bool sectionFound = false;
    Line lastContent;          // header or last non-blank line of the section
    std::optional<Line> key;   // first line of the section with the key
    qsizetype valueBegin = 0;  // the key's value, blanks around it excluded
    qsizetype valueEnd = 0;
};

// Only the first section with a matching name counts, and in it the first
// line with the key; reading and writing share this so they always agree.
template <typename Unit>
Location locate(View<Unit> data, View<Unit> section, View<Unit> key)
{
    Location found;
    LineReader<Unit> lines(data);
    Line line;
    while (lines.next(line)) {
        const View<Unit> content = data.substr(line.begin, line.end - line.begin);
        if (const auto name = sectionName(content)) {
            if (found.sectionFound)
                break;
            if (sameName(*name, section)) {
                found.sectionFound = true;
                found.lastContent = line;
            }
            continue;
        }
        if (!found.sectionFound)
            continue;
        if (!trimBlanks(content).empty())
            found.lastContent = line;
        const size_t eq = content.find(Unit('='));
        if (eq == View<Unit>::npos || !sameName(trimBlanks(content.substr(0, eq)), key))
            continue;
        const View<Unit> rawValue = content.substr(eq + 1);
        const View<Unit> value = trimBlanks(rawValue);
        qsizetype leading = 0;
        while (leading < qsizetype(rawValue.size()) && isBlank(rawValue[leading]))
            ++leading;
        found.key = line;
        found.valueBegin = line.begin + qsizetype(eq) + 1 + leading;
        found.valueEnd = found.valueBegin + qsizetype(value.size());
        break;
    }
    return found;
}

// New lines follow the file's own style, judged by its first line ending; a
// file without one gets LF.
template <typename Text>
Text lineEndingOf(const Text &data)
{
    const auto view = viewOf(data);
    const auto at = std::find_if(view.begin(), view.end(), [](auto c) { return isLineEnd(c); });
    if (at == view.end() || *at == '\n')
        return ascii<Text>("\n");
    return ascii<Text>(at + 1 != view.end() && at[1] == '\n' ? "\r\n" : "\r");
}

template <typename Text>
void setValue(Text &data, const Text &section, const Text &key, qint32 value, const Text &eol)
{
    const Text number = ascii<Text>(QByteArray::number(value));
    const Location at = locate(viewOf(data), viewOf(section), viewOf(key));
    if (at.key) {
        data.replace(at.valueBegin, at.valueEnd - at.valueBegin, number);
    } else if (at.sectionFound) {
        const Text entry = key + ascii<Text>("=") + number;
        const Line &last = at.lastContent;
        if (last.next > last.end)
            data.insert(last.next, entry + eol);
        else  // the section's last line ends the file without a line ending
            data.insert(last.end, eol + entry);
    } else {
        if (!data.isEmpty() && !isLineEnd(viewOf(data).back()))
            data += eol;
        data += ascii<Text>("[") + section + ascii<Text>("]") + eol + key + ascii<Text>("=") + number + eol;
    }
}

}  // namespace

std::optional<qint32> valueIn(const Document &doc, const QString &section, const QString &key)
{
    const auto read = [](const auto &data, const auto &sectionText, const auto &keyText) -> std::optional<qint32> {
        const Location at = locate(viewOf(data), viewOf(sectionText), viewOf(keyText));
        if (!at.key)
            return std::nullopt;
        const qsizetype length = std::min(at.valueEnd - at.valueBegin, kMaxValueLength);
        // Bytes read as Latin-1: each byte is one character, so lengths count
        // bytes and no byte sequence can fail to decode.
        if constexpr (std::is_same_v<std::decay_t<decltype(data)>, QString>)
            return parseInt(data.sliced(at.valueBegin, length));
        else
            return parseInt(QString::fromLatin1(data.constData() + at.valueBegin, length));
    };
    if (doc.isUtf16())
        return read(doc.units, section, key);
    return read(doc.bytes, section.toUtf8(), key.toUtf8());
}

void setValues(Document &doc, const QString &section, const QList<std::pair<QString, qint32>> &values)
{
    const auto apply = [&values](auto &data, const auto &sectionText, auto toText) {
        const auto eol = lineEndingOf(data);
        for (const auto &[key, value] : values)
            setValue(data, sectionText, toText(key), value, eol);
    };
    if (doc.isUtf16())
        apply(doc.units, section, [](const QString &s) { return s; });
    else
        apply(doc.bytes, section.toUtf8(), [](const QString &s) { return s.toUtf8(); });
}

bool endsWhole(const Document &doc)
{
    const auto ends = [](const auto &data) {
        const auto view = viewOf(data);
        return !view.empty() && isLineEnd(view.back())
               && view.find(UnitOf<std::decay_t<decltype(data)>>(0)) == view.npos;
    };
    return doc.isUtf16() ? doc.oddByte.isEmpty() && ends(doc.units) : ends(doc.bytes);
}

std::optional<qint32> parseInt(QStringView value)
{
    QStringView text = trimBlanks(value);
    text = trimBlanks(text.first(std::min(text.size(), kMaxValueLength)));

    bool negative = false;
    if (text.startsWith(u'+') || text.startsWith(u'-')) {
        negative = text.front() == u'-';
        text = text.sliced(1);
    }

    bool hex = true;
    if (text.startsWith(u"0x") || text.startsWith(u"0X"))
        text = text.sliced(2);
    else if (text.startsWith(u'$') || text.startsWith(u'x') || text.startsWith(u'X'))
        text = text.sliced(1);
    else
        hex = false;

    if (text.isEmpty())
        return std::nullopt;

    if (hex) {
        // The hex digits are the 32 bits of the number, so 0xFFFFFFFF is -1 and
        // 0x80000000 the lowest value. The limit of eight digits is a limit on
        // the value: leading zeros are free, but a ninth significant digit
        // (0x1FFFFFFFF, 0x100000000) gives no value instead of dropping bits.
        // A sign then negates those 32 bits with wrap-around: -0x10 is -16,
        // -0xFFFFFFFF is 1 and -0x80000000 stays the lowest value.
        quint32 bits = 0;
        for (const QChar c : text) {
            const int digit = hexDigit(c.unicode());
            if (digit < 0 || bits > 0x0FFFFFFFu)
                return std::nullopt;
            bits = bits << 4 | quint32(digit);
        }
        return static_cast<qint32>(negative ? 0u - bits : bits);
    }

    const qint64 limit = negative ? qint64(1) << 31 : (qint64(1) << 31) - 1;
    qint64 magnitude = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c.unicode() - u'0');
        if (magnitude > limit)
            return std::nullopt;
    }
    return static_cast<qint32>(negative ? -magnitude : magnitude);
}

}  // namespace settings::ini
