# The types of the package tapewise; docs/python.md describes it.
import builtins
import enum
from collections.abc import Mapping
from types import TracebackType
import mmap
from typing import Literal, Optional, Protocol, TypeVar, Union, overload

# What the functions read: any contiguous bytes-like object.
Buffer = Union[bytes, bytearray, memoryview, mmap.mmap]

class BinaryFile(Protocol):
    def write(self, data: memoryview, /) -> Optional[int]: ...

__version__: str

class EncoderCounts:
    input_bytes: int
    dropped_bytes: int
    punched_frames: int
    shift_frames: int
    blank_frames: int
    closing_frames: int
    def as_dict(self) -> dict[str, int]: ...

class DecoderCounts:
    input_frames: int
    characters: int
    shift_frames: int
    carriage_return_frames: int
    closing_frames: int
    blank_frames: int
    bad_parity_frames: int
    bit6_frames: int
    no_character_frames: int
    def as_dict(self) -> dict[str, int]: ...

class ListerCounts:
    input_frames: int
    words: int
    dots: int
    skipped_frames: int
    partial_word_frames: int
    def as_dict(self) -> dict[str, int]: ...

class UnlisterCounts:
    input_bytes: int
    words: int
    dots: int
    def as_dict(self) -> dict[str, int]: ...

class ProgramCounts:
    input_frames: int
    words: int
    skipped_frames: int
    partial_word_frames: int
    loaded_words: int
    parts: int
    faults: int
    def as_dict(self) -> dict[str, int]: ...

class ListingError(ValueError):
    """A listing that cannot be read back, at line and column (from 1)."""
    line: int
    column: int
    reason: str
    # Raised by Unlister without a file sink: the tape that call made up to the error.
    tape: bytes

@overload
def encode(data: Buffer, leader: int = 0, trailer: int = 0, *,
           counts: Literal[False] = False) -> bytes: ...
@overload
def encode(data: Buffer, leader: int = 0, trailer: int = 0, *,
           counts: Literal[True]) -> tuple[bytes, EncoderCounts]: ...
@overload
def decode(data: Buffer, *, counts: Literal[False] = False) -> bytes: ...
@overload
def decode(data: Buffer, *, counts: Literal[True]) -> tuple[bytes, DecoderCounts]: ...
@overload
def list(data: Buffer, perline: int = 8, gap: int = 1, *,
         counts: Literal[False] = False) -> bytes: ...
@overload
def list(data: Buffer, perline: int = 8, gap: int = 1, *,
         counts: Literal[True]) -> tuple[bytes, ListerCounts]: ...
def unlist(data: Buffer) -> bytes: ...

_Self = TypeVar("_Self")

# One converter may be used from several threads: its calls take turns, each
# whole. A call from its own sink's write() raises RuntimeError.
class _Stream:
    # bytes without a sink; with a file as the sink, the count written to it.
    def write(self, data: Buffer) -> Union[bytes, int]: ...
    def close(self) -> Union[bytes, int]: ...
    @property
    def closed(self) -> bool: ...
    def __enter__(self: _Self) -> _Self: ...
    def __exit__(self, type: Optional[type[BaseException]], value: Optional[BaseException],
                 traceback: Optional[TracebackType]) -> bool: ...

class Encoder(_Stream):
    def __init__(self, sink: Optional[BinaryFile] = None, leader: int = 0,
                 trailer: int = 0) -> None: ...
    @property
    def counts(self) -> EncoderCounts: ...

class Decoder(_Stream):
    def __init__(self, sink: Optional[BinaryFile] = None) -> None: ...
    @property
    def counts(self) -> DecoderCounts: ...

class Lister(_Stream):
    def __init__(self, perline: int = 8, gap: int = 1,
                 sink: Optional[BinaryFile] = None) -> None: ...
    @property
    def counts(self) -> ListerCounts: ...

class Unlister(_Stream):
    def __init__(self, sink: Optional[BinaryFile] = None) -> None: ...
    @property
    def counts(self) -> UnlisterCounts: ...
    @property
    def error(self) -> Optional[ListingError]: ...

def kernel() -> str: ...
def kernels() -> builtins.list[str]: ...

class PartKind(enum.Enum):
    READ_IN = 0
    BLOCK = 1

class FaultKind(enum.Enum):
    BAD_CHECKSUM = 0
    NOT_DIO = 1
    EMPTY_BLOCK = 2
    CUT_SHORT = 3
    AFTER_END = 4
    LOADED_TWICE = 5

class ProgramPart:
    kind: PartKind
    number: int
    first_frame: int
    end_frame: int
    words: int
    first_address: int
    last_address: int
    checksum_punched: int
    checksum_computed: int
    checksum_frame: int
    complete: bool
    jump: Optional[int]
    @property
    def checksum_good(self) -> bool: ...

class ProgramFault:
    kind: FaultKind
    frame: int
    part_kind: PartKind
    part: int
    word: int
    expected: int
    count: int
    def describe(self) -> str: ...

class Program:
    parts: builtins.list[ProgramPart]
    faults: builtins.list[ProgramFault]
    start: Optional[int]
    # Each loaded address, the field's first address added, to its word.
    memory: dict[int, int]
    counts: ProgramCounts
    field: int
    intact: bool

def read_program(data: Buffer, field: int = 0) -> Program: ...

# Used from several threads, its calls take turns, each whole.
class ProgramReader:
    def __init__(self, field: int = 0) -> None: ...
    def write(self, data: Buffer) -> tuple[builtins.list[ProgramPart], builtins.list[ProgramFault]]: ...
    def close(self) -> tuple[builtins.list[ProgramPart], builtins.list[ProgramFault]]: ...
    @property
    def start(self) -> Optional[int]: ...
    @property
    def memory(self) -> dict[int, int]: ...
    @property
    def counts(self) -> ProgramCounts: ...
    @property
    def field(self) -> int: ...
    @property
    def closed(self) -> bool: ...
    def __enter__(self: _Self) -> _Self: ...
    def __exit__(self, type: Optional[type[BaseException]], value: Optional[BaseException],
                 traceback: Optional[TracebackType]) -> bool: ...

def instruction(word: int, address: Optional[int] = None) -> str: ...
def tape_kind(data: Buffer, whole: bool = True) -> Literal["program", "text", "blank", "empty", "other"]: ...
def punch_read_in(memory: Mapping[int, int], start: int, leader: int = 0,
                  trailer: int = 0) -> bytes: ...
def punch_blocks(read_in: Buffer, memory: Mapping[int, int], start: int,
                 block_words: int = 0o100, trailer: int = 0) -> bytes: ...
def mend_checksums(data: Buffer) -> bytes: ...
