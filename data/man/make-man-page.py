#!/usr/bin/env python3
"""Writes a manual page from its template and the program's own --help texts.

The template (roff) holds what the help does not say: description, files, exit status,
examples. Placeholders filled here:
  @VERSION@   the program's version
  @USAGE@     the program's --help, as text and option lists
  @COMMANDS@  one subsection per command listed under "Commands:" in the --help, each
              made from "PROGRAM COMMAND --help"
  @EXAMPLES@  the template's example blocks (each opened by a line '.\\" example: COMMAND')
              of the commands the program has, in their order; a command without a block
              gets one made from its usage line

So the options and commands in the page are always those of the program that is built.

Usage: make-man-page.py PROGRAM TEMPLATE OUTPUT VERSION
Writes OUTPUT and its compressed copy OUTPUT.gz (the form in which pages are installed).
"""

import gzip
import re
import subprocess
import sys

OPTION_LINE = re.compile(r"^ {1,8}(-\S.*?)(?: {2,}(\S.*))?$")


def escape(text):
    """Text for roff: backslashes and leading control characters made literal."""
    text = text.replace("\\", "\\e")
    if text.startswith((".", "'")):
        text = "\\&" + text
    return text


def option_term(term):
    """An option's synopsis in bold with its value names in italics; hyphens as minus signs."""
    words = []
    for word in term.split(" "):
        if word.startswith("-"):
            parts = word.split(",")
            words.append(",".join("\\fB" + escape(p).replace("-", "\\-") + "\\fR" if p else "" for p in parts))
        elif word:
            words.append("\\fI" + escape(word) + "\\fR")
    return " ".join(words)


def help_to_roff(text):
    """The lines of a --help text: option lines become tagged paragraphs, other lines flow."""
    out = []
    paragraph = []
    in_option = False

    def flush():
        if paragraph:
            out.append(".PP")
            out.extend(escape(line) for line in paragraph)
            paragraph.clear()

    for raw in text.splitlines():
        line = raw.rstrip()
        if not line:
            flush()
            in_option = False
            continue
        match = OPTION_LINE.match(line)
        if match:
            flush()
            out.append(".TP")
            out.append(option_term(match.group(1).strip()))
            if match.group(2):
                out.append(escape(match.group(2)))
            in_option = True
        elif in_option and line.startswith("    "):
            out.append(escape(line.strip()))
        elif line.startswith("Usage: "):
            flush()
            out.append(".PP")
            out.append("\\fB" + escape(line[len("Usage: "):]) + "\\fR")
            out.append(".br")
            in_option = False
        else:
            in_option = False
            paragraph.append(line.strip())
    flush()
    return out


def run_help(program, *args):
    result = subprocess.run([program, *args, "--help"], capture_output=True, text=True, check=True)
    return result.stdout


def commands_of(help_text):
    """(name, summary) of each line in the "Commands:" block of the top-level help."""
    commands = []
    in_block = False
    for line in help_text.splitlines():
        if line.strip().lower() == "commands:":
            in_block = True
            continue
        if in_block:
            match = re.match(r"^ {1,8}([a-z][\w-]*)(?: {2,}(.*))?$", line)
            if not match:
                if line.strip():
                    break
                continue
            commands.append((match.group(1), (match.group(2) or "").strip()))
    return commands


def strip_commands_block(help_text):
    """The top-level help without its "Commands:" block (the page lists them in full)."""
    lines = []
    in_block = False
    for line in help_text.splitlines():
        if line.strip().lower() == "commands:":
            in_block = True
            continue
        if in_block and line.startswith(" ") and not line.lstrip().startswith("-"):
            continue
        in_block = False
        lines.append(line)
    return "\n".join(lines)


def example_blocks(template_lines):
    """The template without its example blocks, and the blocks by command."""
    kept, blocks, current = [], {}, None
    for line in template_lines:
        match = re.match(r'^\.\\" example: (\S+)$', line)
        if match:
            current = match.group(1)
            blocks[current] = []
            continue
        if current is not None and (line.startswith(".SH") or line.startswith("@")):
            current = None
        if current is not None:
            blocks[current].append(line)
        else:
            kept.append(line)
    return kept, blocks


def usage_example(program, command, help_text):
    """An example made from a command's usage line: its words up to the first option."""
    name = program.rsplit("/", 1)[-1]
    for line in help_text.splitlines():
        if line.startswith("Usage: "):
            words = []
            for word in line[len("Usage: "):].split():
                if word.startswith("["):
                    break
                words.append(word)
            call = " ".join(words).replace("FILE", "sales.mdb")
            break
    else:
        call = "%s %s sales.mdb" % (name, command)
    return [".TP", "\\fB" + escape(call).replace("-", "\\-") + "\\fR", "Runs the %s command on sales.mdb." % command]


def main():
    program, template, output, version = sys.argv[1:5]
    with open(template, encoding="utf-8") as f:
        lines = f.read().splitlines()
    lines, examples = example_blocks(lines)

    top_help = run_help(program)
    commands = commands_of(top_help)
    command_help = {name: run_help(program, name) for name, _ in commands}

    page = []
    for line in lines:
        if line == "@USAGE@":
            page.extend(help_to_roff(strip_commands_block(top_help) if commands else top_help))
        elif line == "@COMMANDS@":
            for name, summary in commands:
                page.append(".SS " + escape(name))
                if summary:
                    page.append(".PP")
                    page.append(escape(summary[0].upper() + summary[1:]) + ("" if summary.endswith(".") else "."))
                page.extend(help_to_roff(command_help[name]))
        elif line == "@EXAMPLES@":
            names = [name for name, _ in commands] or list(examples)
            for name in names:
                page.extend(examples.get(name) or usage_example(program, name, command_help.get(name, "")))
        else:
            page.append(line.replace("@VERSION@", version))
    text = ("\n".join(page) + "\n").encode("utf-8")
    with open(output, "wb") as f:
        f.write(text)
    # No name or time in the gzip header, so the same page gives the same bytes.
    with open(output + ".gz", "wb") as raw, gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=0) as f:
        f.write(text)


if __name__ == "__main__":
    main()
