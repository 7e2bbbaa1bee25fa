"""The module against literal cases, the tapewise program, itself (whole
buffers against streams), and its promises: errors, the GIL, memory."""
import io
import mmap
import random
import resource
import threading
import time

import pytest

import tapewise

HELLO_TAPE = bytes.fromhex("bc 38 ba b9 bc 89 bf 0b")  # "Hi!\n"


# --- Literal cases, one per job.

@pytest.mark.parametrize("job, args, data, expected", [
    (tapewise.encode, (), b"Hi!\n", HELLO_TAPE),
    (tapewise.encode, (2, 1), b"Hi!\n", b"\0\0" + HELLO_TAPE + b"\0"),
    (tapewise.encode, (), b"", b"\x0b"),
    (tapewise.decode, (), HELLO_TAPE, b"Hi!\n@"),
    (tapewise.decode, (), bytes.fromhex("bc 38 ba b9 9b 80 98 26 94 bf 0b"), b"Hi, you\n@"),
    (tapewise.list, (), b"\x81\x82\x83\0\0", b"010203  \n\n.."),
    (tapewise.list, (2, 0), bytes.fromhex("818283 808080 bfbfbf 808080 0000 818283"),
     b"010203  000000  777777\n000000  \n..\n010203  "),
    (tapewise.unlist, (), b"010203  777777\n\n..", bytes.fromhex("81 82 83 bf bf bf 00 00")),
])
def test_literal(job, args, data, expected):
    assert job(data, *args) == expected


@pytest.mark.parametrize("make", [bytes, bytearray, memoryview,
                                  lambda data: memoryview(bytearray(b"xx" + data))[2:]])
def test_any_bytes_like_input(make):
    assert tapewise.encode(make(b"Hi!\n")) == HELLO_TAPE
    assert tapewise.decode(make(HELLO_TAPE)) == b"Hi!\n@"


def test_mmap_input(tmp_path):
    path = tmp_path / "hello.tape"
    path.write_bytes(HELLO_TAPE)
    with open(path, "rb") as file, mmap.mmap(file.fileno(), 0, access=mmap.ACCESS_READ) as mapped:
        assert tapewise.decode(mapped) == b"Hi!\n@"


def test_counts_written_out(examples):
    assert repr(tapewise.encode(b"Hi!\n", 2, 1, counts=True)[1]) == (
        "EncoderCounts(input_bytes=4, dropped_bytes=0, punched_frames=11, shift_frames=3, "
        "blank_frames=3, closing_frames=1)")
    worn = (examples / "worn.tape").read_bytes()
    text, counts = tapewise.decode(worn, counts=True)
    assert counts.as_dict() == {
        "input_frames": 22, "characters": 12, "shift_frames": 4, "carriage_return_frames": 1,
        "closing_frames": 1, "blank_frames": 3, "bad_parity_frames": 1, "bit6_frames": 1,
        "no_character_frames": 1}
    assert tapewise.list(worn, counts=True)[1].as_dict() == {
        "input_frames": 22, "words": 3, "dots": 11, "skipped_frames": 1, "partial_word_frames": 1}
    unlister = tapewise.Unlister()
    unlister.write(b"010203  777777\n\n..")
    assert unlister.counts.as_dict() == {"input_bytes": 18, "words": 2, "dots": 2}
    assert text == b"Helo, Wrld\n@"


# --- Against the program, on the examples and on random input.

JOBS = [
    ("encode", ["-f"], lambda data: tapewise.encode(data)),
    ("decode", ["-a"], lambda data: tapewise.decode(data)),
    ("list", [], lambda data: tapewise.list(data)),
    ("list 3 0", ["3", "0"], lambda data: tapewise.list(data, 3, 0)),
    ("list 0 2", ["0", "2"], lambda data: tapewise.list(data, 0, 2)),
]
EXAMPLES = ["hello.txt", "hello.tape", "words.tape", "words.list", "worn.tape", "program.rim"]


