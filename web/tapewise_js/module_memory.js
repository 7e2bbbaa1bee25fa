  // The module's memory, as every call that hands the module bytes or
  // takes its answers uses it: room taken around a call and given back,
  // the input copied in a piece at a time, the answers copied out.

  // The most input copied into the module's memory at once: a call given
  // a whole file of a GiB takes it this much at a time, and the module's
  // memory stays as it was (WebAssembly's memory never shrinks once grown).
  const kPieceBytes = 2 << 20;
  // And frames read for their meanings or places at once, whose answers
  // take several bytes each.
  const kReadFrames = 256 << 10;

  // Runs f with size bytes of the module's memory, at the address f is
  // given (aligned for doubles), and gives them back.
  function withModuleMemory(size, f) {
    const m = loaded();
    const at = m._malloc(Math.max(size, 1));
    if (at === 0) throw new Error('tapewise: the module is out of memory');
    try {
      return f(at);
    } finally {
      m._free(at);
    }
  }

  // Runs f on the bytes a piece at a time, each of at most `most` bytes
  // (Infinity for all at once) copied into one buffer of the module's
  // memory, until f returns other than 1; returns the last it returned.
  // The buffer is this call's own, so that a take called from inside f
  // may run other calls.
  //
  // A call whose answers come a few for each byte asks for room for them
  // beside the piece: `before` bytes for each of its bytes in front of it
  // (aligned for doubles, for numbers wider than a byte), `after` behind
  // it. f is given where the piece is, its size, where it starts among
  // the bytes, and room, the most bytes a piece holds: the room in front
  // starts at input - before * room, the room behind at input + room.
  function inPieces(bytes, f, { most = kPieceBytes, before = 0, after = 0 } = {}) {
    const room = Math.min(Math.max(bytes.length, 1), most);
    return withModuleMemory((before + 1 + after) * room, (at) => {
      const input = at + before * room;
      let status = 1;
      // No bytes are a piece too: a write of nothing still punches the
      // leader.
      for (let from = 0; status === 1 && (from < bytes.length || from === 0); from += room) {
        const piece = bytes.subarray(from, from + room);
        M.HEAPU8.set(piece, input);
        status = f(input, piece.length, from, room);
      }
      return status;
    });
  }

  // The count numbers of Type (Uint8Array, Uint32Array, Float64Array) at
  // at in the module's memory, copied out of it: into `into` from offset
  // where it is given, else into an array of their own. Read after the
  // call, as a call may grow the memory and move it.
  function copyOut(Type, at, count, into, offset = 0) {
    const buffer = M.HEAPU8.buffer;
    if (into === undefined) return new Type(buffer.slice(at, at + count * Type.BYTES_PER_ELEMENT));
    into.set(new Type(buffer, at, count), offset);
    return into;
  }

  // How much of the module's memory is in use, and how big it has grown:
  // a call gives back all it takes, so the first stays where it was.
  function memoryUse() {
    const m = loaded();
    return { in_use: m._tw_bytes_in_use(), size: m.HEAPU8.length };
  }
