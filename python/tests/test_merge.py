"""Reads of one tape merged in Python: a frame misread in one of three
reads outvoted, two reads that disagree on a text tape undecided, two of
a program tape decided by a block's checksum, and reads refused."""
import pytest

import tapewise
from conftest import SOURCE

SPACEWAR = (SOURCE / "tests" / "data" / "spacewar" / "spacewar.rim").read_bytes()
# Leader of four blank frames, 24 frames 81 to 98, trailer of four.
TAPE = bytes(4) + bytes(range(0x81, 0x99)) + bytes(4)


def misread(tape, frame, value):
    read = bytearray(tape)
    read[frame] = value
    return bytes(read)


def test_a_misread_frame_is_outvoted():
    merged = tapewise.merge_reads([TAPE, misread(TAPE, 7, 0xA4), bytearray(TAPE)])
    assert merged.tape == TAPE
    assert merged.decided and merged.undecided == 0
    [place] = merged.places
    assert (place.region, place.frame, place.taken, place.decision) == (
        "body", 7, b"\x84", "majority")
    assert [(read.has, read.frames) for read in place.reads] == [
        ("frames", b"\x84"), ("frames", b"\xa4"), ("frames", b"\x84")]
    assert (place.agreeing, place.voting) == (2, 3)
    assert str(place) == "frame 7: reads 1,3 have 0x84, read 2 has 0xa4: took 0x84 (2 of 3)"


def test_two_reads_of_a_text_tape_that_disagree_are_undecided():
    merged = tapewise.merge_reads([misread(TAPE, 7, 0xA4), memoryview(TAPE)])
    assert merged.tape == misread(TAPE, 7, 0xA4)
    assert not merged.decided and merged.undecided == 1
    assert [str(place) for place in merged.places] == [
        "frame 7: read 1 has 0xa4, read 2 has 0x84: took 0xa4 (undecided: read 1's)"]


def test_a_blocks_checksum_decides_between_two_reads():
    # Frame 800 of spacewar.rim, 0x81, is in block 5.
    assert SPACEWAR[800] == 0x81
    merged = tapewise.merge_reads([misread(SPACEWAR, 800, 0x83), SPACEWAR])
    assert merged.tape == SPACEWAR
    [place] = merged.places
    assert (place.decision, place.block, place.program, place.chosen_read) == (
        "checksum", 5, 0, 1)


def test_reads_that_are_not_bytes_are_refused():
    with pytest.raises(TypeError, match=r"reads\[1\] must be a contiguous bytes-like object"):
        tapewise.merge_reads([TAPE, "text"])
    with pytest.raises(TypeError):
        tapewise.merge_reads(7)
