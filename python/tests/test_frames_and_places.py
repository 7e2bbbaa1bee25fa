"""What each frame means (FrameReader, program_frames), where each byte of
a job goes (Places), a kernel for one converter, and the kinds' ids: each
against cases written out from what the library says of them."""
import copy
import random
import threading

import pytest

import tapewise


def text_ids(meanings):
    return [tapewise.text_meaning_ids[m] for m in meanings.text]


def list_ids(meanings):
    return [tapewise.list_meaning_ids[m] for m in meanings.listing]


# Shift up, H, shift down, i, a frame of bit 7 alone; then blank, two holes
# (even parity), bit 6 alone, and bits 7, 6 and 0; the closing frame.
FRAMES = bytes.fromhex("bc 38 ba b9 80  00 03 40 c1 0b")


def test_frame_meanings():
    meanings = tapewise.frame_meanings(FRAMES)
    assert len(meanings) == 10
    assert text_ids(meanings) == [
        "shift_up", "character", "shift_down", "character", "character",
        "blank", "bad_parity", "bit6", "bit6", "closing"]
    assert meanings.character == b"\0H\0i \0\0\0\0@"
    assert list_ids(meanings) == [
        "word_first", "dot", "word_second", "word_third", "word_first",
        "dot", "dot", "dot", "skipped", "dot"]
    # A frame's word is the number of whole words before it.
    assert meanings.word.tolist() == [0, 0, 0, 0, 1, 1, 1, 1, 1, 1]
    assert list(meanings.bits) == [0o74, 0o70, 0o72, 0o71, 0o00, 0o00, 0o03, 0o00, 0o01, 0o13]


def test_frame_reader_in_pieces():
    """Cut anywhere, the case and the word carry on; a copy reads on from
    where it was, and skip() carries on as read() would."""
    reader = tapewise.FrameReader()
    first = reader.read(FRAMES[:1])  # the shift up
    kept = reader.copy()
    again = copy.copy(reader)
    rest = reader.read(FRAMES[1:])
    assert text_ids(first) + text_ids(rest) == text_ids(tapewise.frame_meanings(FRAMES))
    assert (kept.read(b"\x38").character, again.read(b"\x38").character) == (b"H", b"H")
    skipping = tapewise.FrameReader()
    skipping.skip(bytes.fromhex("bc 83 85"))  # upper case; one word, of these three
    meanings = skipping.read(bytes.fromhex("38 bf"))  # H, and the carriage return
    assert (meanings.character, meanings.word.tolist()) == (b"H\n", [1, 1])


# A made text tape: four blank frames of leader; a title, "HIT" drawn in
# holes a column to a frame (H as FF 88 88 FF, I as 81 FF 81, T as 80 80
# FF 80 80, whose 80s read as spaces), a blank frame between letters;
# sixteen blank frames; "Hi" and the closing frame; three blank frames, a
# "1" after the closing frame, one more blank frame.
TITLED = bytes.fromhex(
    "00000000 ff8888ff 00 81ff81 00 8080ff8080" + "00" * 16 + "bc38bab90b 000000 01 00")


