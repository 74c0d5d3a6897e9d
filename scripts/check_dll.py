#!/usr/bin/env python3
"""Checks a built Aloftly.dll as the host and its plugin manager see it, from llvm-readobj's dump:
machine type, the six exports, imports of Windows' own DLLs only, the version resource, the
opacity dialog and the three icons. Checks too that the DLL is stripped (no symbol table, no debug
sections, no CodeView record) and that the code of our own objects, the routines that no command
calls included, is all in it although the linker dropped the unused sections of the libraries.

usage: check_dll.py DLL x64|arm64 VERSION [OBJECT_LIST]
  VERSION as in CMakeLists.txt, e.g. 1.4.2; OBJECT_LIST names the DLL's own objects, one a line
  (default: the build's aloftly_objects.txt beside the DLL).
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
IMAGE_SCN_CNT_CODE, IMAGE_SCN_LNK_COMDAT, IMAGE_SCN_MEM_EXECUTE = 0x20, 0x1000, 0x20000000
IMAGE_DIRECTORY_ENTRY_DEBUG, IMAGE_DEBUG_TYPE_CODEVIEW, IMAGE_SYM_CLASS_EXTERNAL = 6, 2, 2
# Relocation types that patch 8 and 2 bytes, per machine; all others patch 4 (on ARM64, the
# instruction that holds the field).
RELOCATION_WIDTHS = {0x8664: {0x1: 8, 0xA: 2}, 0xAA64: {0xE: 8, 0xD: 2}}
# A sample of the routines that no command calls, from the utility layer and the string class:
# free functions by name, WideString's members as "WideString::name".
UNCALLED_ROUTINES = ["replaceAllInPlace", "nextToken", "getFirstLine", "expandVariables", "getDocumentIcon",
                     "findTabControls", "saveFilesByName", "appendLogLine", "downloadUrlToFile", "productVersionFrom",
                     "WideString::replaceAll", "WideString::split", "WideString::formatted", "WideString::keepRight",
                     "WideString::makeUpper", "WideString::print"]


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


class Coff:
    """The headers, sections and symbols of a COFF object or of a PE image (coff_offset past "PE\\0\\0")."""

    def __init__(self, data, coff_offset=0):
        self.data = data
        (self.machine, count, _, self.symbol_table, self.symbol_count, optional_size,
         _) = struct.unpack_from("<HHIIIHH", data, coff_offset)
        self.optional = coff_offset + 20
        self.string_table = self.symbol_table + 18 * self.symbol_count
        self.sections = []
        for i in range(count):
            header = self.optional + optional_size + 40 * i
            raw_name, virtual_size, address, raw_size, raw_pointer, reloc_pointer, _, reloc_count, _, flags = \
                struct.unpack_from("<8sIIIIIIHHI", data, header)
            self.sections.append({"name": self.long_name(raw_name), "virtual_size": virtual_size, "address": address,
                                  "data": data[raw_pointer:raw_pointer + raw_size] if raw_pointer else b"",
                                  "flags": flags, "relocations": self.relocations(reloc_pointer, reloc_count)})

    def text(self, offset):
        end = self.data.index(b"\0", offset)
        return self.data[offset:end].decode("latin-1")

    def long_name(self, raw):
        name = raw.rstrip(b"\0").decode("latin-1")
        if name.startswith("/") and name[1:].isdigit() and self.symbol_table:
            return self.text(self.string_table + int(name[1:]))
        return name

    def relocations(self, pointer, count):
        """(offset, type) of each relocation."""
        return [struct.unpack_from("<IIH", self.data, pointer + 10 * i)[::2] for i in range(count)]

    def symbols(self):
        """(name, section index from 0, storage class) of every symbol defined in a section."""
        i = 0
        while i < self.symbol_count:
            entry = self.symbol_table + 18 * i
            raw, _, section, _, storage, aux = struct.unpack_from("<8sIhHBB", self.data, entry)
            if raw[:4] == b"\0\0\0\0":
                name = self.text(self.string_table + struct.unpack_from("<I", raw, 4)[0])
            else:
                name = raw.rstrip(b"\0").decode("latin-1")
            if section > 0:
                yield name, section - 1, storage
            i += 1 + aux


def code_pattern(section, machine):
    """A regular expression for a section's bytes as they appear in the image: the fields that the
    linker patches (its relocations) match anything."""
    data = section["data"]
    free = bytearray(len(data))
    widths = RELOCATION_WIDTHS.get(machine, {})
    for offset, kind in section["relocations"]:
        free[offset:offset + widths.get(kind, 4)] = b"\1" * widths.get(kind, 4)
    pattern = []
    i = 0
    while i < len(data):
        j = i
        while j < len(data) and free[j] == free[i]:
            j += 1
        pattern.append(b".{%d}" % (j - i) if free[i] else re.escape(data[i:j]))
        i = j
    return re.compile(b"".join(pattern), re.S)


def mangled_prefix(routine):
    owner, _, name = routine.rpartition("::")
    if owner:
        return f"_ZN{len(owner)}{owner}{len(name)}{name}E"
    return f"_Z{len(name)}{name}"


def check_stripped(checks, image):
    checks.check(image.symbol_table == 0 and image.symbol_count == 0, "no symbol table",
                 f"PointerToSymbolTable {image.symbol_table:#x}, NumberOfSymbols {image.symbol_count}")
    debug = [s["name"] for s in image.sections if s["name"].startswith((".debug", "/"))]
    checks.check(not debug, "no debug sections", ", ".join(debug))
    magic = struct.unpack_from("<H", image.data, image.optional)[0]
    directories = image.optional + (112 if magic == 0x20B else 96)
    address, size = struct.unpack_from("<II", image.data, directories + 8 * IMAGE_DIRECTORY_ENTRY_DEBUG)
    kinds = []
    for s in image.sections:
        if size and s["address"] <= address < s["address"] + len(s["data"]):
            start = address - s["address"]
            kinds = [struct.unpack_from("<I", s["data"], start + 28 * i + 12)[0] for i in range(size // 28)]
    checks.check(IMAGE_DEBUG_TYPE_CODEVIEW not in kinds, "no CodeView record in the debug directory")


def check_own_code(checks, image, object_list):
    """Every non-COMDAT code section of our objects (each holds its object's out-of-line functions)
    and the section of each sampled routine must be in the image's code, byte for byte outside the
    fields that the linker patches."""
    objects = []
    if os.path.isfile(object_list):
        with open(object_list) as f:
            objects = [line.strip() for line in f if line.strip()]
    missing = [path for path in objects if not os.path.isfile(path)]
    checks.check(objects and not missing, "our objects found", object_list if not objects else ", ".join(missing))
    objects = [path for path in objects if path not in missing]
    base = os.path.commonpath(objects) if len(objects) > 1 else ""
    code = [s["data"] for s in image.sections if s["flags"] & (IMAGE_SCN_CNT_CODE | IMAGE_SCN_MEM_EXECUTE)]
    prefixes = {mangled_prefix(r): r for r in UNCALLED_ROUTINES}
    routines = {}  # sampled routine: whether its section is in the image
    present = []
    size = 0
    for path in objects:
        with open(path, "rb") as f:
            obj = Coff(f.read())
        wanted = {i for i, s in enumerate(obj.sections)
                  if s["flags"] & IMAGE_SCN_CNT_CODE and not s["flags"] & IMAGE_SCN_LNK_COMDAT and s["data"]}
        names, sampled = {}, []
        for name, index, storage in obj.symbols():
            if storage == IMAGE_SYM_CLASS_EXTERNAL:
                names.setdefault(index, []).append(name)
            routine = next((r for p, r in prefixes.items() if name.startswith(p)), None)
            if routine and obj.sections[index]["flags"] & IMAGE_SCN_CNT_CODE:
                sampled.append((routine, index))
                wanted.add(index)
        found = {}
        for index in sorted(wanted):
            section = obj.sections[index]
            found[index] = any(code_pattern(section, obj.machine).search(part) for part in code)
            functions = names.get(index, [])
            checks.check(found[index], f"our code in the DLL: {os.path.relpath(path, base)} {section['name']}",
                         "missing; it holds " + ", ".join(functions[:5]))
            present.append(found[index])
            size += len(section["data"])
        for routine, index in sampled:
            routines[routine] = routines.get(routine, False) or found[index]
    for routine in UNCALLED_ROUTINES:
        checks.check(routines.get(routine), f"uncalled routine {routine} in the DLL",
                     "its section is missing" if routine in routines else "not found in our objects")
    print(f"  our code in the DLL: {sum(present)} of {len(present)} code sections of {len(objects)} objects "
          f"({size:,} bytes), {sum(1 for r in UNCALLED_ROUTINES if routines.get(r))} of {len(UNCALLED_ROUTINES)} sampled uncalled routines")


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
    object_list = sys.argv[4] if len(sys.argv) > 4 else os.path.join(os.path.dirname(dll), "aloftly_objects.txt")
    if not os.path.isfile(dll):
        print(f"{arch}: 0 passed, 1 failed ({dll} is missing)")
        return 1
    major, minor, patch = (int(x) for x in version.split("."))
    checks = Checks()
    print(f"checking {dll} ({arch}, {os.path.getsize(dll):,} bytes)")
    with open(dll, "rb") as f:
        data = f.read()
    image = Coff(data, struct.unpack_from("<I", data, 0x3C)[0] + 4)
    check_stripped(checks, image)
    check_own_code(checks, image, object_list)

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
