"""A program tape, or memory, given back as MACRO source in Python: a small
tape's whole source written out, the field, the suite's program tapes and
random memory assembled back to exactly their words and start."""
import random

import pytest

import tapewise
from conftest import SOURCE

SPACEWAR = SOURCE / "tests" / "data" / "spacewar"


def words(*values):
    """Words as the reader takes them: three frames each, 0x80 and six
    bits, the highest first."""
    return bytes(b for w in values for b in (0x80 | w >> 12, 0x80 | (w >> 6) & 0o77, 0x80 | w & 0o77))


# dio 100, lac 100; dio 101, 5; jmp 100: the machine runs lac 100 and stops
# at 5.
SMALL = words(0o320100, 0o200100, 0o320101, 0o000005, 0o600100)

HOW_WRITTEN = (
    "/ The words the program reaches from its start are written as instructions,\n"
    "/ each address they refer to with a name. They are followed through jumps,\n"
    "/ both ways of a skip, calls and the word after them, and the word an xct\n"
    "/ runs; through an indirect word only where the tape loads it and no\n"
    "/ instruction run stores into it; and from 3, where a break goes, once an esm\n"
    "/ turns the sequence break on. The other words are octal, each with what it\n"
    "/ plainly is in a comment.\n")


def test_a_small_tapes_source_written_out():
    assert tapewise.program_source(SMALL, "tapes/small.rim") == (
        "source of small.rim\n"
        "/ The program of the tape small.rim, given back as MACRO source by tapewise.\n"
        "/ The tape is read-in pairs only, with no loader: they store the program, 2\n"
        "/ words, and their jmp starts it at 100.\n"
        "/ Assemble it with tapewise-asm --rim, which punches read-in pairs again.\n"
        + HOW_WRITTEN +
        "/ Faults: none.\n"
        "100/\n"
        "j0100,\tlac j0100\n"
        "\t5\n"
        "/ Cross-reference: each name, its address, and the lines that refer to it.\n"
        "/ j0100\t0100\t15 start\n"
        "start j0100\n")


def test_read_into_a_field_the_header_says_so():
    line = ("/ The tape was read into field 3 (30000-37777): the addresses here are the\n"
            "/ field's own, as a program's are, and the words are the same in every field.\n")
    field3 = tapewise.program_source(SMALL, field=3)
    assert line in field3
    # The two lines move the one that refers to j0100 from 16 to 18.
    assert field3.replace(line, "").replace("\t18 start", "\t16 start") == \
        tapewise.program_source(SMALL)


def test_memory_source():
    assert tapewise.memory_source({0o100: 0o600100}, 0o100, "loop") == (
        "loop\n"
        "/ A program of 1 word, which starts at 100.\n"
        + HOW_WRITTEN +
        "/ Faults: none.\n"
        "100/\n"
        "j0100,\tjmp j0100\n"
        "/ Cross-reference: each name, its address, and the lines that refer to it.\n"
        "/ j0100\t0100\t12 start\n"
        "start j0100\n")
    assert tapewise.memory_source({0o100: 0o600100}).endswith("\nstart\n")


@pytest.mark.parametrize("path, start, loader", [
    # The example's read-in pairs are its program; Spacewar!'s read-in part
    # is its loader, at 7751-7775.
    (SOURCE / "examples" / "program.rim", 0o100, range(0)),
    (SPACEWAR / "spacewar.rim", 4, range(0o7751, 0o7776)),
])
def test_each_program_tapes_source_assembles_into_its_program(path, start, loader):
    tape = path.read_bytes()
    assembly = tapewise.assemble(tapewise.program_source(tape, path.name), path.name)
    assert [m.formatted() for m in assembly.messages] == []
    assert assembly.start == start
    program = tapewise.read_program(tape)
    assert assembly.memory == {a: w for a, w in program.memory.items() if a not in loader}


@pytest.mark.parametrize("seed", range(10))
def test_random_memory_assembles_back(seed):
    rng = random.Random(seed)
    memory = {rng.randrange(0o10000): rng.randrange(0o1000000) for _ in range(200)}
    start = rng.randrange(0o10000)
    assembly = tapewise.assemble(tapewise.memory_source(memory, start, "random"))
    assert assembly.ok and assembly.start == start
    assert assembly.memory == memory