def test_a_text_tapes_ends():
    assert tapewise.text_title(TITLED) == (4, 18)
    assert tapewise.text_title(b"\0\xbc\x38\x0b") is None
    meanings = tapewise.frame_meanings(TITLED)
    assert text_ids(meanings) == (
        ["leader"] * 4 + ["leader_title"] * 14 + ["leader"] * 16
        + ["shift_up", "character", "shift_down", "character", "closing",
           "trailer", "trailer", "trailer", "after_closing", "trailer"])
    # The title's 80s are no spaces; the "1" after the closing frame is read.
    assert meanings.character.replace(b"\0", b"") == b"Hi@1"
    told = tapewise.FrameReader((4, 18)).read(TITLED)
    assert told.text == meanings.text
    assert tapewise.text_meaning_ids[tapewise.FrameReader().read(TITLED).text[13]] == "character"
    with pytest.raises(ValueError):
        tapewise.FrameReader((5, 4))

    tape = tapewise.read_text_tape(TITLED)
    assert tape.counts.as_dict() == {
        "input_frames": 44, "leader_frames": 34, "title_frames": 14, "text_frames": 5,
        "trailer_frames": 4, "after_closing_frames": 1, "characters": 3, "shift_frames": 2,
        "carriage_return_frames": 0, "closing_frames": 1, "blank_frames": 0,
        "bad_parity_frames": 0, "bit6_frames": 0, "no_character_frames": 0}
    assert (tape.title, tape.text_first_frame, tape.closing_frame) == ((4, 18), 34, 38)
    assert tape.first_frames == {
        "bad_parity": [], "bit6": [], "no_character": [], "after_closing": [42]}
    assert not tape.intact
    # "Hi" after two blank frames, a frame of bad parity (B1), no closing frame.
    cut = tapewise.read_text_tape(bytes.fromhex("0000 bc38bab9 b1"))
    assert (cut.closing_frame, cut.intact, cut.first_frames["bad_parity"]) == (None, False, [6])


# A loader read in (dio 100, hlt, jmp 100), then a block for 200 and 201
# (dio 200, dio 202, 1, 2, checksum 320200 + 320202 + 1 + 2 = 640405), jmp 200
# and a blank frame.
BLOCK_TAPE = bytes.fromhex(
    "9a8180 be8480 b08180  9a8280 9a8282 808081 808082 b48485  b08280  00")


def test_program_frames():
    frames = tapewise.program_frames(BLOCK_TAPE, field=1)
    words = [
        ("read_in_dio", 0o320100, 0o10100), ("read_in_word", 0o760400, 0o10100),
        ("read_in_jmp", 0o600100, 0o10100), ("block_first", 0o320200, 0o10200),
        ("block_end", 0o320202, 0o10202), ("block_word", 0o000001, 0o10200),
        ("block_word", 0o000002, 0o10201), ("checksum", 0o640405, 0),
        ("start", 0o600200, 0o10200)]
    expected = [(meaning, place, word, address)
                for meaning, word, address in words for place in range(3)]
    expected.append(("skipped", 255, 0, 0))
    assert len(frames) == len(BLOCK_TAPE) == 28
    assert list(zip([tapewise.program_frame_meaning_ids[m] for m in frames.meaning],
                    frames.place, frames.word, frames.address)) == expected
    assert frames.bits == bytes(frame & 0o77 for frame in BLOCK_TAPE)


@pytest.mark.parametrize("job, options, data, ends", [
    ("encode", {}, b"Hi", [2, 4]),  # BC 38, then BA B9
    ("encode", {"leader": 3}, b"Hi", [5, 7]),  # the leader is 0 to 3
    ("decode", {}, bytes.fromhex("bc 38 ba b9"), [0, 1, 1, 2]),  # "H", "i"
    # "010203  " after the word, "\n\n." after the first dot: a new line.
    ("list", {}, b"\x81\x82\x83\0\0", [0, 0, 8, 11, 12]),
    # With perline 0 each word fills its line: "010203\n", no spaces.
    ("list", {"perline": 0, "gap": 0}, b"\x81\x82\x83\x81\x82\x83", [0, 0, 7, 7, 7, 14]),
    # The space after the six digits gives the word's frames 81 82 83.
    ("unlist", {}, b"010203  ", [0, 0, 0, 0, 0, 0, 3, 3]),
])
def test_places(job, options, data, ends):
    places = tapewise.Places(job, **options)
    assert places.read(data).tolist() == ends
    assert places.offset == ends[-1]
    assert places.job == job and places.error is None


def test_places_in_pieces():
    places = tapewise.Places("encode", leader=3)
    assert places.offset == 3
    places.skip(b"Hi")
    kept = places.copy()
    assert places.offset == kept.offset == 7
    # "!" is upper case: a shift up, then its frame.
    assert places.read(b"!").tolist() == kept.read(b"!").tolist() == [9]
    assert copy.copy(places).offset == 9