@pytest.mark.parametrize("name", EXAMPLES)
@pytest.mark.parametrize("job, args, convert", JOBS, ids=[job[0] for job in JOBS])
def test_examples_as_the_program(examples, run_tapewise, name, job, args, convert):
    data = (examples / name).read_bytes()
    assert convert(data) == run_tapewise(args, data)


@pytest.mark.parametrize("seed", range(4))
@pytest.mark.parametrize("job, args, convert", JOBS, ids=[job[0] for job in JOBS])
def test_random_as_the_program(run_tapewise, seed, job, args, convert):
    rng = random.Random(seed)
    data = rng.randbytes(rng.randrange(1, 300_000))
    assert convert(data) == run_tapewise(args, data)


def test_unlist_as_the_program(examples, run_unlist):
    listing = (examples / "words.list").read_bytes()
    assert tapewise.unlist(listing) == run_unlist(listing)
    tape = random.Random(9).randbytes(100_000)
    listing = tapewise.list(tape, 5, 2)
    assert tapewise.unlist(listing) == run_unlist(listing)


# --- Streams: cut anywhere, the same bytes and counts as the whole buffer.

STREAMS = [
    (lambda: tapewise.Encoder(leader=3, trailer=2), lambda d: tapewise.encode(d, 3, 2, counts=True)),
    (lambda: tapewise.Decoder(), lambda d: tapewise.decode(d, counts=True)),
    (lambda: tapewise.Lister(3, 1), lambda d: tapewise.list(d, 3, 1, counts=True)),
]


def cuts(data, rng):
    at = 0
    while at < len(data):
        size = rng.choice([1, 2, 3, 7, 64, 4096, 70_000])
        yield data[at:at + size]
        at += size


@pytest.mark.parametrize("seed", range(3))
@pytest.mark.parametrize("make, whole", STREAMS, ids=["Encoder", "Decoder", "Lister"])
def test_stream_cut_anywhere(seed, make, whole):
    rng = random.Random(seed)
    data = rng.randbytes(rng.randrange(0, 200_000))
    with make() as stream:
        made = b"".join(stream.write(piece) for piece in cuts(data, rng)) + stream.close()
    assert (made, stream.counts) == whole(data)


def test_stream_to_a_file(examples):
    data = (examples / "words.tape").read_bytes() * 50
    sink = io.BytesIO()
    with tapewise.Lister(sink=sink) as lister:
        written = sum(lister.write(piece) for piece in cuts(data, random.Random(1)))
    assert sink.getvalue() == tapewise.list(data)
    assert written == len(sink.getvalue())
    # A leader of 3 MiB goes to the file in pieces.
    sink = io.BytesIO()
    with tapewise.Encoder(sink, leader=3 << 20) as encoder:
        assert encoder.write(b"Hi!\n") == (3 << 20) + 7
    assert sink.getvalue() == bytes(3 << 20) + HELLO_TAPE


def test_unlister_stream(run_unlist, examples):
    listing = (examples / "words.list").read_bytes()
    rng = random.Random(2)
    unlister = tapewise.Unlister()
    made = b"".join(unlister.write(piece) for piece in cuts(listing, rng)) + unlister.close()
    assert made == run_unlist(listing)


def test_program_reader_stream(examples):
    tape = (examples / "program.rim").read_bytes()[:100] + b"\x80" * 5
    whole = tapewise.read_program(tape, field=2)
    reader = tapewise.ProgramReader(field=2)
    parts, faults = [], []
    for piece in cuts(tape, random.Random(3)):
        found = reader.write(piece)
        parts += found[0]
        faults += found[1]
    found = reader.close()
    parts += found[0]
    faults += found[1]
    assert reader.close() == ([], [])
    assert [repr(part) for part in parts] == [repr(part) for part in whole.parts]
    assert [str(fault) for fault in faults] == [str(fault) for fault in whole.faults]
    assert (reader.memory, reader.start, reader.counts) == (whole.memory, whole.start, whole.counts)


