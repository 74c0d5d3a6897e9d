#!/usr/bin/env python3
"""Checks a built Aloftly.dll as the host and its plugin manager see it, from llvm-readobj's dump:
machine type, the six exports, imports of Windows' own DLLs only, the version resource, the
opacity dialog and the three icons.

usage: check_dll.py DLL x64|arm64 VERSION      (VERSION as in CMakeLists.txt, e.g. 1.4.2)
"""
import os
import re
import struct
import subprocess
import sys

MACHINES = {"x64": "IMAGE_FILE_MACHINE_AMD64", "arm64": "IMAGE_FILE_MACHINE_ARM64"}
EXPORTS = {"isUnicode", "getFuncsArray", "getName", "setInfo", "beNotified", "messageProc"}
# DLLs that come with every Windows; anything else (libstdc++, libc++, libunwind, winpthread)
# would have to be shipped beside the plugin, and the plugin manager installs the DLL alone.
WINDOWS_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "shlwapi.dll", "advapi32.dll",
                "version.dll", "ole32.dll", "oleaut32.dll", "urlmon.dll", "comctl32.dll", "comdlg32.dll",
                "uxtheme.dll", "msvcrt.dll"}
RT_ICON, RT_DIALOG, RT_GROUP_ICON, RT_VERSION = 3, 5, 14, 16


def readobj(*args):
    return subprocess.run(["llvm-readobj", *args], check=True, capture_output=True, text=True).stdout


def parse_resources(dump):
    """{(type id, name id): bytes} from `llvm-readobj --coff-resources`; named entries are keyed by name."""
    resources = {}
    type_id = name_id = None
    data = None
    for line in dump.splitlines():
        stripped = line.strip()
        m = re.match(r"Type: .*\((?:ID )?(\w+)\) \[$", stripped)
        if m and line.startswith("  Type"):
            type_id = int(m.group(1)) if m.group(1).isdigit() else m.group(1)
            continue
        m = re.match(r"Name: .*\((?:ID )?(\w+)\) \[$", stripped)
        if m and line.startswith("    Name"):
            name_id = int(m.group(1)) if m.group(1).isdigit() else m.group(1)
            continue
        if stripped == "Data (":
            data = bytearray()
            continue
        if data is not None:
            if stripped == ")":
                resources[(type_id, name_id)] = bytes(data)
                data = None
                continue
            m = re.match(r"[0-9A-F]+: ((?:[0-9A-F]{2,8} ?)+)", stripped)
            if m:
                data += bytes.fromhex(m.group(1).replace(" ", ""))
    return resources


def parse_version_block(data, offset=0):
    """One VS_VERSIONINFO-style node: (key, value, children), value as text or bytes."""
    length, value_length, kind = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    pos = offset + 6
    key_end = pos
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[pos:key_end].decode("utf-16-le")
    pos = (key_end + 2 + 3) & ~3
    if kind == 1:  # text: value_length counts wide characters, with the terminator
        raw = data[pos:pos + value_length * 2]
        value = raw.decode("utf-16-le").split("\0")[0]
        pos += value_length * 2
    else:
        value = data[pos:pos + value_length]
        pos += value_length
    children = []
    pos = (pos + 3) & ~3
    while pos < end:
        child = parse_version_block(data, pos)
        children.append(child[:3])
        pos = (pos + child[3] + 3) & ~3
    return key, value, children, length


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, ok, what, detail=""):
        if ok:
            self.passed += 1
        else:
            self.failed += 1
            print(f"  FAILED: {what}{': ' + detail if detail else ''}")


