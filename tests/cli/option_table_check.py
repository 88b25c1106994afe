#!/usr/bin/python3
"""Checks that the manual page and docs/command-line.md list the options of the
command line's option table, as `hrfplot --help` prints it (grouped by
category, made from the table).

    option_table_check.py --hrfplot BIN --man hrfplot.1
    option_table_check.py --hrfplot BIN --docs docs/command-line.md

--man: every option --help lists is in the manual page once, in its OPTIONS
section, under the subsection of --help's heading ("Options" is the section
itself), and the page lists no other. --docs: every option the page names is
one --help lists, and every option --help lists is named on the page.
Prints what is wrong and exits with 1, or prints one line and exits with 0.
"""
import argparse
import re
import subprocess
import sys

HEADING = re.compile(r"^(\S.*):$")
# An entry two spaces in: "  --tr=SECONDS  help" or "  -h, --help  help".
ENTRY = re.compile(r"^  (-\S.*?)(?:  |$)")
LONG_NAME = re.compile(r"--([a-z0-9]+(?:-[a-z0-9]+)*)")
# An option named in prose: "--name", not inside a longer word or an anchor
# ("#designs-from-events---events").
DOCS_NAME = re.compile(r"(?<![\w-])--([a-z][a-z0-9]*(?:-[a-z0-9]+)*)")
# What --help lists after the options: not options.
NOT_OPTIONS = {"Arguments", "Examples"}


def help_options(hrfplot):
    """{option name: heading} from --help, and the names listed twice."""
    text = subprocess.run([hrfplot, "--help"], check=True, capture_output=True, text=True).stdout
    options, twice, heading = {}, [], None
    for line in text.splitlines():
        match = HEADING.match(line)
        if match:
            heading = match.group(1)
            continue
        entry = ENTRY.match(line)
        if not entry or heading is None or heading in NOT_OPTIONS:
            continue
        for name in LONG_NAME.findall(entry.group(1)):
            if name in options:
                twice.append(name)
            options[name] = heading
    return options, twice


def man_options(path):
    """[(option name, section, subsection or None)] for each .TP entry of the page."""
    entries, section, subsection = [], None, None
    lines = open(path, encoding="utf-8").read().splitlines()
    for i, line in enumerate(lines):
        if line.startswith(".SH "):
            section, subsection = line[4:].strip('"'), None
        elif line.startswith(".SS "):
            subsection = line[4:].strip('"').rstrip(":")
        elif line == ".TP" and i + 1 < len(lines) and lines[i + 1].startswith("\\fB\\-"):
            term = re.sub(r"\\f.|\\,|\\/", "", lines[i + 1]).replace("\\-", "-")
            for name in LONG_NAME.findall(term.split("=")[0] if "=" in term else term):
                entries.append((name, section, subsection))
    return entries


def check_man(options, path):
    problems = []
    seen = {}
    for name, section, subsection in man_options(path):
        if name in seen:
            problems.append(f"--{name} is in the manual page twice")
        seen[name] = (section, subsection)
    for name, heading in options.items():
        expected = ("OPTIONS", None if heading == "Options" else heading)
        if name not in seen:
            problems.append(f"--{name} (under {heading} in --help) is not in the manual page")
        elif seen[name] != expected:
            problems.append(f"--{name} is under {seen[name]} in the manual page, {expected} in --help")
    for name in seen.keys() - options.keys():
        problems.append(f"the manual page lists --{name}, which --help does not")
    return problems


def check_docs(options, path):
    named = set(DOCS_NAME.findall(open(path, encoding="utf-8").read()))
    problems = [f"{path} names --{name}, which is not an option" for name in sorted(named - options.keys())]
    problems += [f"{path} does not name --{name} ({options[name]})" for name in sorted(options.keys() - named)]
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--hrfplot", required=True)
    parser.add_argument("--man")
    parser.add_argument("--docs")
    arguments = parser.parse_args()
    options, twice = help_options(arguments.hrfplot)
    problems = [f"--help lists --{name} twice" for name in twice]
    if len(options) < 2:
        problems.append("--help lists no options")
    if arguments.man:
        problems += check_man(options, arguments.man)
    if arguments.docs:
        problems += check_docs(options, arguments.docs)
    for problem in problems:
        print(f"option_table_check: {problem}", file=sys.stderr)
    if problems:
        return 1
    print(f"option_table_check: {len(options)} options, each where it belongs")
    return 0


if __name__ == "__main__":
    sys.exit(main())
