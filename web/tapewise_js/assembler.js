  // The assembler: PDP-1 MACRO source, or a memory listing as
  // tapewise-report --memory prints it, into memory, the start, the
  // symbols, the listing, the messages, and the tape that loads itself;
  // and that tape punched from any memory.

  // The files of a source: a string or bytes (named by options.name, "-"
  // if not), or an array of { name, text } or [name, text], read one after
  // another. Packed for the module: the count, each name's and text's
  // size, then the names and texts.
  function packedSources(source, options) {
    const { name = '-' } = optionsOf(options);
    if (typeof name !== 'string') throw new TypeError('tapewise: the name must be a string');
    let files;
    if (Array.isArray(source)) {
      files = source.map((file) => {
        const [fileName, text] = Array.isArray(file) ? file : [file?.name, file?.text];
        if (typeof fileName !== 'string' || text === undefined) {
          throw new TypeError('tapewise: each file of a source must be { name, text } or [name, text]');
        }
        return [fileName, text];
      });
    } else {
      files = [[name, source]];
    }
    const encoded = files.map(([fileName, text]) => [new TextEncoder().encode(fileName), bytesOf(text)]);
    const head = new Uint32Array(1 + 2 * encoded.length);
    head[0] = encoded.length;
    let size = head.byteLength;
    encoded.forEach(([fileName, text], i) => {
      head[1 + 2 * i] = fileName.length;
      head[2 + 2 * i] = text.length;
      size += fileName.length + text.length;
    });
    const packed = new Uint8Array(size);
    packed.set(new Uint8Array(head.buffer));
    let at = head.byteLength;
    for (const [fileName, text] of encoded) {
      packed.set(fileName, at);
      packed.set(text, at + fileName.length);
      at += fileName.length + text.length;
    }
    return packed;
  }

  // What the module made of the files: { ok, tape, tapeError, memory:
  // { addresses, words }, start, symbols, listing, messages }. tape is
  // null, and tapeError says why, where the source has errors, gives no
  // start, or leaves the loader no room.
  function assembled(source, options, memoryListing) {
    const packed = packedSources(source, options);
    return inPieces(packed, (at, size) => {
      const m = M;
      const made = m._tw_assemble(at, size, memoryListing ? 1 : 0);
      if (made === 0) throw new RangeError('tapewise: the module is out of memory for that source');
      try {
        const result = JSON.parse(m.UTF8ToString(m._tw_assembled_json(made)));
        const error = m._tw_assembled_tape_error(made);
        result.tapeError = error === 0 ? null : m.UTF8ToString(error);
        result.tape = error === 0
          ? copyOut(Uint8Array, m._tw_assembled_tape(made), m._tw_assembled_tape_size(made))
          : null;
        result.memory = {
          addresses: Uint32Array.from(result.memory.addresses),
          words: Uint32Array.from(result.memory.words),
        };
        return result;
      } finally {
        m._tw_assembled_free(made);
      }
    }, { most: Infinity });
  }

  const assemble = (source, options) => assembled(source, options, false);
  const readMemoryListing = (source, options) => assembled(source, options, true);

  // The tape that loads itself, for memory as the punches take it: leader,
  // a read-in part that loads tapewise's loader, the blocks, "jmp start",
  // trailer (240 blank frames each unless given).
  function punchLoaderTape(memory, start, options) {
    const { leader, trailer } = optionsOf(options);
    const given = memoryOf(memory);
    const from = startOf(start, given.field);
    const before = leader === undefined ? loaded()._tw_tape_leader_default() : countOf(leader, 'leader');
    const after = trailer === undefined ? loaded()._tw_tape_trailer_default() : countOf(trailer, 'trailer');
    return punched(given, new Uint8Array(0),
      (addresses, words, n) => M._tw_punch_loader_tape(addresses, words, n, from, before, after));
  }