def main():
    dll, arch, version = sys.argv[1], sys.argv[2], sys.argv[3]
    if not os.path.isfile(dll):
        print(f"{arch}: 0 passed, 1 failed ({dll} is missing)")
        return 1
    major, minor, patch = (int(x) for x in version.split("."))
    checks = Checks()
    print(f"checking {dll} ({arch})")

    headers = readobj("--file-headers", dll)
    m = re.search(r"^\s*Machine: (\S+)", headers, re.M)
    checks.check(m and m.group(1) == MACHINES[arch], "machine type", m.group(1) if m else "none")
    checks.check("IMAGE_FILE_DLL" in headers, "the file is a DLL")

    exports = set(re.findall(r"^Export \{\n(?:  .*\n)*?  Name: (\S+)", readobj("--coff-exports", dll), re.M))
    checks.check(exports == EXPORTS, "exactly the six host exports", ", ".join(sorted(exports)))

    imports = {name.lower() for name in re.findall(r"^(?:Delay)?Import \{\n  Name: (\S+)", readobj("--coff-imports", dll), re.M)}
    checks.check(bool(imports), "imports found")
    foreign = sorted(name for name in imports if name not in WINDOWS_DLLS and not name.startswith("api-ms-win-crt-"))
    checks.check(not foreign, "imports only Windows' own DLLs", ", ".join(foreign))

    resources = parse_resources(readobj("--coff-resources", dll))
    checks.check((RT_DIALOG, 300) in resources, "dialog 300")
    for icon in (200, 201, 202):
        group = resources.get((RT_GROUP_ICON, icon))
        checks.check(group is not None, f"icon {icon}")
        if group is None:
            continue
        count = struct.unpack_from("<HHH", group)[2]
        entries = [struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i) for i in range(count)]
        sizes = {(e[0] or 256, e[1] or 256) for e in entries}
        checks.check((16, 16) in sizes, f"icon {icon} has a 16x16 image", str(sorted(sizes)))
        checks.check(all((RT_ICON, e[7]) in resources for e in entries), f"icon {icon}: its images are present")

    block = resources.get((RT_VERSION, 1))
    checks.check(block is not None, "version resource")
    if block is not None:
        key, fixed, children, _ = parse_version_block(block)
        checks.check(key == "VS_VERSION_INFO", "version resource key", key)
        (signature, _, file_ms, file_ls, product_ms, product_ls, _, _, _, file_type, _, _, _) = struct.unpack_from("<13I", fixed)
        binary = ((major << 16) | minor, patch << 16)
        checks.check(signature == 0xFEEF04BD, "fixed file info signature")
        checks.check((file_ms, file_ls) == binary, "binary FILEVERSION", f"{file_ms:#x} {file_ls:#x}")
        checks.check((product_ms, product_ls) == binary, "binary PRODUCTVERSION", f"{product_ms:#x} {product_ls:#x}")
        checks.check(file_type == 2, "file type VFT_DLL", str(file_type))
        tables = {c[0]: c for c in children}
        strings = {}
        for table in tables.get("StringFileInfo", ("", b"", []))[2]:
            if table[0] == "040904b0":
                strings = {k: v for k, v, _ in table[2]}
        checks.check(bool(strings), 'string block "040904b0"')
        text = f"{major}, {minor}, {patch}, 0"
        expected = {
            "Comments": "Plugin extension for Notepad++",
            "FileDescription": "This plugin allows to keep Notepad++ on top of the other windows",
            "FileVersion": text,
            "InternalName": "Aloftly",
            "LegalTrademarks": "",
            "OriginalFilename": "Aloftly.dll",
            "PrivateBuild": "",
            "ProductName": "Aloftly",
            "ProductVersion": text,
            "SpecialBuild": "",
        }
        for name, value in expected.items():
            checks.check(strings.get(name) == value, f"version value {name}", repr(strings.get(name)))
        for name in ("CompanyName", "LegalCopyright"):
            checks.check(bool(strings.get(name)), f"version value {name} is set")
        translation = b""
        for var in tables.get("VarFileInfo", ("", b"", []))[2]:
            if var[0] == "Translation":
                translation = var[1]
        checks.check(translation == struct.pack("<HH", 0x0409, 0x04B0), "translation 0x0409/0x04B0", translation.hex())

    label = os.path.basename(os.path.dirname(os.path.abspath(dll)))
    print(f"{label}: {checks.passed} passed, {checks.failed} failed")
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
