"""Reads Wine's text registry files (user.reg, system.reg): keys and their values."""

_ESCAPES = {"n": "\n", "r": "\r", "t": "\t", "a": "\a", "b": "\b", "e": "\x1b", "f": "\f", "v": "\v",
            "\\": "\\", '"': '"', "[": "[", "]": "]"}
_HEX = "0123456789abcdefABCDEF"


def unescape(text):
    """Wine writes every character outside ASCII as \\x followed by up to four hex digits, and
    control characters as C or octal escapes."""
    out, i = [], 0
    while i < len(text):
        ch = text[i]
        if ch != "\\" or i + 1 == len(text):
            out.append(ch)
            i += 1
            continue
        nxt = text[i + 1]
        if nxt == "x":
            j = i + 2
            while j < len(text) and j < i + 6 and text[j] in _HEX:
                j += 1
            out.append(chr(int(text[i + 2:j], 16)) if j > i + 2 else "x")
            i = j
        elif nxt in "01234567":
            j = i + 1
            while j < len(text) and j < i + 4 and text[j] in "01234567":
                j += 1
            out.append(chr(int(text[i + 1:j], 8)))
            i = j
        else:
            out.append(_ESCAPES.get(nxt, nxt))
            i += 2
    return "".join(out)


def _quoted(line, start):
    """The text of the quoted string opening at line[start], and the index after it."""
    i = start + 1
    while i < len(line):
        if line[i] == "\\":
            i += 2
            continue
        if line[i] == '"':
            return unescape(line[start + 1:i]), i + 1
        i += 1
    raise ValueError("unterminated string: %r" % line)


def _value(text):
    if text.startswith('"'):
        return _quoted(text, 0)[0]
    if text.startswith("str(2):") or text.startswith("str(7):"):
        return _quoted(text, text.index('"'))[0]
    if text.startswith("dword:"):
        return int(text[6:], 16)
    if text.startswith("hex"):
        data = text.split(":", 1)[1].replace("\\", "").replace(" ", "")
        return bytes(int(b, 16) for b in data.split(",") if b)
    return text


def read(path):
    """{key path: {value name: value}}, key paths as written ("Software\\Microsoft\\…"), the
    default value under the name ""; strings as str, dwords as int, binary data as bytes."""
    keys, current, pending = {}, None, ""
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        for raw in f:
            line = pending + raw.rstrip("\n")
            pending = ""
            if line.endswith("\\") and not line.startswith("["):
                pending = line[:-1]
                continue
            if line.startswith("["):
                name = line[1:line.rindex("]")]
                current = keys.setdefault(unescape(name), {})
            elif current is not None and line.startswith('"'):
                name, end = _quoted(line, 0)
                current[name] = _value(line[end + 1:])
            elif current is not None and line.startswith("@="):
                current[""] = _value(line[2:])
    return keys


def subkeys(keys, parent):
    """The direct subkeys of parent, by name, case-insensitively as the registry compares."""
    prefix = parent.lower().rstrip("\\") + "\\"
    return {k[len(prefix):]: v for k, v in keys.items()
            if k.lower().startswith(prefix) and "\\" not in k[len(prefix):]}