# --- Closing, and writing after it.

def reader_of_a_whole_tape():
    reader = tapewise.ProgramReader()
    # dio 100, hlt, jmp 100, and a blank frame, after which the jmp is sure.
    reader.write(bytes.fromhex("9a8180 be8480 b08180 00"))
    return reader


@pytest.mark.parametrize("make, closing, nothing", [
    (lambda: tapewise.Encoder(trailer=1), b"\x0b\x00", b""),
    (tapewise.Decoder, b"", b""),
    (tapewise.Lister, b"", b""),
    (tapewise.Unlister, b"", b""),
    (reader_of_a_whole_tape, ([], []), ([], [])),
])
def test_close_again_and_write_after(make, closing, nothing):
    stream = make()
    assert stream.close() == closing
    assert stream.close() == nothing
    assert stream.closed
    with pytest.raises(ValueError, match="closed"):
        stream.write(b"")


def test_with_closes():
    sink = io.BytesIO()
    with tapewise.Encoder(sink) as encoder:
        encoder.write(b"Hi!\n")
    assert encoder.closed and sink.getvalue() == HELLO_TAPE


# --- Errors.

@pytest.mark.parametrize("listing, line, column, reason", [
    (b"010203  0102x3", 1, 13, "byte 0x78 ('x') has no place in a listing"),
    (b"010203\n\n  777787", 3, 7, None),
    (b"0102030", 1, 7, None),
    (b"..0102 ", 1, 7, None),
    (b"..0102", 1, 7, None),
    (b"\t.\r.", 1, 3, None),
])
def test_listing_error(listing, line, column, reason):
    with pytest.raises(tapewise.ListingError) as raised:
        tapewise.unlist(listing)
    error = raised.value
    assert isinstance(error, ValueError)
    assert (error.line, error.column) == (line, column)
    assert str(error) == f"line {line}, column {column}: {error.reason}"
    if reason is not None:
        assert error.reason == reason


def test_unlister_error_keeps_the_tape_before_it():
    unlister = tapewise.Unlister()
    assert unlister.write(b"010203 .") == b"\x81\x82\x83\x00"
    with pytest.raises(tapewise.ListingError) as raised:
        unlister.write(b". 77x")
    assert (raised.value.line, raised.value.column, raised.value.tape) == (1, 13, b"\x00")
    assert unlister.write(b"777777") == b""  # adds nothing from then on
    assert unlister.close() == b""
    assert unlister.error.column == 13
    sink = io.BytesIO()
    with pytest.raises(tapewise.ListingError):
        with tapewise.Unlister(sink) as unlister:
            unlister.write(b"777777 0102")
    assert sink.getvalue() == b"\xbf\xbf\xbf"


