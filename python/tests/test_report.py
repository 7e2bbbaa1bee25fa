"""What tapewise-report --json writes, each field's type for each kind of
tape, and report_tape(), which gives the same object from the same library
function."""
import json

import tapewise

# Frames of the words, 0x80 and six bits each, the high bits first.
# Two frames of leader; dio 100, 200100 (lac 100); dio 101, 000005;
# jmp 100; a frame of trailer.
READ_IN = bytes.fromhex("0000 9A8180 908180 9A8181 808085 B08180 00")
# A loader of 777777 at 7700, then the block dio 100, dio 103, 1, 2, 3
# with its checksum 640211, and jmp 100; then the same with the checksum
# punched 640212.
BLOCKS = bytes.fromhex("9ABF80 BFBFBF B0BF80 0000 9A8180 9A8183 808081 808082 808083"
                       " B48289 B08180")
BAD_CHECKSUM = BLOCKS[:-4] + bytes.fromhex("8A B08180")

# The fields of every object, of each kind's, and their types: None is
# JSON's null.
EVERY = {"file": str, "bytes": int, "sha256": str, "kind": str, "tape": str,
         "judged": (str, None)}
NOT_PROGRAM = {"memory_sha256": None, "program_words": None, "load": None}
PROGRAM = {
    **EVERY, "numbers": str, "field": str, "parts": list, "faults": list, "start": str,
    "start_address": (int, None), "input_frames": int, "words": int, "skipped_frames": int,
    "partial_word_frames": int, "loaded_words": int, "missing_frames": int,
    "stray_frames": int, "result": str, "memory_sha256": str, "program_words": int,
    "load": str,
}
PART = {"text": str, "program": int, "kind": str, "number": int, "first_frame": int,
        "last_frame": int, "words": int, "first_address": (int, None),
        "last_address": (int, None), "checksum_punched": (int, None),
        "checksum_computed": (int, None), "jump": (int, None), "complete": bool}
FAULT = {"frame": int, "kind": str, "part_kind": str, "part": int, "text": str}
TEXT_COUNTS = ["input_frames", "leader_frames", "title_frames", "text_frames",
               "trailer_frames", "after_closing_frames", "characters", "shift_frames",
               "carriage_return_frames", "closing_frames", "blank_frames",
               "bad_parity_frames", "bit6_frames", "no_character_frames"]
TROUBLES = ["bad_parity", "bit6", "no_character", "after_closing"]
TEXT = {
    **EVERY, "numbers": str, "leader": str, "text": str,
    **{count: int for count in TEXT_COUNTS},
    **{f"{trouble}_frame": list for trouble in TROUBLES},
    **{f"{trouble}_frames_more": int for trouble in TROUBLES},
    "result": str, **NOT_PROGRAM,
}
OTHER = {**EVERY, "input_frames": int, **NOT_PROGRAM}
ERROR = {"file": str, "error": str}


def is_a(value, kinds):
    kinds = kinds if isinstance(kinds, tuple) else (kinds,)
    # bool is an int to Python, but not to JSON.
    return any(value is None if kind is None else type(value) is kind for kind in kinds)


def check_fields(where, found, fields):
    assert list(found) == [name for name in found if name in fields], where
    assert set(found) == set(fields), f"{where}: {sorted(set(found) ^ set(fields))}"
    for name, kinds in fields.items():
        assert is_a(found[name], kinds), f"{where}: {name} is {found[name]!r}"


def check_object(found, fields):
    where = found.get("file", "report_tape()")
    check_fields(where, found, fields)
    for part in found.get("parts", []):
        check_fields(f"{where}, part", part, PART)
        assert part["kind"] in ("read_in", "block")
    for fault in found.get("faults", []):
        check_fields(f"{where}, fault", fault, FAULT)
    for trouble in TROUBLES:
        assert all(type(frame) is int for frame in found.get(f"{trouble}_frame", []))


def test_every_kind_of_tape_has_its_fields_and_types(run_report, examples, tmp_path):
    made = {"damaged.bin": BAD_CHECKSUM, "blank.tape": bytes(5), "empty.tape": b""}
    for name, data in made.items():
        (tmp_path / name).write_bytes(data)
    # Each file, the kind it is judged, its fields, and its "result".
    tapes = [
        (examples / "program.rim", "program", PROGRAM, "intact"),
        (tmp_path / "damaged.bin", "damaged_program", PROGRAM, "damaged"),
        (examples / "hello.tape", "text", TEXT, "intact"),
        (examples / "worn.tape", "damaged_text", TEXT, "damaged"),
        (tmp_path / "blank.tape", "blank", OTHER, None),
        (tmp_path / "empty.tape", "empty", OTHER, None),
        (examples / "words.tape", "other", OTHER, None),
        (examples / "hello.txt", "ascii", OTHER, None),
        (tmp_path / "missing.tape", None, ERROR, None),
    ]
    out, err, status = run_report(["--json", *[str(tape[0]) for tape in tapes]])
    lines = out.decode().splitlines()
    assert len(lines) == len(tapes)
    for line, (path, kind, fields, result) in zip(lines, tapes):
        found = json.loads(line)
        check_object(found, fields)
        assert found["file"] == str(path)
        if kind is not None:
            assert found["kind"] == kind
            assert found["bytes"] == path.stat().st_size
        if result is not None:
            assert found["result"] == result
    assert err.decode() == f"tapewise-report: {tmp_path / 'missing.tape'}: No such file or directory\n"
    assert status == 2


def test_report_tape_is_the_commands_object(run_report, examples):
    for name in ["program.rim", "worn.tape", "hello.txt"]:
        out, _, _ = run_report(["--json", str(examples / name)])
        from_command = json.loads(out)
        del from_command["file"]
        assert tapewise.report_tape((examples / name).read_bytes()) == from_command


def test_report_tape_hashes_the_program_whatever_its_loader():
    read_in = tapewise.report_tape(READ_IN)
    check_object(read_in, {name: kinds for name, kinds in PROGRAM.items() if name != "file"})
    # SHA-256, by sha256sum, of 00 00 40 01 00 40 00 00 41 00 00 05: each
    # address the program loads and its word, three bytes each.
    assert read_in["memory_sha256"] == (
        "223859866d2b1ec2483d6560b53a81bddf36e811cbcd9f87b6ea0cb63997fac9")
    assert read_in["load"] == "load"
    assert read_in["start_address"] == 0o100
    blocks = tapewise.report_tape(BLOCKS)
    assert blocks["load"] == "load -b"
    assert blocks["program_words"] == 3  # the loader's word is not the program's
    # The same program as read-in pairs, with no loader.
    pairs = bytes.fromhex("9A8180 808081 9A8181 808082 9A8182 808083 B08180")
    assert tapewise.report_tape(pairs)["memory_sha256"] == blocks["memory_sha256"]
    assert tapewise.report_tape(pairs)["sha256"] != blocks["sha256"]


def test_report_tape_reads_as_asked():
    text = tapewise.report_tape(READ_IN, read_as="text")
    assert text["kind"] == "text"
    assert text["tape"] == "read as a FIO-DEC text tape, as --text asks"
    assert text["load"] is None
    assert tapewise.report_tape(READ_IN, field=3)["start_address"] == 0o30100
    try:
        tapewise.report_tape(READ_IN, read_as="listing")
    except ValueError as error:
        assert "read_as" in str(error)
    else:
        raise AssertionError("read_as='listing' was taken")
