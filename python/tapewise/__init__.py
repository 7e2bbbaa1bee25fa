"""PDP-1 paper-tape images: the tapewise library in Python.

A tape image is a string of bytes, one frame (one row of holes across the
tape) to a byte. The jobs of the tapewise program, on whole buffers:

    encode(text)      ASCII text to a FIO-DEC tape (tapewise -f)
    decode(tape)      a FIO-DEC tape to ASCII text (tapewise -a)
    list(tape)        a binary tape as octal 18-bit words and dots (tapewise)
    unlist(listing)   a listing back into its tape (tapewise-unlist)

and as streams of any length, fed in pieces cut anywhere: Encoder, Decoder,
Lister and Unlister. Program tapes: read_program(), ProgramReader,
instruction(), tape_kind(), punch_read_in(), punch_blocks() and
mend_checksums().

Input is any bytes-like object (bytes, bytearray, memoryview, mmap), read
in place; output is bytes. See docs/python.md.
"""

from tapewise._tapewise import (
    Decoder,
    DecoderCounts,
    Encoder,
    EncoderCounts,
    FaultKind,
    Lister,
    ListerCounts,
    ListingError,
    PartKind,
    Program,
    ProgramCounts,
    ProgramFault,
    ProgramPart,
    ProgramReader,
    Unlister,
    UnlisterCounts,
    __version__,
    decode,
    encode,
    instruction,
    kernel,
    kernels,
    list,
    mend_checksums,
    punch_blocks,
    punch_read_in,
    read_program,
    tape_kind,
    unlist,
)

__all__ = [
    "Decoder",
    "DecoderCounts",
    "Encoder",
    "EncoderCounts",
    "FaultKind",
    "Lister",
    "ListerCounts",
    "ListingError",
    "PartKind",
    "Program",
    "ProgramCounts",
    "ProgramFault",
    "ProgramPart",
    "ProgramReader",
    "Unlister",
    "UnlisterCounts",
    "__version__",
    "decode",
    "encode",
    "instruction",
    "kernel",
    "kernels",
    "list",
    "mend_checksums",
    "punch_blocks",
    "punch_read_in",
    "read_program",
    "tape_kind",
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
