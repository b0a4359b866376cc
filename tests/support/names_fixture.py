"""The names fixture (tests/archive/fixtures/names.zip and names.json) as the name tests
compare it: the members names.json expects, and what a folder holds after extraction."""
import json
import os


def expected_members(fixtures):
    """Member name -> contents, as names.json in the folder fixtures gives them."""
    with open(os.path.join(fixtures, "names.json"), encoding="utf-8") as f:
        return {m["name"]: m["contents"].encode() for m in json.load(f)}


def files_under(root):
    """Relative name -> contents of every file below root; names must be UTF-8."""
    found = {}
    for folder, _, names in os.walk(os.fsencode(root)):
        for name in names:
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, os.fsencode(root)).decode("utf-8").replace(os.sep, "/")
            with open(path, "rb") as f:
                found[rel] = f.read()
    return found
