"""The assembler in Python: spacewar's source into spacewar's memory, a
source's errors, the tape that loads itself, and memory listings."""
import pytest

import tapewise
from conftest import SOURCE

SPACEWAR = SOURCE / "tests" / "data" / "spacewar"
# spacewar.rim's own loader, which its read-in part loads: not the program.
SPACEWAR_LOADER = range(0o7751, 0o7776)


def test_spacewar_gives_the_memory_of_its_tape():
    text = (SPACEWAR / "spacewar.mac").read_bytes()
    assembly = tapewise.assemble(text, "spacewar.mac")
    assert assembly.ok, [m.formatted() for m in assembly.messages]
    assert assembly.start == 4
    tape = tapewise.read_program((SPACEWAR / "spacewar.rim").read_bytes())
    program = {a: w for a, w in tape.memory.items() if a not in SPACEWAR_LOADER}
    assert assembly.memory == program
    # Its own tape loads the same program, with tapewise's loader at
    # 7741-7775 (29 words) in the read-in part.
    again = tapewise.read_program(assembly.tape)
    assert again.intact and again.start == 4
    assert again.parts[0].first_address == 0o7741 and again.parts[0].words == 29
    assert {a: w for a, w in again.memory.items() if not 0o7741 <= a <= 0o7775} == program


def test_files_are_read_one_after_another():
    assembly = tapewise.assemble([("a.mac", "two files\n100/\n\tlaw 5\n"),
                                  ("b.mac", b"\thlt\n\tstart 100\n")])
    assert assembly.ok
    assert assembly.memory == {0o100: 0o700005, 0o101: 0o760400}
    assert assembly.start == 0o100
    assert [(line.file, line.location, line.word) for line in assembly.listing
            if line.word is not None] == [("a.mac", 0o100, 0o700005), ("b.mac", 0o101, 0o760400)]


def test_an_error_source_gives_its_messages_and_no_tape():
    assembly = tapewise.assemble("bad\n100/\n\tlac x\n\tstart 100\n", "bad.mac")
    assert not assembly.ok
    assert assembly.tape is None
    (message,) = [m for m in assembly.messages if m.severity == "error"]
    assert (message.file, message.line, message.column) == ("bad.mac", 3, 6)
    assert message.formatted().startswith("bad.mac:3:6: error: ")


def test_symbols_are_name_and_value():
    assembly = tapewise.assemble("syms\n100/\nb,\tlaw a\na,\thlt\nc=7\n\tstart b\n")
    assert sorted(assembly.symbols) == [("a", 0o101, "tag"), ("b", 0o100, "tag"),
                                        ("c", 7, "parameter")]


def test_memory_listing_read_back():
    read = tapewise.read_memory_listing("100:\t700005\n101:\t760400\n102 1\n", "dump")
    assert not read.ok and read.start is None
    assert read.memory == {0o100: 0o700005, 0o101: 0o760400}
    assert [m.formatted() for m in read.messages] == [
        "dump:3:4: error: expected ':' after the address, found ' '"]


def test_punch_loader_tape_refuses_a_program_with_no_room():
    # The block: dio 100, dio 101, 760400 and the checksum 320100 + 320101 +
    # 760400 = 1620601, folded 620602; jmp 100; no trailer.
    tape = tapewise.punch_loader_tape({0o100: 0o760400}, 0o100, leader=0, trailer=0)
    assert tape[-15:] == bytes.fromhex("9A8180 9A8181 BE8480 B28682 B08180")
    with pytest.raises(ValueError, match="leaves no 29 free addresses"):
        tapewise.punch_loader_tape({a: 0 for a in range(0, 0o10000, 0o20)}, 0)
    with pytest.raises(TypeError, match="source must be"):
        tapewise.assemble(5)
