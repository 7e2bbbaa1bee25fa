  // Program tapes: what a tape loads, its parts and faults, read whole or
  // a piece at a time. The names of the parts' and faults' fields, and of
  // the counts, are the C++ library's; kinds are ids ("read_in", "block";
  // "bad_checksum", "not_dio", ...), which stay as they are.
  const names = {};

  // The doubles at a place in the module's memory as objects, one for
  // each run of fields; a kind as its id, a flag as true or false, a
  // missing jump as null.
  function recordsOf(at, count, fields) {
    const numbers = copyOut(Float64Array, at, count * fields.length);
    const records = [];
    for (let r = 0; r < count; ++r) {
      const record = {};
      fields.forEach((field, i) => {
        const value = numbers[r * fields.length + i];
        if (field === 'kind') record.kind = (fields === names.partFields ? names.partKinds : names.faultKinds)[value];
        else if (field === 'part_kind') record.part_kind = names.partKinds[value];
        else if (field === 'complete' || field === 'checksum_good') record[field] = value !== 0;
        else if (field === 'jump') record.jump = value < 0 ? null : value;
        else record[field] = value;
      });
      records.push(record);
    }
    return records;
  }

  const abandonedPrograms = typeof FinalizationRegistry === 'function'
    ? new FinalizationRegistry((reader) => M._tw_program_free(reader)) : null;

  // A program tape read a piece at a time, in constant memory: write()
  // returns the parts and faults that its piece made sure of, close() those
  // that the end of the tape leaves. start(), memory() and counts() may be
  // asked at any time, also after close(); dispose() drops a reader
  // unfinished.
  class ProgramReader {
    constructor(options) {
      const field = fieldOf(options);
      this._reader = loaded()._tw_program_new(field);
      this._closed = null;
      if (abandonedPrograms) abandonedPrograms.register(this, this._reader, this);
    }

    // The tape goes in a piece at a time, what each found taken after it,
    // which the module holds a few bytes of for each frame at most.
    write(piece) {
      this._usable();
      const tape = bytesOf(piece);
      let found = null;
      inPieces(tape, (at, size) => {
        const more = this._found(M._tw_program_write(this._reader, at, size));
        if (found === null) {
          found = more;
        } else {
          // One at a time: a piece may find more faults than a call takes
          // arguments.
          for (const part of more.parts) found.parts.push(part);
          for (const fault of more.faults) found.faults.push(fault);
        }
        return 1;
      }, { most: kReadFrames });
      return found;
    }

    // Again, it finds nothing more, as the library's close() does.
    close() {
      if (this._closed !== null) return { parts: [], faults: [] };
      this._usable();
      const found = this._found(M._tw_program_close(this._reader));
      this._closed = {
        start: this.start(), knownStart: this.knownStart(), memory: this.memory(), counts: this.counts(),
      };
      this._free();
      return found;
    }

    // Where the program starts, with the field added; null until a jmp is read.
    start() {
      if (this._reader === 0) return this._after('start');
      const start = M._tw_program_start(this._reader);
      return start < 0 ? null : start;
    }

    // After close(), the start once the program's jmp was read after its
    // blocks (on a tape that goes on with another program, the first's);
    // null where the tape ends, or its words fall out of step, before it,
    // when start() is only the last jmp read, such as the loader's.
    knownStart() {
      if (this._reader === 0) return this._after('knownStart');
      const start = M._tw_program_known_start(this._reader);
      return start < 0 ? null : start;
    }

    // The addresses loaded, ascending, with the field added, and the word
    // at each.
    memory() {
      if (this._reader === 0) {
        const { addresses, words } = this._after('memory');
        return { addresses: addresses.slice(), words: words.slice() };
      }
      const n = M._tw_program_memory_size(this._reader);
      return withModuleMemory(8 * n, (at) => {
        M._tw_program_memory(this._reader, at, at + 4 * n);
        return { addresses: copyOut(Uint32Array, at, n), words: copyOut(Uint32Array, at + 4 * n, n) };
      });
    }

    counts() {
      if (this._reader === 0) return { ...this._after('counts') };
      const numbers = copyOut(Float64Array, M._tw_program_counts(this._reader), names.programCounts.length);
      const counts = {};
      names.programCounts.forEach((name, i) => { counts[name] = numbers[i]; });
      return counts;
    }

    dispose() {
      if (this._reader !== 0) this._free();
    }

    _usable() {
      if (this._reader === 0) throw new Error('tapewise: this ProgramReader is closed');
    }

    _after(what) {
      if (this._closed === null) throw new Error('tapewise: this ProgramReader was disposed unfinished');
      return this._closed[what];
    }

    _found(status) {
      const m = M;
      if (status < 0) {
        this._free();
        throw new Error('tapewise: the module ran out of memory reading the program tape');
      }
      const found = {
        parts: recordsOf(m._tw_program_parts(this._reader), m._tw_program_part_count(this._reader),
          names.partFields),
        faults: recordsOf(m._tw_program_faults(this._reader), m._tw_program_fault_count(this._reader),
          names.faultFields),
      };
      found.faults.forEach((fault, i) => {
        fault.text = m.UTF8ToString(m._tw_program_fault_text(this._reader, i));
      });
      m._tw_program_take(this._reader);
      return found;
    }

    _free() {
      if (abandonedPrograms) abandonedPrograms.unregister(this);
      M._tw_program_free(this._reader);
      this._reader = 0;
    }
  }

  // Memory as the punches take it: a Map of address to word, an array (or
  // any iterable) of [address, word] pairs, or { addresses, words } as
  // ProgramReader.memory() gives it. Addresses are 0 to 0177777, all in
  // one field, each once; words 0 to 0777777.
  function memoryOf(memory) {
    let pairs;
    if (memory instanceof Map) {
      pairs = [...memory];
    } else if (memory !== null && typeof memory === 'object' && 'addresses' in memory && 'words' in memory) {
      const { addresses, words } = memory;
      if (addresses === null || words === null || typeof addresses.length !== 'number' ||
          addresses.length !== words.length) {
        throw new TypeError('tapewise: memory\'s addresses and words must be arrays of the same length');
      }
      pairs = Array.from(addresses, (address, i) => [address, words[i]]);
    } else if (memory !== null && memory !== undefined && typeof memory !== 'string' &&
               typeof memory[Symbol.iterator] === 'function') {
      pairs = [...memory];
    } else {
      throw new TypeError('tapewise: memory must be a Map of address to word, an array of ' +
        '[address, word] pairs, or { addresses, words }');
    }
    const addresses = new Uint32Array(pairs.length);
    const words = new Uint32Array(pairs.length);
    const seen = new Set();
    let field = null;
    pairs.forEach((pair, i) => {
      if (pair === null || typeof pair !== 'object' || pair.length !== 2) {
        throw new TypeError('tapewise: each of memory\'s pairs must be [address, word]');
      }
      const address = wholeOf(pair[0], undefined, 'an address', 0o177777, true);
      const word = wholeOf(pair[1], undefined, `the word at ${address.toString(8)}`, 0o777777, true);
      if (address === undefined || word === undefined) {
        throw new TypeError('tapewise: each of memory\'s pairs must be [address, word]');
      }
      if (seen.has(address)) throw new RangeError(`tapewise: address ${address.toString(8)} is given twice`);
      seen.add(address);
      if (field === null) field = address >> 12;
      if (address >> 12 !== field) {
        throw new RangeError(`tapewise: addresses ${addresses[0].toString(8)} and ${address.toString(8)} ` +
          'are in different fields, and a tape loads one');
      }
      addresses[i] = address;
      words[i] = word;
    });
    return { addresses, words, field };
  }

  function startOf(start, field) {
    if (start === undefined) throw new TypeError('tapewise: a start address is needed');
    const address = wholeOf(start, undefined, 'start', 0o177777, true);
    if (field !== null && address >> 12 !== field) {
      throw new RangeError(`tapewise: start ${address.toString(8)} is not in the field that memory ` +
        `is in (${(field << 12).toString(8)} to ${((field << 12) | 0o7777).toString(8)})`);
    }
    return address;
  }

  // Runs a punch with memory and the other bytes in the module's memory,
  // and gives its tape, or throws its reason. They go in one after the
  // other: the addresses, the words (each 32 bits) and the bytes.
  function punched(memory, extra, punch) {
    const n = memory.addresses.length;
    const given = new Uint8Array(8 * n + extra.length);
    new Uint32Array(given.buffer, 0, n).set(memory.addresses);
    new Uint32Array(given.buffer, 4 * n, n).set(memory.words);
    given.set(extra, 8 * n);
    return inPieces(given, (at) => {
      const m = M;
      const made = punch(at, at + 4 * n, n, at + 8 * n, extra.length);
      try {
        const error = m._tw_made_error(made);
        if (error !== 0) {
          const why = m.UTF8ToString(error);
          if (/bad_alloc|length/.test(why)) throw new RangeError('tapewise: the module is out of memory for that tape');
          throw new RangeError(`tapewise: ${why}`);
        }
        return copyOut(Uint8Array, m._tw_made_data(made), m._tw_made_size(made));
      } finally {
        if (made !== 0) m._tw_made_free(made);
      }
    }, { most: Infinity });
  }

  // A read-in tape: leader blank frames, a dio and its word for each
  // address loaded, ascending, "jmp start", trailer blank frames.
  function punchReadIn(memory, start, options) {
    const { leader, trailer } = optionsOf(options);
    const given = memoryOf(memory);
    const from = startOf(start, given.field);
    const before = countOf(leader, 'leader');
    const after = countOf(trailer, 'trailer');
    return punched(given, new Uint8Array(0),
      (addresses, words, n) => M._tw_punch_read_in(addresses, words, n, from, before, after));
  }

  // Loader blocks after readIn (a read-in part that loads the loader and
  // ends with its jmp): a block for each run of addresses loaded, at most
  // blockWords words each, then "jmp start" and trailer blank frames.
  function punchBlocks(readIn, memory, start, options) {
    const { blockWords, trailer } = optionsOf(options);
    const tape = bytesOf(readIn);
    const given = memoryOf(memory);
    const from = startOf(start, given.field);
    const most = countOf(blockWords === undefined ? M._tw_block_words_default() : blockWords, 'blockWords');
    const after = countOf(trailer, 'trailer');
    return punched(given, tape, (addresses, words, n, at, size) =>
      M._tw_punch_blocks(at, size, addresses, words, n, from, most, after));
  }

  // The tape with each block's checksum punched anew to match its words.
  function mendChecksums(tape) {
    return punched({ addresses: [], words: [] }, bytesOf(tape),
      (addresses, words, n, at, size) => M._tw_mend_checksums(at, size));
  }

  // Text made by the module, as a punch makes bytes.
  const sourceText = (bytes) => new TextDecoder().decode(bytes);

  // The program of a tape as PDP-1 MACRO source, which assembles into a tape
  // that loads the same words and starts at the same address: options.name
  // is the tape's, for the title and header ("-", the default, says
  // standard input), options.field the field to read it into, which only a
  // line of the header tells.
  function programSource(tape, options) {
    const { name } = optionsOf(options);
    const field = fieldOf(options);
    if (name !== undefined && typeof name !== 'string') {
      throw new TypeError('tapewise: name must be a string');
    }
    const bytes = bytesOf(tape);
    const named = new TextEncoder().encode(name === undefined ? '-' : name);
    const both = new Uint8Array(bytes.length + named.length);
    both.set(bytes);
    both.set(named, bytes.length);
    return sourceText(punched({ addresses: [], words: [] }, both, (addresses, words, n, at) =>
      M._tw_program_source(at, bytes.length, at + bytes.length, named.length, field)));
  }

  // The words of memory as MACRO source, started at start (null or
  // undefined for none), under the title line options.title.
  function memorySource(memory, start, options) {
    const { title } = optionsOf(options);
    if (title !== undefined && typeof title !== 'string') {
      throw new TypeError('tapewise: title must be a string');
    }
    const given = memoryOf(memory);
    const from = start === undefined || start === null ? -1 : startOf(start, given.field);
    return sourceText(punched(given, new TextEncoder().encode(title === undefined ? 'program' : title),
      (addresses, words, n, at, size) => M._tw_memory_source(addresses, words, n, from, at, size)));
  }

  // Memory a line for each address loaded, ascending, as tapewise-report
  // --memory prints it ("100:\t220120\n"), or with options.instructions
  // as --disassemble does ("100:\tLIO 120\n").
  function memoryLines(memory, options) {
    const { instructions } = optionsOf(options);
    if (instructions !== undefined && typeof instructions !== 'boolean') {
      throw new TypeError('tapewise: instructions must be true or false');
    }
    const given = memoryOf(memory);
    const field = given.field === null ? 0 : given.field;
    return sourceText(punched(given, new Uint8Array(0),
      (addresses, words, n) => M._tw_memory_lines(addresses, words, n, field, instructions ? 1 : 0)));
  }

  // A whole program tape: its parts and faults, where it starts (null for
  // nowhere: the last jmp read) and where it is known to (knownStart), the
  // memory it loads, and the counts.
  function readProgram(tape, options) {
    const reader = new ProgramReader(options);
    try {
      const first = reader.write(tape);
      const rest = reader.close();
      return {
        parts: [...first.parts, ...rest.parts],
        faults: [...first.faults, ...rest.faults],
        start: reader.start(),
        knownStart: reader.knownStart(),
        memory: reader.memory(),
        counts: reader.counts(),
      };
    } finally {
      reader.dispose();
    }
  }

  // A word as the PDP-1 simulator shows it with "examine -m": "LAC 100",
  // "TYO", or six octal digits where it shows no instruction.
  function instruction(word) {
    const value = wholeOf(word, undefined, 'a word', 0o777777, true);
    if (value === undefined) throw new TypeError('tapewise: instruction needs a word');
    const module = loaded();
    return module.UTF8ToString(module._tw_instruction(value));
  }

  // What a tape looks like: { kind, text }, kind one of "empty", "blank",
  // "program", "text" and "other", text the library's words for it. whole
  // says whether tape is all of it or only its start.
  function tapeKind(tape, options) {
    const { whole } = optionsOf(options);
    if (whole !== undefined && typeof whole !== 'boolean') {
      throw new TypeError('tapewise: whole must be true or false');
    }
    const kind = inPieces(bytesOf(tape), (at, size) => M._tw_tape_kind(at, size, whole === false ? 0 : 1),
      { most: Infinity });
    return { kind: names.tapeKinds[kind], text: names.tapeKindTexts[kind] };
  }

  // A tape's kind judged as a person would: { kind, text, certainty, sure,
  // evidence, otherwise, judged, reading, leaderFrames, judgedFrames }.
  // kind is one of tapewise.tapeKindIds (tapeKind()'s five, and
  // "damaged_program", "damaged_text", "ascii"), text the library's words
  // for the tape, certainty one of "sure", "likely", "guess" and
  // "cannot_tell", sure its words ("a guess"), evidence what the judgement
  // rests on, otherwise what reads the tape otherwise, judged all of it in
  // one line, and reading the kind the tape is read as ("program" for a
  // damaged program tape). whole says whether tape is all of it;
  // leaderFrames, the blank frames before it that the caller passed over.
  function judgeTape(tape, options) {
    const { whole, leaderFrames } = optionsOf(options);
    if (whole !== undefined && typeof whole !== 'boolean') {
      throw new TypeError('tapewise: whole must be true or false');
    }
    const leader = countOf(leaderFrames, 'leaderFrames');
    const bytes = bytesOf(tape);
    const m = loaded();
    const kind = inPieces(bytes, (at, size) => m._tw_judge_tape(at, size, whole === false ? 0 : 1, leader),
      { most: Infinity });
    if (kind < 0) throw new RangeError('tapewise: the module ran out of memory judging the tape');
    const certainty = m._tw_judged_certainty();
    return {
      kind: names.tapeKinds[kind],
      text: m.UTF8ToString(m._tw_judged_what()),
      certainty: names.certainties[certainty],
      sure: names.certaintyTexts[certainty],
      evidence: m.UTF8ToString(m._tw_judged_evidence()),
      otherwise: m.UTF8ToString(m._tw_judged_otherwise()),
      judged: m.UTF8ToString(m._tw_judged_line()),
      reading: names.tapeKinds[m._tw_judged_reading()],
      leaderFrames: m._tw_judged_leader_frames(),
      judgedFrames: m._tw_judged_frames(),
    };
  }

  // What each frame of a whole tape is to the program reader, for a
  // picture of it: meaning, a number naming one of
  // tapewise.programFrameMeaningIds ("read_in_dio", "block_word",
  // "bad_checksum", "skipped", ...) labelled in tapewise.programFrameMeanings;
  // place, the frame's place among its word's three (255 for none); bits,
  // its six bits; word, the word it is a frame of; and address, where the
  // word is stored, or what a dio or jmp names, with the field added.
  function programFrames(tape, options) {
    const field = fieldOf(options);
    // All at once, as a frame's meaning may hang on any frame after it:
    // the words and addresses in front of the frames, where they are
    // aligned for 32 bits, a byte of each other answer for each frame
    // behind them.
    return inPieces(bytesOf(tape), (input, n, from, room) => {
      const word = input - 8 * room;
      const address = input - 4 * room;
      const meaning = input + room;
      const place = meaning + room;
      const bits = place + room;
      if (M._tw_program_frames(input, n, field, meaning, place, bits, word, address) < 0) {
        throw new Error('tapewise: the module ran out of memory reading the program tape');
      }
      return {
        meaning: copyOut(Uint8Array, meaning, n),
        place: copyOut(Uint8Array, place, n),
        bits: copyOut(Uint8Array, bits, n),
        word: copyOut(Uint32Array, word, n),
        address: copyOut(Uint32Array, address, n),
      };
    }, { most: Infinity, before: 8, after: 3 });
  }
