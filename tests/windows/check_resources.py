#!/usr/bin/python3
"""Reads the version record, the icon and the application manifest back from a built
zelta-voronezh.exe (icoutils' wrestool and icotool) and checks what Windows will show."""

import os
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

RT_ICON_GROUP, RT_VERSION, RT_MANIFEST = 14, 16, 24
WINDOWS_10 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"  # Windows 11 shares it
ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
COMPAT = "urn:schemas-microsoft-com:compatibility.v1"


def resource(exe, rtype, name=None):
    argv = ["wrestool", "-x", "--raw", "--type=%d" % rtype] + (["--name=%s" % name] if name else []) + [exe]
    data = subprocess.run(argv, capture_output=True, check=True).stdout
    if not data:
        raise AssertionError("%s holds no resource of type %d" % (exe, rtype))
    return data


def version_nodes(data, offset=0, end=None):
    """The nodes of a VS_VERSIONINFO block: (key, value bytes, value type, children)."""
    end = len(data) if end is None else end
    nodes = []
    while offset + 6 <= end:
        length, value_length, value_type = struct.unpack_from("<HHH", data, offset)
        if length == 0:
            break
        key_end = offset + 6
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = data[offset + 6:key_end].decode("utf-16-le")
        pos = (key_end + 2 + 3) & ~3
        size = value_length * 2 if value_type == 1 else value_length
        value = data[pos:pos + size]
        children_at = (pos + size + 3) & ~3
        nodes.append((key, value, value_type, version_nodes(data, children_at, offset + length)))
        offset = (offset + length + 3) & ~3
    return nodes


def check_version(exe, site, version):
    (root_key, fixed, _, children), = version_nodes(resource(exe, RT_VERSION))
    assert root_key == "VS_VERSION_INFO", root_key
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    assert signature == 0xFEEF04BD, hex(signature)
    versions = [(v >> 16, v & 0xFFFF) for v in (file_ms, file_ls, product_ms, product_ls)]
    assert versions[:2] == [(1, 0), (0, 0)], "file version %s" % versions[:2]
    major, minor = (int(part) for part in version.split(".")[:2])
    assert versions[2:] == [(major, minor), (0, 0)], "product version %s" % versions[2:]
    strings = {}
    for key, _, _, tables in children:
        if key == "StringFileInfo":
            for _, _, _, entries in tables:
                for name, value, _, _ in entries:
                    strings[name] = value.decode("utf-16-le").rstrip("\0")
    wanted = {"FileDescription": "ЗЕЛТА Воронеж", "ProductName": "ЗЕЛТА Воронеж", "ProductVersion": version,
              "FileVersion": "1.0.0.0", "OriginalFilename": "zelta-voronezh.exe", "CompanyName": site,
              "LegalCopyright": site}
    for name, value in wanted.items():
        assert strings.get(name) == value, "%s: expected %r, got %r" % (name, value, strings.get(name))
    return strings


def check_icon(exe, wanted_sizes):
    with tempfile.TemporaryDirectory() as tmp:
        ico = os.path.join(tmp, "icon.ico")
        subprocess.run(["wrestool", "-x", "--type=%d" % RT_ICON_GROUP, "-o", ico, exe], check=True)
        listing = subprocess.run(["icotool", "-l", ico], capture_output=True, text=True, check=True).stdout
    sizes = sorted(int(part.split("=")[1]) for line in listing.splitlines() for part in line.split()
                   if part.startswith("--width="))
    assert sizes == sorted(wanted_sizes), "icon sizes %s, the build's %s" % (sizes, wanted_sizes)
    return sizes


def check_manifest(exe):
    root = ET.fromstring(resource(exe, RT_MANIFEST, "1"))
    ns = {"v1": ASM_V1, "c": COMPAT}
    controls = [a.attrib for a in root.iterfind("v1:dependency/v1:dependentAssembly/v1:assemblyIdentity", ns)]
    assert any(a.get("name") == "Microsoft.Windows.Common-Controls" and a.get("version") == "6.0.0.0"
               for a in controls), "no themed common controls: %s" % controls
    systems = [s.get("Id") for s in root.iterfind("c:compatibility/c:application/c:supportedOS", ns)]
    assert WINDOWS_10 in systems, "supported systems %s" % systems
    dpi = {el.tag.split("}")[1]: el.text for el in root.iter() if el.tag.endswith(("}dpiAware", "}dpiAwareness"))}
    assert dpi.get("dpiAwareness") == "PerMonitorV2" and dpi.get("dpiAware") == "true/pm", "DPI awareness %s" % dpi
    return systems, dpi


def main():
    # The program, and what the build says it carries: the site, the version, the icon's sizes.
    exe, site, version, sizes = sys.argv[1], sys.argv[2], sys.argv[3], [int(s) for s in sys.argv[4].split(";")]
    strings = check_version(exe, site, version)
    print("version record: %s" % strings)
    print("icon sizes: %s" % check_icon(exe, sizes))
    print("manifest: supported systems %s, %s" % check_manifest(exe))
    # A windowed program: the PE header's subsystem is 2 (GUI), not 3 (console).
    with open(exe, "rb") as f:
        data = f.read(4096)
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    subsystem = struct.unpack_from("<H", data, pe + 24 + 68)[0]
    assert subsystem == 2, "subsystem %d: not a windowed program" % subsystem
    print("subsystem: windowed")


if __name__ == "__main__":
    try:
        main()
    except AssertionError as error:
        print("FAIL: %s" % error, file=sys.stderr)
        sys.exit(1)
