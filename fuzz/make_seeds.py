#!/usr/bin/env python3
"""Writes the seed corpora in fuzz/corpus/ from the samples and from rows of the tests.

Each seed is encoded as its target decodes its input (see the targets' first lines).
Run again after adding samples; the files are small and kept in the repository."""
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent
SAMPLES = sorted((ROOT / "samples").glob("*.rvl"))


def sample_lines(path):
    return path.read_bytes().decode("utf-8").splitlines()


VALID_TAIL = ['axiom="F"', 'rules={"F":"F+F"}', "iterations=2", "angle=90"]

# Definitions from the reader's test table: the edges of every key.
DEFINITIONS = [
    [],
    ["", "# a comment", "#", ""],
    ["   ", "  # indented comment"],
    ["origin=(,5)"] + VALID_TAIL,
    ["origin=(5,)"] + VALID_TAIL,
    ["origin=(1,2,3)"] + VALID_TAIL,
    ["origin=(1,2"] + VALID_TAIL,
    ["displacement=5", "origin=(1,2)"] + VALID_TAIL,
    ["displacement="] + VALID_TAIL,
    ['axiom="', 'rules={"F":"F"}', "iterations=1"],
    [' axiom = " F + F " ', 'rules={"F":"F"}', "iterations=1", "angle=90"],
    ['axiom="F*F"', 'rules={"F":"F"}', "iterations=1", "angle=9"],
    ['axiom="F"', 'rules={"F":"F",', "  # about G", '"G":"G"}', "iterations=1"],
    ['axiom="F"', 'rules={"F":"F",', '"G":"G"x', '"X":"X"}', "iterations=1"],
    ['axiom="F"', 'rules={"F":"F",', '"f":"f"}', "iterations=1"],
    ['axiom="F"', 'rules={"F":"F",', '"G":"G",', '"X":"X",'],
    ['axiom="F"', 'rules={"F":"F"}', "iterations=2147483647"],
    ['axiom="F"', 'rules={"F":"F"}', "iterations=" + "0" * 255 + "1"],
    ['axiom="F+F"', 'rules={"F":"F"}', "iterations=1", "angle=22,5"],
    ['axiom="F+F"', 'rules={"F":"F"}', "iterations=1", "angle=" + "9" * 250],
    ['axiom="F+F"', 'rules={"F":"F"}', "iterations=1", "angle=."],
    ['axiom="F"', 'rules={"F":"F",', '"+":"F",', '"-":"G"}', "iterations=1"],
    ["origin = ( 007 , 1000 )", "displacement=0010", 'axiom="F"', 'rules={"F":"FF"}',
     "iterations=3"],
]


def write(target, name, data):
    folder = HERE / "corpus" / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def lines_bytes(lines):
    return "\n".join(lines).encode("utf-8")


def reader_seeds():
    # First byte: the switches (1 f-move, 2 swap-turn, 4 colour codes, 8 comma separator);
    # second byte: where spaces go in the copy that must read the same.
    for path in SAMPLES:
        write("definition_reader", path.stem, bytes([4, 3]) + lines_bytes(sample_lines(path)))
    for i, lines in enumerate(DEFINITIONS):
        switches = [4, 0, 5, 6, 12][i % 5]
        write("definition_reader", f"table-{i:02}", bytes([switches, i]) + lines_bytes(lines))


def file_seeds():
    text = "\r\n".join(sample_lines(SAMPLES[0])).encode("utf-8")
    write("definition_file", "crlf", text + b"\r\n")
    write("definition_file", "lf-no-final-break", text.replace(b"\r\n", b"\n"))
    write("definition_file", "cr", text.replace(b"\r\n", b"\r"))
    write("definition_file", "utf8-mark", b"\xEF\xBB\xBF" + text + b"\r\n")
    short = 'axiom = "F" # \u00e9t\u00e9 \U0001F600\r\n'
    write("definition_file", "utf16le", b"\xFF\xFE" + short.encode("utf-16-le"))
    write("definition_file", "utf16be", b"\xFE\xFF" + short.encode("utf-16-be"))
    write("definition_file", "utf16le-odd", b"\xFF\xFE" + short.encode("utf-16-le") + b"x")
    write("definition_file", "utf16le-lone-surrogate",
          b"\xFF\xFE" + struct.pack("<4H", 0x41, 0xD800, 0x0D, 0xDC01))
    write("definition_file", "invalid-utf8", b'axiom = "F\xC3"\r\n\xE2\x82x\xFF\xED\xA0\x80\n')
    write("definition_file", "mark-only", b"\xEF\xBB\xBF")
    write("definition_file", "mark-twice", b"\xEF\xBB\xBF\xEF\xBB\xBFF\n")
    write("definition_file", "breaks", b"\r\n\r\r\n\n\n\r")
    write("definition_file", "empty", b"")


def edit_seeds():
    # First line: the x box (also the displacement box), second line: the y box.
    write("text_edits", "sample", b"7\n3\n" + lines_bytes(sample_lines(SAMPLES[0])))
    write("text_edits", "edges", lines_bytes([
        "123", "45",
        "origin = (5, 3) # start", "origin=(1,2)", "origin=(12", "origin=(,)", "Origin=(1,2)",
        "displacement = 5 # step", "displacement=", "DISPLACEMENT=3",
        "axiom = \"F1F\"  # 2", " axiom=\"F3\"", "rules={\"F\":\"F1\",", "# 5", "",
        "  \"G\":\"2G\"} # end 9", "iterations = 4", "angle = 60"]))
    write("text_edits", "colour-sample", b"\n\n" + lines_bytes(sample_lines(SAMPLES[0])))


