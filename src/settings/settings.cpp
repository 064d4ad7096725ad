#include "settings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace settings {

namespace {

constexpr qsizetype kMaxValueLength = 2047;

template <typename Char>
bool isBlank(Char c)
{
    return c == ' ' || c == '\t';
}

QStringView trimBlanks(QStringView s)
{
    while (!s.isEmpty() && isBlank(s.front().unicode()))
        s = s.sliced(1);
    while (!s.isEmpty() && isBlank(s.back().unicode()))
        s.chop(1);
    return s;
}

QByteArrayView trimBlanks(QByteArrayView s)
{
    while (!s.isEmpty() && isBlank(s.front()))
        s = s.sliced(1);
    while (!s.isEmpty() && isBlank(s.back()))
        s = s.chopped(1);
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

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Only ASCII letters fold: the file's bytes may be in any single-byte encoding.
bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

struct Line {
    qsizetype begin = 0;
    qsizetype end = 0;   // end of the content, before the line ending
    qsizetype next = 0;  // start of the following line
};

// Walks the lines of raw bytes. Lines end at LF; a CR just before the LF, or
// as the very last byte, belongs to the ending so CR LF files read the same.
class LineReader
{
public:
    explicit LineReader(QByteArrayView data) : data_(data) {}

    bool next(Line &line)
    {
        if (pos_ >= data_.size())
            return false;
        line.begin = pos_;
        const qsizetype lf = data_.indexOf('\n', pos_);
        line.next = lf < 0 ? data_.size() : lf + 1;
        line.end = lf < 0 ? data_.size() : lf;
        if (line.end > line.begin && data_[line.end - 1] == '\r')
            --line.end;
        pos_ = line.next;
        return true;
    }

private:
    QByteArrayView data_;
    qsizetype pos_ = 0;
};

// Name of the section a header line opens; none for any other line.
// A header without its closing bracket still opens a section, so a damaged
// line never lets the keys under it leak into the section above.
std::optional<QByteArrayView> sectionName(QByteArrayView content)
{
    QByteArrayView s = trimBlanks(content);
    if (!s.startsWith('['))
        return std::nullopt;
    s = s.sliced(1);
    const qsizetype close = s.indexOf(']');
    if (close >= 0)
        s = s.first(close);
    return trimBlanks(s);
}

struct Location {
    bool sectionFound = false;
    Line lastContent;         // header or last non-blank line of the section
    std::optional<Line> key;  // first line of the section with the key
    qsizetype valueBegin = 0; // the key's value, blanks around it excluded
    qsizetype valueEnd = 0;
};

// Only the first section with a matching name counts, and in it the first
// line with the key; reading and writing share this so they always agree.
Location locate(QByteArrayView data, QByteArrayView section, QByteArrayView key)
{
    Location found;
    LineReader lines(data);
    Line line;
    while (lines.next(line)) {
        const QByteArrayView content = data.sliced(line.begin, line.end - line.begin);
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
        if (!trimBlanks(content).isEmpty())
            found.lastContent = line;
        const qsizetype eq = content.indexOf('=');
        if (eq < 0 || !sameName(trimBlanks(content.first(eq)), key))
            continue;
        const QByteArrayView rawValue = content.sliced(eq + 1);
        const QByteArrayView value = trimBlanks(rawValue);
        qsizetype leading = 0;
        while (leading < rawValue.size() && isBlank(rawValue[leading]))
            ++leading;
        found.key = line;
        found.valueBegin = line.begin + eq + 1 + leading;
        found.valueEnd = found.valueBegin + value.size();
        break;
    }
    return found;
}

QByteArray readAllOf(const QString &path, bool *ok)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *ok = false;
        return {};
    }
    QByteArray data = file.readAll();
    *ok = file.error() == QFileDevice::NoError;
    return data;
}

// New lines follow the file's own style, judged by its first line ending.
QByteArray lineEndingOf(QByteArrayView data)
{
    const qsizetype lf = data.indexOf('\n');
    return lf > 0 && data[lf - 1] == '\r' ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
}

void setValue(QByteArray &data, const QByteArray &section, const QByteArray &key, qint32 value,
              const QByteArray &eol)
{
    const QByteArray number = QByteArray::number(value);
    const Location at = locate(data, section, key);
    if (at.key) {
        data.replace(at.valueBegin, at.valueEnd - at.valueBegin, number);
    } else if (at.sectionFound) {
        const QByteArray entry = key + '=' + number;
        const Line &last = at.lastContent;
        if (data[last.next - 1] == '\n')
            data.insert(last.next, entry + eol);
        else  // the section's last line ends the file without a line feed
            data.insert(last.end, eol + entry);
    } else {
        if (!data.isEmpty() && !data.endsWith('\n'))
            data += eol;
        data += '[' + section + ']' + eol + key + '=' + number + eol;
    }
}

}  // namespace

std::optional<qint32> parseInt(const QString &value)
{
    QStringView text = trimBlanks(QStringView(value));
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

qint32 readInteger(const QString &path, const QString &section, const QString &key, qint32 defaultValue)
{
    bool ok = false;
    const QByteArray data = readAllOf(path, &ok);
    if (!ok)
        return defaultValue;
    const Location at = locate(data, section.toUtf8(), key.toUtf8());
    if (!at.key)
        return defaultValue;
    // Latin-1 maps each byte to one character, so lengths count bytes and no
    // byte sequence can fail to decode.
    const QByteArrayView value = QByteArrayView(data).sliced(at.valueBegin, at.valueEnd - at.valueBegin);
    return parseInt(QString::fromLatin1(value.first(std::min(value.size(), kMaxValueLength))))
        .value_or(defaultValue);
}

void writeIntegers(const QString &path, const QString &section, const QList<std::pair<QString, qint32>> &values)
{
    const auto failure = [&path] {
        return WriteError((u"Unable to write to "_qs + QDir::toNativeSeparators(path)).toStdString());
    };

    QByteArray data;
    if (QFileInfo::exists(path)) {
        // Never replace a file whose content could not be read: it would be lost.
        bool ok = false;
        data = readAllOf(path, &ok);
        if (!ok)
            throw failure();
    }

    const QByteArray eol = lineEndingOf(data);
    const QByteArray sectionName = section.toUtf8();
    for (const auto &[key, value] : values)
        setValue(data, sectionName, key.toUtf8(), value, eol);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw failure();
}

QString optionsPath()
{
#ifdef ZELTA_SETTINGS_IN_CONFIG_DIR
    // An installed copy cannot write beside its executable: the user's configuration folder instead.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(dir);
    return QDir(dir).filePath(u"options.ini"_qs);
#else
    return QDir(QCoreApplication::applicationDirPath()).filePath(u"options.ini"_qs);
#endif
}

}  // namespace settings
