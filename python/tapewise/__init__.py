"""PDP-1 paper-tape images: the tapewise library in Python.

A tape image is a string of bytes, one frame (one row of holes across the
tape) to a byte. The jobs of the tapewise program, on whole buffers:

    encode(text)      ASCII text to a FIO-DEC tape (tapewise -f)
    decode(tape)      a FIO-DEC tape to ASCII text (tapewise -a)
    list(tape)        a binary tape as octal 18-bit words and dots (tapewise)
    unlist(listing)   a listing back into its tape (tapewise-unlist)

and as streams of any length, fed in pieces cut anywhere: Encoder, Decoder,
Lister and Unlister. What each frame means to tape to text and to the
listing: frame_meanings() and FrameReader; a text tape's title, ends and
damage: text_title() and read_text_tape(); where each input byte of a job
ends in its output: Places. Program tapes: read_program(), ProgramReader,
program_frames(), instruction(), tape_kind(), judge_tape(),
punch_read_in(), punch_blocks() and mend_checksums(). PDP-1 MACRO source:
assemble(), into a tape that loads itself, punch_loader_tape(), and
read_memory_listing();
a program tape, or memory, given back as source: program_source() and
memory_source(). Two tapes compared, by their programs, texts or frames:
compare_tapes(). Several reads of one tape merged into the best copy:
merge_reads(). What tapewise-report says of a tape, as a dict:
report_tape().

Input is any bytes-like object (bytes, bytearray, memoryview, mmap), read
in place; output is bytes. See docs/python.md.
"""

from tapewise._tapewise import (
    AddressRange,
    Assembly,
    AssemblyListingLine,
    AssemblyMessage,
    ComparedProgram,
    Decoder,
    DecoderCounts,
    Encoder,
    EncoderCounts,
    FaultKind,
    FrameDifference,
    FrameMeanings,
    FrameReader,
    Lister,
    ListerCounts,
    ListingError,
    MergedTape,
    MergePlace,
    PartKind,
    Places,
    Program,
    ProgramCounts,
    ProgramFault,
    ProgramFrames,
    ProgramPart,
    ProgramReader,
    ReadAtPlace,
    TapeComparison,
    TapeJudgement,
    TextTape,
    TextTapeCounts,
    Unlister,
    UnlisterCounts,
    WordDifference,
    __version__,
    assemble,
    compare_tapes,
    decode,
    encode,
    frame_meanings,
    instruction,
    judge_tape,
    kernel,
    kernels,
    list,
    list_meaning_ids,
    list_meanings,
    memory_source,
    merge_reads,
    mend_checksums,
    program_frame_meaning_ids,
    program_frame_meanings,
    program_frames,
    program_source,
    punch_blocks,
    punch_loader_tape,
    punch_read_in,
    read_memory_listing,
    read_program,
    read_text_tape,
    report_tape,
    tape_kind,
    text_meaning_ids,
    text_meanings,
    text_title,
    title_reach,
    unlist,
)

__all__ = [
    "AddressRange",
    "Assembly",
    "AssemblyListingLine",
    "AssemblyMessage",
    "ComparedProgram",
    "Decoder",
    "DecoderCounts",
    "Encoder",
    "EncoderCounts",
    "FaultKind",
    "FrameDifference",
    "FrameMeanings",
    "FrameReader",
    "Lister",
    "ListerCounts",
    "ListingError",
    "MergedTape",
    "MergePlace",
    "PartKind",
    "Places",
    "Program",
    "ProgramCounts",
    "ProgramFault",
    "ProgramFrames",
    "ProgramPart",
    "ProgramReader",
    "ReadAtPlace",
    "TapeComparison",
    "TapeJudgement",
    "TextTape",
    "TextTapeCounts",
    "Unlister",
    "UnlisterCounts",
    "WordDifference",
    "__version__",
    "assemble",
    "compare_tapes",
    "decode",
    "encode",
    "frame_meanings",
    "instruction",
    "judge_tape",
    "kernel",
    "kernels",
    "list",
    "list_meaning_ids",
    "list_meanings",
    "memory_source",
    "merge_reads",
    "mend_checksums",
    "program_frame_meaning_ids",
    "program_frame_meanings",
    "program_frames",
    "program_source",
    "punch_blocks",
    "punch_loader_tape",
    "punch_read_in",
    "read_memory_listing",
    "read_program",
    "read_text_tape",
    "report_tape",
    "tape_kind",
    "text_meaning_ids",
    "text_meanings",
    "text_title",
    "title_reach",
    "unlist",
]

# Everything shows as tapewise.NAME, where it is used from.
for _name in __all__:
    _object = globals()[_name]
    if isinstance(_object, type) or callable(_object):
        try:
            _object.__module__ = __name__
        except (AttributeError, TypeError):
            pass
del _name, _object
