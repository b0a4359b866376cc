"""A reader of the parts of a PE file that the tests check: headers, sections, imports,
resources, the version resource and the checksum. Written from the published format,
independent of the program's own reader."""
import struct

RT_ICON, RT_STRING, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 6, 14, 16, 24


class PeFile:
    def __init__(self, data):
        self.data = data
        self.pe = pe = struct.unpack_from("<I", data, 0x3C)[0]
        assert data[pe:pe + 4] == b"PE\0\0", "not a PE file"
        count, self.symbols, optional_size = struct.unpack_from("<H4xI4xH", data, pe + 6)
        self.optional = optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        self.directories = optional + (96 if magic == 0x10B else 112)
        (self.initialized_data,) = struct.unpack_from("<I", data, optional + 8)
        self.section_alignment, self.file_alignment = struct.unpack_from("<II", data, optional + 32)
        self.image_size, self.headers_size, self.checksum = struct.unpack_from("<III", data, optional + 56)
        self.sections = []
        table = optional + optional_size
        for i in range(count):
            name, vsize, vaddr, rsize, raddr = struct.unpack_from("<8sIIII", data, table + 40 * i)
            flags = struct.unpack_from("<I", data, table + 40 * i + 36)[0]
            self.sections.append({"name": name.rstrip(b"\0").decode(), "vsize": vsize, "vaddr": vaddr,
                                  "rsize": rsize, "raddr": raddr, "flags": flags})

    def offset(self, rva):
        for s in self.sections:
            if s["vaddr"] <= rva < s["vaddr"] + max(s["vsize"], s["rsize"]):
                return rva - s["vaddr"] + s["raddr"]
        raise ValueError("address %#x outside every section" % rva)

    def directory(self, index):
        return struct.unpack_from("<II", self.data, self.directories + 8 * index)

    def c_string(self, at):
        return self.data[at:self.data.index(b"\0", at)].decode("ascii")

    def imported_dlls(self):
        rva, _ = self.directory(1)
        at, names = self.offset(rva), []
        while True:
            lookup, _, _, name, thunks = struct.unpack_from("<IIIII", self.data, at)
            if name == 0:
                return names
            names.append(self.c_string(self.offset(name)))
            at += 20

    def resources(self):
        """{(type, id, language): bytes}; names that are strings come as text."""
        base = self.offset(self.directory(2)[0])
        found = {}

        def walk(table, path):
            named, numbered = struct.unpack_from("<12xHH", self.data, base + table)
            for i in range(named + numbered):
                key, target = struct.unpack_from("<II", self.data, base + table + 16 + 8 * i)
                if key & 0x80000000:
                    at = base + (key & 0x7FFFFFFF)
                    length = struct.unpack_from("<H", self.data, at)[0]
                    key = self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
                if target & 0x80000000:
                    walk(target & 0x7FFFFFFF, path + (key,))
                else:
                    rva, size = struct.unpack_from("<II", self.data, base + target)
                    found[path + (key,)] = self.data[self.offset(rva):self.offset(rva) + size]

        walk(0, ())
        return found

    def computed_checksum(self):
        """The checksum over the whole file, the CheckSum field counted as zero."""
        field = self.optional + 64
        data = self.data[:field] + bytes(4) + self.data[field + 4:]
        if len(data) % 2:
            data += b"\0"
        total = sum(struct.unpack("<%dH" % (len(data) // 2), data))
        while total >> 16:
            total = (total & 0xFFFF) + (total >> 16)
        return total + len(self.data)

    def layout_problems(self):
        """What is inconsistent in the section table and the sizes that follow from it."""
        problems = []
        align = lambda v, a: (v + a - 1) // a * a
        expected_va = None
        for s in self.sections:
            if expected_va is not None and s["vaddr"] != expected_va:
                problems.append("%s at %#x, expected %#x" % (s["name"], s["vaddr"], expected_va))
            if s["rsize"] % self.file_alignment or s["raddr"] % self.file_alignment:
                problems.append("%s not file-aligned" % s["name"])
            if s["rsize"] and s["raddr"] + s["rsize"] > len(self.data):
                problems.append("%s reaches past the file" % s["name"])
            expected_va = align(s["vaddr"] + max(s["vsize"], 1), self.section_alignment)
        last = self.sections[-1]
        if self.image_size != align(last["vaddr"] + last["vsize"], self.section_alignment):
            problems.append("SizeOfImage %#x" % self.image_size)
        raw = sorted((s["raddr"], s["rsize"]) for s in self.sections if s["rsize"])
        for (a, n), (b, _) in zip(raw, raw[1:]):
            if a + n > b:
                problems.append("section data overlaps at %#x" % b)
        for index in (2, 5):
            rva, size = self.directory(index)
            if size and not any(s["vaddr"] <= rva and rva + size <= s["vaddr"] + s["vsize"] for s in self.sections):
                problems.append("directory %d outside its section" % index)
        return problems


def icon_group(group):
    """The entries of a group icon directory: (width, height, colours, planes, bits, size, id)."""
    reserved, kind, count = struct.unpack_from("<HHH", group, 0)
    assert (reserved, kind) == (0, 1)
    return [struct.unpack_from("<BBBxHHIH", group, 6 + 14 * i) for i in range(count)]


def ico_images(ico):
    """The entries and images of an .ico file: [((width, height, colours, planes, bits, size), bytes)]."""
    count = struct.unpack_from("<HHH", ico, 0)[2]
    out = []
    for i in range(count):
        w, h, c, planes, bits, size, offset = struct.unpack_from("<BBBxHHII", ico, 6 + 16 * i)
        out.append(((w, h, c, planes, bits, size), ico[offset:offset + size]))
    return out


def version_info(data):
    """(fixed file version, fixed product version, {key: text}) of a version resource."""
    def block(at):
        length, value_length, kind = struct.unpack_from("<HHH", data, at)
        end = data.index(b"\0\0", at + 6)
        while (end - at) % 2:
            end = data.index(b"\0\0", end + 1)
        key = data[at + 6:end].decode("utf-16-le")
        value = (end + 2 + 3) & ~3
        return at + length, key, value, value_length, kind

    end, key, value, value_length, _ = block(0)
    assert key == "VS_VERSION_INFO"
    fixed = struct.unpack_from("<13I", data, value)
    assert fixed[0] == 0xFEEF04BD
    split = lambda hi, lo: (hi >> 16, hi & 0xFFFF, lo >> 16, lo & 0xFFFF)
    strings = {}
    at = (value + value_length + 3) & ~3
    while at < end:
        child_end, child_key, child_value, _, _ = block(at)
        if child_key == "StringFileInfo":
            table_end, table_key, s, _, _ = block(child_value)
            strings["#table"] = table_key
            while s < table_end:
                s_end, s_key, s_value, s_length, _ = block(s)
                strings[s_key] = data[s_value:s_value + 2 * s_length].decode("utf-16-le").rstrip("\0")
                s = (s_end + 3) & ~3
        elif child_key == "VarFileInfo":
            _, var_key, var_value, _, _ = block(child_value)
            strings["#translation"] = struct.unpack_from("<HH", data, var_value)
        at = (child_end + 3) & ~3
    return split(fixed[2], fixed[3]), split(fixed[4], fixed[5]), strings


def summary(path, ico_path=None):
    """Lines that say what the tests check of a self-extractor's PE side."""
    with open(path, "rb") as f:
        pe = PeFile(f.read())
    lines = ["layout: " + ("; ".join(pe.layout_problems()) or "consistent"),
             "checksum: " + ("right" if pe.checksum == pe.computed_checksum() else "wrong")]
    resources = pe.resources()
    group = icon_group(resources[(RT_GROUP_ICON, 3, 1033)])
    lines.append("icon: " + ", ".join("%dx%d %d-bit" % (w or 256, h or 256, bits) for w, h, _, _, bits, _, _ in group))
    if ico_path:
        with open(ico_path, "rb") as f:
            images = [data for _, data in ico_images(f.read())]
        same = images == [resources[(RT_ICON, entry[6], 1033)] for entry in group]
        lines.append("icon images: " + ("those of the .ico" if same else "other than the .ico's"))
    if (RT_VERSION, 1, 1033) in resources:
        file_version, product_version, strings = version_info(resources[(RT_VERSION, 1, 1033)])
        lines.append("version: file %s, product %s" % (".".join(map(str, file_version)),
                                                       ".".join(map(str, product_version))))
        lines += ["version text: %s=%s" % kv for kv in strings.items() if not kv[0].startswith("#")]
    manifest = resources[(RT_MANIFEST, 1, 1033)].decode("utf-8")
    level = manifest.split("level=", 1)[1][1:].split(manifest.split("level=", 1)[1][0], 1)[0]
    lines.append("execution level: " + level)
    return lines


if __name__ == "__main__":
    import sys
    print("\n".join(summary(*sys.argv[1:3])))