def test_places_of_a_listing_gone_wrong():
    places = tapewise.Places("unlist")
    assert places.read(b"010203  x7").tolist() == [0, 0, 0, 0, 0, 0, 3, 3, 3, 3]
    assert (places.error.line, places.error.column) == (1, 9)


@pytest.mark.parametrize("job, options, message", [
    ("punch", {}, "job must be 'encode', 'decode', 'list' or 'unlist', not 'punch'"),
    ("decode", {"leader": 2}, "leader and trailer are options of 'encode', not of 'decode'"),
    ("encode", {"gap": 0}, "perline and gap are options of 'list', not of 'encode'"),
    ("list", {"kernel": "no such kernel"}, "no kernel"),
])
def test_places_refused(job, options, message):
    with pytest.raises(ValueError, match=message):
        tapewise.Places(job, **options)


STREAMS = [
    (lambda kernel: tapewise.Encoder(leader=1, kernel=kernel), lambda d: tapewise.encode(d, 1)),
    (lambda kernel: tapewise.Decoder(kernel=kernel), tapewise.decode),
    (lambda kernel: tapewise.Lister(3, 0, kernel=kernel), lambda d: tapewise.list(d, 3, 0)),
]


@pytest.mark.parametrize("make, whole", STREAMS, ids=["Encoder", "Decoder", "Lister"])
def test_a_kernel_for_one_converter(make, whole):
    data = random.Random(7).randbytes(5000)
    for name in tapewise.kernels():
        stream = make(name)
        assert stream.write(data) + stream.close() == whole(data), name
    with pytest.raises(ValueError, match='no kernel "mmx" on this processor, which runs'):
        make("mmx")


def test_a_kernel_for_one_unlister():
    unlister = tapewise.Unlister(kernel="plain")
    assert unlister.write(b"010203  777777") + unlister.close() == bytes.fromhex("818283 bfbfbf")
    with pytest.raises(ValueError, match="no kernel"):
        tapewise.Unlister(kernel="mmx")
    with pytest.raises(TypeError, match="kernel must be None or a str, not 'bytes'"):
        tapewise.Decoder(kernel=b"plain")


def test_kinds_named_by_their_ids():
    assert [(name, kind.id) for name, kind in tapewise.FaultKind.__members__.items()] == [
        ("BAD_CHECKSUM", "bad_checksum"), ("NOT_DIO", "not_dio"), ("EMPTY_BLOCK", "empty_block"),
        ("CUT_SHORT", "cut_short"), ("AFTER_END", "after_end"), ("LOADED_TWICE", "loaded_twice"),
        ("FRAME_MISSING", "frame_missing"), ("FRAME_DOUBLED", "frame_doubled"),
        ("SPLICED", "spliced"), ("REALIGNED", "realigned")]
    assert [(kind.name, kind.id, int(kind)) for kind in tapewise.PartKind.__members__.values()] == [
        ("READ_IN", "read_in", 0), ("BLOCK", "block", 1)]


def test_one_frame_reader_from_two_threads():
    """Reads of one FrameReader from two threads take turns, each whole: a
    piece that leaves the case as it found it (shift up, H, shift down, i)
    means the same each time, whichever thread read it."""
    piece = bytes.fromhex("bc 38 ba b9") * 20000
    expected = ["shift_up", "character", "shift_down", "character"] * 20000
    reader = tapewise.FrameReader()
    read = [[], []]

    def work(i):
        for _ in range(10):
            read[i].append(reader.read(piece))

    threads = [threading.Thread(target=work, args=(i,)) for i in range(2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert len(read[0]) + len(read[1]) == 20
    for meanings in read[0] + read[1]:
        assert text_ids(meanings) == expected
        assert meanings.character == b"\0H\0i" * 20000
