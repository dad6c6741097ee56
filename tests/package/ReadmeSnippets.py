#!/usr/bin/env python3
"""Compiles and links every ```cpp block of the README's host section against an installed package, with SDL2 and
GTK 3. Each block follows a line <!-- compiled in: NAME -->; readme/NAME.cpp.in wraps it where its line `// snippet`
stands. The block's #include lines go to the top of the file, so a block that needs one must show it. Errors name
the README's lines.

usage: ReadmeSnippets.py <README.md> <installed prefix> <work folder>
"""
import concurrent.futures
import os
import re
import shlex
import shutil
import subprocess
import sys

SECTION = "## How a host embeds it"
CONTEXTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "readme")
TAG = re.compile(r"<!--\s*compiled in:\s*(\S+)\s*-->")


def blocks(readme):
    """(first line number, context name or None, lines) of each cpp block in the section."""
    lines = open(readme, encoding="utf-8").read().split("\n")
    if SECTION not in lines:
        sys.exit("%s has no section \"%s\"" % (readme, SECTION))
    start = lines.index(SECTION)
    end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith("## ")), len(lines))
    found, i = [], start
    while i < end:
        if lines[i].strip() == "```cpp":
            before = next((lines[j] for j in range(i - 1, start, -1) if lines[j].strip()), "")
            tag = TAG.fullmatch(before.strip())
            close = lines.index("```", i + 1)
            found.append((i + 2, tag.group(1) if tag else None, lines[i + 1:close]))
            i = close
        i += 1
    return found


def source(readme, first, context, body):
    """The context's file with the block in place of its marker, under #line so errors name the README."""
    where = lambda n: '#line %d "%s"' % (n, readme)
    includes = [s for n, line in enumerate(body, first) if line.startswith("#include") for s in (where(n), line)]
    code = [where(first)] + [("" if line.startswith("#include") else line) for line in body]
    path = os.path.join(CONTEXTS, context + ".cpp.in")
    out = includes + ['#line 1 "%s"' % path]
    for n, line in enumerate(open(path, encoding="utf-8").read().split("\n"), 1):
        out += code + ['#line %d "%s"' % (n + 1, path)] if line.strip() == "// snippet" else [line]
    return "\n".join(out)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    readme, prefix, work = (os.path.abspath(a) for a in sys.argv[1:4])
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    problems, units = [], []
    found = blocks(readme)
    if not found:
        sys.exit("%s: the section \"%s\" has no ```cpp block" % (readme, SECTION))
    known = sorted(name[:-len(".cpp.in")] for name in os.listdir(CONTEXTS))
    for first, context, body in found:
        head = "%s:%d: the block beginning `%s`" % (readme, first, body[0] if body else "")
        if not context:
            problems.append(head + " has no <!-- compiled in: NAME --> line before it")
        elif context not in known:
            problems.append("%s names the context '%s'; %s has %s" % (head, context, CONTEXTS, ", ".join(known)))
        else:
            name = os.path.join(work, "readme-%d-%s" % (first, context))
            with open(name + ".cpp", "w", encoding="utf-8") as f:
                f.write(source(readme, first, context, body))
            units.append((head, context, name))
    env = dict(os.environ, PKG_CONFIG_PATH=os.path.join(prefix, "lib", "pkgconfig"))
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "VelkAgent", "sdl2", "gtk+-3.0"], env=env,
                           check=True, capture_output=True, text=True).stdout
    # The toolkits' own headers are not ours to keep warning-free.
    flags = [("-isystem" + f[2:]) if f.startswith("-I") else f for f in shlex.split(flags)]

    def build(unit):
        head, context, name = unit
        done = subprocess.run(["c++", "-std=c++20", "-Wall", "-Wextra", "-Werror", name + ".cpp", *flags,
                               "-o", name], capture_output=True, text=True)
        return None if done.returncode == 0 else "%s does not build in '%s':\n%s" % (head, context, done.stderr)

    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
        problems += [p for p in pool.map(build, units) if p]
    for problem in problems:
        print(problem)
    print("README snippets: %d of %d blocks build and link" % (len(found) - len(problems), len(found)))
    return 1 if problems else 0


sys.exit(main())
