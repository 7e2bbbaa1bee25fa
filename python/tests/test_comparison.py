"""Two tapes compared in Python: spacewar.rim against a copy with one word
patched, a damaged tape, two text tapes, a program against a text, and
the options refused."""
import pytest

import tapewise
from conftest import SOURCE

SPACEWAR = (SOURCE / "tests" / "data" / "spacewar" / "spacewar.rim").read_bytes()

# dio 100, 200101 (lac 101); dio 101, 600100 (jmp 100); jmp 100.
PAIRS = bytes.fromhex("9a8180 908181 9a8181 b08180 b08180")
# The same program behind a loader (dio 7700, 777777, jmp 7700) in a block
# whose checksum is punched 640405, where its words add up to 640404.
BAD_BLOCK = bytes.fromhex("9abf80 bfbfbf b0bf80 9a8180 9a8182 908181 b08180 b48485 b08180")


def test_spacewar_against_a_patched_copy_names_the_word():
    # Frame 542 is the first of the word at 101, 422767 (sub 2767); A0
    # makes it 402767 (add 2767), its block's checksum mended.
    assert SPACEWAR[542:545] == bytes.fromhex("a297b7")
    patched = bytearray(SPACEWAR)
    patched[542] = 0xA0
    comparison = tapewise.compare_tapes(SPACEWAR, tapewise.mend_checksums(patched))
    assert comparison.kind == "programs"
    assert not comparison.same and not comparison.unsure
    assert [(w.address, w.word_a, w.word_b, w.instruction_a, w.instruction_b)
            for w in comparison.words] == [(0o101, 0o422767, 0o402767, "SUB 2767", "ADD 2767")]
    assert comparison.program_a.loader_words == 21 and comparison.program_a.start == 4
    assert comparison.describe("spacewar.rim", "patched.rim").endswith(
        "word: 101: A 422767 SUB 2767, B 402767 ADD 2767\nresult: different\n")


def test_a_damaged_tape_leaves_the_sameness_unsure():
    comparison = tapewise.compare_tapes(PAIRS, BAD_BLOCK)
    assert comparison.same and comparison.unsure
    assert comparison.kind_b == "damaged_program"
    assert comparison.program_b.damaged and not comparison.program_a.damaged
    assert [str(fault) for fault in comparison.program_b.faults] == [
        "frame 21: block 1: checksum 640405 punched, 640404 computed"]
    assert str(comparison).endswith("result: same, unsure: B is damaged\n")


def test_two_text_tapes_give_a_unified_diff():
    # "a\n" and "b\n" punched: 31 (a), 32 (b), BF the line feed, 0B closing.
    comparison = tapewise.compare_tapes(bytes.fromhex("31bf0b"), bytes.fromhex("32bf0b"))
    assert comparison.kind == "texts"
    assert comparison.text_diff == "@@ -1,2 +1,2 @@\n-a\n+b\n @\n\\ No newline at end of file\n"
    assert not comparison.coarse


def test_a_program_and_a_text_are_compared_frame_by_frame():
    comparison = tapewise.compare_tapes(bytes.fromhex("31bf0b"), PAIRS)
    assert comparison.kind == "frames"
    assert [(f.frame, f.frame_a, f.frame_b) for f in comparison.frames] == [
        (0, 0x31, 0x9A), (1, 0xBF, 0x81), (2, 0x0B, 0x80)]
    assert (comparison.frames_in_a, comparison.frames_in_b, comparison.more_frames) == (3, 15, 0)


def test_the_options():
    assert tapewise.compare_tapes(PAIRS, PAIRS, read_as="texts").kind == "texts"
    assert tapewise.compare_tapes(PAIRS, PAIRS, field=2).program_a.start == 0o20100
    with pytest.raises(ValueError):
        tapewise.compare_tapes(PAIRS, PAIRS, read_as="program")
    with pytest.raises(ValueError):
        tapewise.compare_tapes(PAIRS, PAIRS, field=16)
    with pytest.raises(TypeError):
        tapewise.compare_tapes(PAIRS, PAIRS, "texts")