@pytest.mark.parametrize("call, error, message", [
    (lambda: tapewise.encode("text"), TypeError, "bytes-like object .* not 'str'"),
    (lambda: tapewise.decode(None), TypeError, "not 'NoneType'"),
    (lambda: tapewise.list(memoryview(b"abcd")[::2]), TypeError, "contiguous"),
    (lambda: tapewise.encode(b"", -1), ValueError, "leader must be 0 or more, not -1"),
    (lambda: tapewise.encode(b"", 0, "1"), TypeError, "trailer must be an int, not 'str'"),
    (lambda: tapewise.encode(b"", 2 ** 70), ValueError, "leader is too large"),
    (lambda: tapewise.encode(b"", 2 ** 62), MemoryError, ""),
    (lambda: tapewise.Encoder(leader=-5), ValueError, "leader must be 0 or more"),
    (lambda: tapewise.Encoder(sink=42), TypeError, "sink must be None or a binary file"),
    (lambda: tapewise.list(b"", 2 ** 31), ValueError, "perline must be from"),
    (lambda: tapewise.Lister(gap=1.5), TypeError, "gap must be an int"),
    (lambda: tapewise.read_program(b"", field=16), ValueError, "field must be from 0 to 15"),
    (lambda: tapewise.instruction(0o1000000), ValueError, "word must be from 0 to 262143"),
    (lambda: tapewise.instruction(0, -1), ValueError, "address must be from 0"),
    (lambda: tapewise.punch_read_in([1, 2], 0), TypeError, "memory must be a mapping"),
    (lambda: tapewise.punch_read_in({0o100: 1, 0o10100: 2}, 0), ValueError, "twice"),
    (lambda: tapewise.punch_read_in({0o100: -1}, 0), ValueError, "a word in memory"),
    (lambda: tapewise.punch_blocks(b"", {0o7777: 1}, 0), ValueError, "7777"),
    (lambda: tapewise.punch_blocks(b"", {0o100: 1}, 0, 0), ValueError, ""),
    (lambda: tapewise.punch_blocks("dio", {}, 0), TypeError, "read_in must be a contiguous"),
    (lambda: tapewise.punch_read_in({}, 0o200000), ValueError,
     "start must be from 0 to 65535, not 65536"),
    (lambda: tapewise.Decoder().write("text"), TypeError, "data must be a contiguous .* 'str'"),
])
def test_bad_arguments(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_a_failing_sink():
    class Full:
        def write(self, data):
            raise OSError("disk full")

    encoder = tapewise.Encoder(Full(), leader=2 << 20)
    with pytest.raises(OSError, match="disk full"):
        encoder.write(b"x")
    with pytest.raises(ValueError, match="stopped when its sink failed"):
        encoder.write(b"x")
    assert encoder.close() == 0


# --- Program tapes.

def test_read_program(examples):
    program = tapewise.read_program((examples / "program.rim").read_bytes())
    assert (program.intact, program.start, len(program.memory), program.faults) == (
        True, 0o100, 19, [])
    assert (program.memory[0o100], program.memory[0o120]) == (0o220120, 0o000070)
    (part,) = program.parts
    assert (part.kind, part.number, part.first_frame, part.end_frame, part.words,
            part.first_address, part.last_address, part.complete, part.jump) == (
        tapewise.PartKind.READ_IN, 0, 10, 127, 19, 0o100, 0o125, True, 0o100)
    assert repr(part) == ("ProgramPart(kind=READ_IN, number=0, frames=10-127, words=19, "
                          "addresses=0o100-0o125, complete=True, jump=0o100)")
    assert repr(program.counts) == (
        "ProgramCounts(input_frames=137, words=39, skipped_frames=20, partial_word_frames=0, "
        "loaded_words=19, parts=1, faults=0, missing_frames=0, stray_frames=0)")
    assert program.known_start == 0o100


def test_program_cut_short(examples):
    program = tapewise.read_program((examples / "program.rim").read_bytes()[:100], field=3)
    (fault,) = program.faults
    assert str(fault) == (
        "frame 100: the tape ends inside the read-in part, after 15 words loaded, before its jmp")
    assert (fault.kind, fault.frame, fault.part_kind, fault.count) == (
        tapewise.FaultKind.CUT_SHORT, 100, tapewise.PartKind.READ_IN, 15)
    assert (program.intact, program.start, min(program.memory)) == (False, None, 0o30100)


# A loader read in (dio 100, hlt, jmp 100), then a block for 200 and 201
# (dio 200, dio 202, 1, 2, checksum 320200 + 320202 + 1 + 2 = 640405) and
# jmp 200: its word 1 is frames 15 to 17, its word 2 frames 18 to 20.
BLOCK_TAPE = bytes.fromhex("9a8180 be8480 b08180  9a8280 9a8282 808081 808082 b48485  b08280")


def test_frame_lost_in_a_block_read_back_into_step():
    # Frame 16 (80, of word 1, 000001) dropped: the words after it are a
    # frame back until one is put in, where the block's sum says.
    program = tapewise.read_program(BLOCK_TAPE[:16] + BLOCK_TAPE[17:])
    (fault,) = program.faults
    assert (fault.kind, fault.frame, fault.part, fault.count) == (
        tapewise.FaultKind.FRAME_MISSING, 15, 1, 0)
    assert str(fault) == ("frame 15: block 1: a frame seems to be missing here: the words after "
                          "it are in step again if one is added")
    assert (program.memory[0o200], program.memory[0o201]) == (1, 2)
    assert (program.start, program.known_start) == (0o200, 0o200)
    assert (program.counts.missing_frames, program.counts.stray_frames) == (1, 0)
    # Cut before the block's checksum: the last jmp read starts the loader.
    cut = tapewise.read_program(BLOCK_TAPE[:21])
    assert (cut.start, cut.known_start) == (0o100, None)
    reader = tapewise.ProgramReader()
    reader.write(BLOCK_TAPE)
    assert reader.known_start is None
    reader.close()
    assert reader.known_start == 0o200


@pytest.mark.parametrize("tape, faults, start, intact", [
    (BLOCK_TAPE, [], 0o200, True),
    (BLOCK_TAPE[:17] + b"\x80" + BLOCK_TAPE[18:], [tapewise.FaultKind.BAD_CHECKSUM], 0o200, False),
    (BLOCK_TAPE[:19], [tapewise.FaultKind.CUT_SHORT], 0o100, False),
], ids=["whole", "a bit changed in the block", "cut inside the block"])
def test_program_intact(tape, faults, start, intact):
    """Intact is no fault and a start: a damaged tape with a start is not."""
    program = tapewise.read_program(tape)
    assert ([fault.kind for fault in program.faults], program.start) == (faults, start)
    assert program.intact is intact


@pytest.mark.parametrize("word, address, shown", [
    (0o600100, None, "JMP 100"),
    (0o200100, 0o30100, "LAC 30100"),
    (0o220120, None, "LIO 120"),
    (0o730003, None, "TYO I"),
    (0o760400, None, "HLT"),
])
def test_instruction(word, address, shown):
    assert tapewise.instruction(word, address) == shown


@pytest.mark.parametrize("data, whole, kind", [
    (b"", True, "empty"),
    (bytes(40), True, "blank"),
    (HELLO_TAPE, True, "text"),
    (bytes.fromhex("9a 81 80 be 84 80 b0 81 80"), True, "program"),
    (bytes(range(128, 256)), True, "other"),
])
def test_tape_kind(data, whole, kind):
    assert tapewise.tape_kind(data, whole) == kind


# Twelve read-in pairs (dio 100 + i, tyo i) and jmp 100, the seventh pair's
# dio made 120106 by a bit, a dio no more: 6 pairs, then 5 and the jmp.
_PAIRS = b"".join(bytes.fromhex("9a 81 %02x bb 80 83" % (0x80 + i)) for i in range(12))
_BROKEN = bytearray(_PAIRS + bytes.fromhex("b0 81 80"))
_BROKEN[36] ^= 0x10


@pytest.mark.parametrize("data, whole, leader, fields", [
    (bytes(_BROKEN), True, 0, ("damaged_program", "likely", "a damaged program tape",
                               "6 read-in pairs in a row", "--text reads it as text",
                               "program", 0, 75)),
    # Blank leader, given or passed over by the caller, counts the same.
    (bytes(3) + bytes(_BROKEN), True, 0, ("damaged_program", "likely", "a damaged program tape",
                                          "6 read-in pairs in a row", "--text reads it as text",
                                          "program", 3, 75)),
    (bytes(_BROKEN), True, 70000, ("damaged_program", "likely", "a damaged program tape",
                                   "6 read-in pairs in a row", "--text reads it as text",
                                   "program", 70000, 75)),
    (bytes.fromhex("bc 38 03 ba b9 bc 89 bf 0b"), True, 0,
     ("damaged_text", "likely", "a damaged FIO-DEC text tape",
      "8 of 9 frames with holes read as characters", "--program reads it as a program", "text",
      0, 9)),
    (b"Hi!\n", False, 0, ("ascii", "likely", "an ASCII text file",
                          "its first 4 bytes, all printable ASCII", "tapewise -f punches it",
                          "ascii", 0, 4)),
    (bytes(range(128, 256)), True, 0,
     ("other", "cannot_tell", "neither a program nor FIO-DEC text: binary or random bytes", "",
      "--program reads it as a program, --text as text", "other", 0, 128)),
], ids=["damaged_program", "after_leader", "leader_given", "damaged_text", "ascii", "other"])
def test_judge_tape(data, whole, leader, fields):
    judgement = tapewise.judge_tape(data, whole, leader)
    assert (judgement.kind, judgement.certainty, judgement.what, judgement.evidence,
            judgement.otherwise, judgement.reading, judgement.leader_frames,
            judgement.judged_frames) == fields


def test_judgement_in_one_line():
    judgement = tapewise.judge_tape(bytes(_BROKEN))
    line = "likely, from 6 read-in pairs in a row; --text reads it as text"
    assert str(judgement) == judgement.describe() == line
    assert judgement.sure == "likely"
    assert tapewise.tape_kind(bytes(_BROKEN)) == "program"
    with pytest.raises(ValueError):
        tapewise.judge_tape(b"", True, -1)


def test_punching():
    read_in = tapewise.punch_read_in({0o100: 0o760400}, 0o100, 2, 2)
    # dio 100, hlt, jmp 100 between blank frames.
    assert read_in == bytes.fromhex("0000 9a8180 be8480 b08180 0000")
    # A start in field 1 is taken, and jmp gets its address in the field: jmp 100.
    assert tapewise.punch_read_in({0o100: 0o760400}, 0o10100) == bytes.fromhex(
        "9a8180 be8480 b08180")
    loader = read_in[:-2]
    tape = tapewise.punch_blocks(loader, {0o200: 1, 0o201: 2}, 0o200)
    program = tapewise.read_program(tape)
    assert program.intact and program.start == 0o200
    assert program.memory == {0o100: 0o760400, 0o200: 1, 0o201: 2}
    block = program.parts[1]
    patched = bytearray(tape)
    patched[block.first_frame + 6:block.first_frame + 9] = tapewise.unlist(b"000007")
    assert [fault.kind for fault in tapewise.read_program(patched).faults] == [
        tapewise.FaultKind.BAD_CHECKSUM]
    assert tapewise.read_program(tapewise.mend_checksums(patched)).intact


# --- The GIL released, and memory given back.

def test_gil_released_while_converting():
    """A thread counting in Python makes progress during one conversion:
    the largest pause in its samples is far shorter than the call."""
    text = b"The quick brown fox jumps over the lazy dog.\n" * (1 << 20)
    samples = []
    stop = threading.Event()

    def count():
        while not stop.is_set():
            samples.append(time.perf_counter())

    for _ in range(3):
        samples.clear()
        counter = threading.Thread(target=count)
        counter.start()
        time.sleep(0.02)
        begin = time.perf_counter()
        tape = tapewise.encode(text)
        end = time.perf_counter()
        stop.set()
        counter.join()
        stop.clear()
        inside = [begin] + [t for t in samples if begin < t < end] + [end]
        pause = max(later - earlier for earlier, later in zip(inside, inside[1:]))
        if pause < 0.5 * (end - begin):
            break
    assert pause < 0.5 * (end - begin), f"no progress for {pause:.3f} of {end - begin:.3f} s"
    assert tape[:3] == bytes.fromhex("bc 13 ba")  # T (code 23), after the shift to upper case


def test_two_threads_at_once():
    rng = random.Random(5)
    inputs = [rng.randbytes(8 << 20), rng.randbytes(8 << 20)]
    expected = [tapewise.list(data) for data in inputs]
    results = [None, None]

    def work(i):
        results[i] = tapewise.list(inputs[i])

    threads = [threading.Thread(target=work, args=(i,)) for i in range(2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results == expected


# Long enough to be written with the GIL released, and for the Lister to
# hand its file a piece in the middle of a write, for which it takes the GIL.
PIECE = random.Random(6).randbytes(512 << 10)
LISTING_PIECE = b"010203  777777  000000  \n\n" * 12_000
SHARED = [
    (lambda sink: tapewise.Encoder(sink, 1, 2), PIECE,
     lambda whole: tapewise.encode(whole, 1, 2)),
    (lambda sink: tapewise.Decoder(sink), PIECE, tapewise.decode),
    (lambda sink: tapewise.Lister(5, 2, sink), PIECE, lambda whole: tapewise.list(whole, 5, 2)),
    (lambda sink: tapewise.Unlister(sink), LISTING_PIECE, tapewise.unlist),
]


def from_two_threads(call, times):
    """call() times times in each of two threads at once: what it returned."""
    returned = [[], []]

    def work(i):
        for _ in range(times):
            returned[i].append(call())

    threads = [threading.Thread(target=work, args=(i,)) for i in range(2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return returned[0] + returned[1]


@pytest.mark.parametrize("to_file", [False, True], ids=["bytes", "file"])
@pytest.mark.parametrize("make, piece, whole", SHARED,
                         ids=["Encoder", "Decoder", "Lister", "Unlister"])
def test_one_converter_from_two_threads(make, piece, whole, to_file):
    """The writes take turns, each whole: identical pieces make what they make
    written one after another, in whatever order the threads took them."""
    times = 25
    sink = io.BytesIO() if to_file else None
    stream = make(sink)
    made = from_two_threads(lambda: stream.write(piece), times)
    made.append(stream.close())
    one_by_one = make(None)
    expected = [one_by_one.write(piece) for _ in range(2 * times)] + [one_by_one.close()]
    if to_file:
        assert sink.getvalue() == whole(piece * (2 * times))
        assert sum(made) == len(sink.getvalue())
    else:
        # The n-th write makes the same bytes whichever thread made it.
        assert sorted(made[:-1]) == sorted(expected[:-1]) and made[-1] == expected[-1]
    assert stream.counts == one_by_one.counts


def test_a_sink_that_writes_to_its_own_converter():
    class Back:
        def write(self, data):
            encoder.write(b"x")

    encoder = tapewise.Encoder(Back(), leader=2 << 20)
    with pytest.raises(RuntimeError, match="cannot be used from its sink's write"):
        encoder.write(b"x")


def test_one_program_reader_from_two_threads():
    """Random bytes are read as the parts and faults of words in every state
    of the reader; each is found once, by whichever write completed it."""
    times = 25
    reader = tapewise.ProgramReader(field=1)
    found = from_two_threads(lambda: reader.write(PIECE), times)
    found.append(reader.close())
    whole = tapewise.read_program(PIECE * (2 * times), field=1)
    assert sorted(repr(part) for parts, _ in found for part in parts) == sorted(
        repr(part) for part in whole.parts)
    assert sorted(str(fault) for _, faults in found for fault in faults) == sorted(
        str(fault) for fault in whole.faults)
    assert (reader.counts, reader.start, reader.memory) == (whole.counts, whole.start, whole.memory)


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * resource.getpagesize()


def test_memory_given_back_after_a_million_calls():
    def calls(count):
        for i in range(count):
            text = b"%d Hi there!\n" % i
            tapewise.decode(tapewise.encode(text, counts=True)[0])
            if i % 10 == 0:
                with tapewise.Lister(sink=None) as lister:
                    lister.write(text)

    calls(50_000)  # the allocator's pools filled once
    before = resident_bytes()
    calls(1_000_000)
    grown = resident_bytes() - before
    assert grown < 16 << 20, f"resident memory grew by {grown >> 10} KiB"
