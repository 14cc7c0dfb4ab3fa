#!/usr/bin/env python3
"""The Debian packages whose libraries the given programs and libraries link
against directly (their NEEDED entries), one per line; make_package.sh checks
them against runtime-packages. A library found nowhere, or in no package,
ends it with a sentence."""
import os
import re
import subprocess
import sys


def needed_sonames(path):
    dynamic = subprocess.run(["readelf", "-d", path], capture_output=True, text=True, check=True).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[(.+?)\]", dynamic)


def resolved_libraries(path):
    out = subprocess.run(["ldd", path], capture_output=True, text=True).stdout
    found = {}
    for line in out.splitlines():
        m = re.match(r"\s*(\S+) => (.+?)(?: \(0x[0-9a-f]+\))?$", line)
        if m:
            found[m.group(1)] = m.group(2)
            continue
        # The loader itself is named by its path alone.
        m = re.match(r"\s*(/\S+) \(0x[0-9a-f]+\)$", line)
        if m:
            found[os.path.basename(m.group(1))] = m.group(1)
    return found


def forms_of(path):
    """The names dpkg may know a file by on a merged-/usr system."""
    real = os.path.realpath(path)
    forms = set()
    for p in (path, real):
        forms.add(p)
        forms.add(p[len("/usr"):] if p.startswith("/usr/") else "/usr" + p)
    return forms


def main(objects):
    wanted = {}
    for obj in objects:
        libraries = resolved_libraries(obj)
        for soname in needed_sonames(obj):
            path = libraries.get(soname)
            if not path or path == "not found":
                sys.exit(f"{soname}, which {obj} needs, is not found on this computer.")
            wanted[path] = soname
    queries = sorted({form for path in wanted for form in forms_of(path)})
    answer = subprocess.run(["dpkg-query", "-S", *queries], capture_output=True, text=True).stdout
    owner_of = {}
    for line in answer.splitlines():
        packages, _, file = line.partition(": ")
        if file and "diversion" not in packages:
            owner_of[file] = packages.split(",")[0].split(":")[0].strip()
    packages = set()
    for path, soname in wanted.items():
        owners = [owner_of[f] for f in forms_of(path) if f in owner_of]
        if not owners:
            sys.exit(f"{path} ({soname}) belongs to no Debian package.")
        packages.add(owners[0])
    print("\n".join(sorted(packages)))


if __name__ == "__main__":
    main(sys.argv[1:])