def argument_seeds():
    # Arguments separated by NUL bytes; the scratch folder holds a.rvl (valid), b.rvl
    # (invalid), c.rvl (needs --x0, --y0, --displacement and --f-move) and the folder d.
    rows = [
        ["a.rvl"],
        ["--check", "a.rvl"],
        ["--expand", "--swap-turn", "a.rvl"],
        ["-o", "out.png", "a.rvl"],
        ["--scheme=black-on-white", "-o", "out.svg", "a.rvl"],
        ["--x0", "10", "--y0", "20", "--displacement", "5", "--f-move", "--expand", "c.rvl"],
        ["--no-color-codes", "--f-move", "--x0=1", "--y0=2", "--displacement=3", "c.rvl"],
        ["b.rvl"],
        ["d"],
        ["--help"],
        ["--", "-o"],
        ["-o", "d", "a.rvl"],
        ["-o", "missing.png", "a.rvl", "b.rvl"],
        ["--scheme", "purple", "a.rvl"],
        ["--output=out.png", "a.rvl"],
        ["-oout.svg", "--fit", "a.rvl"],
        ["--format", "svg", "-o", "-", "a.rvl"],
        ["-o", "d/", "a.rvl", "b.rvl", "c.rvl", "missing.rvl"],
        ["--format=svg", "-o", "d/", "--x0=1", "--y0=2", "--displacement=3", "c.rvl", "a.rvl"],
        ["-V"],
        ["-hV", "--bad"],
    ]
    for i, row in enumerate(rows):
        write("render_arguments", f"row-{i:02}", b"\0".join(a.encode() for a in row))


SYMBOLS = "FG+-VWXYZ0123456789"
ANGLES = [90.0, 60.0, 45.0, 25.7, 1000.0, 0.0, 120.0, 360.0]


def rewriting_seed(axiom, rules, iterations, angle, d=3, x0=30, y0=40, scheme=3, huge=0):
    # Rule count, iterations (below 128: modulo 7; from 128 on: 128 less), angle index, D - 2, x0 + 8, y0 + 8, scheme, huge iterations
    # index, then the axiom and each rule as a length and symbol indices.
    data = [len(rules) - 1, iterations, ANGLES.index(angle), d - 2, x0 + 8, y0 + 8, scheme, huge]
    data += [len(axiom)] + [SYMBOLS.index(s) for s in axiom]
    for variable, transformation in rules:
        data += [SYMBOLS.index(variable), len(transformation)]
        data += [SYMBOLS.index(s) for s in transformation]
    return bytes(data)


def rewriting_seeds():
    rows = {
        "koch": ("F++F", [("F", "F-F++F")], 3, 60.0),
        "dragon": ("FX", [("X", "X+YF+"), ("Y", "-FX-Y")], 6, 90.0),
        "sign-rules": ("F+", [("F", "F+G"), ("+", "-F"), ("-", "+")], 3, 45.0),
        "same-letter": ("FG", [("F", "GF"), ("F", "X"), ("G", "")], 4, 25.7),
        "vanishing": ("FX", [("F", "FX"), ("X", "")], 6, 1000.0),
        "cycle": ("FGV+", [("F", "G"), ("G", "V"), ("V", "F"), ("+", "-")], 5, 120.0),
        "colours": ("0F1F", [("F", "F2F+3")], 4, 90.0),
        "empty-axiom": ("", [("F", "FF")], 6, 90.0),
        "long-walk": ("F", [("F", "FFFFFF")], 6, 0.0),
        # Iterations of 128 and more are 128 less: deep generations of slow growth.
        "deep-linear": ("F", [("F", "FG"), ("G", "G+")], 128 + 90, 25.7),
        "deep-lasting": ("XF", [("X", "XV"), ("V", ""), ("F", "+F")], 128 + 120, 60.0),
    }
    for i, (name, (axiom, rules, iterations, angle)) in enumerate(rows.items()):
        write("rewriting", name,
              rewriting_seed(axiom, rules, iterations, angle, 2 + i % 4, i * 7 % 64, i * 5 % 48,
                             i % 4, i % 5))
    # With branches: after the rules a byte 1, then for the axiom and each rule two pairs of
    # bracket places (open before, close after), then the heading index.
    branched = {
        "plant": ("X", [("X", "F+X-X"), ("F", "FF")], 4, 25.7, [0, 9, 0, 0, 1, 2, 3, 1, 0, 0, 1, 0],
                  1),
        "nested-colours": ("F1F", [("F", "F2+F")], 3, 45.0, [1, 1, 0, 5, 2, 1, 1, 1], 2),
    }
    for i, (name, (axiom, rules, iterations, angle, places, heading)) in enumerate(
            branched.items()):
        write("rewriting", name,
              rewriting_seed(axiom, rules, iterations, angle, 3 + i, 30, 60, 3 - i, 0)
              + bytes([1] + places + [heading]))


if __name__ == "__main__":
    rewriting_seeds()
    reader_seeds()
    file_seeds()
    edit_seeds()
    argument_seeds()
