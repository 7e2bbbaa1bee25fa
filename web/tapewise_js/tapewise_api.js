// The face of tapewise.js: the library, compiled to WebAssembly above this,
// as `tapewise`, for a page (<script src="tapewise.js">), a Web Worker
// (importScripts) and node (require). Everything that knows the tape's
// format runs in the library; this turns its numbers and pointers into
// Uint8Arrays, objects and Errors.
//
//   await tapewise.ready;
//   tapewise.encode(new TextEncoder().encode('Hi!\n'))
//     // Uint8Array [0xbc, 0x38, 0xba, 0xb9, 0xbc, 0x89, 0xbf, 0x0b]
/* global tapewiseModule */
// eslint-disable-next-line no-var
var tapewise = (function (createModule) {
  'use strict';

  // The smallest module that uses a 128-bit vector: a function that
  // returns v128.const 0. An engine without WebAssembly SIMD refuses it.
  const kSimdProbe = new Uint8Array([
    0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, // "\0asm", version 1
    0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b, //       type: () -> v128
    0x03, 0x02, 0x01, 0x00, //                         one function of it
    0x0a, 0x16, 0x01, 0x14, 0x00, 0xfd, 0x0c, //       code: v128.const
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0
    0x0b, //                                           end
  ]);

  // The counts' names for each job, as the C++ library's structs name
  // them, in the order the module gives them: asked of the first stream.
  const countNames = {};

  const api = {};
  let M = null;

  function unavailable() {
    if (typeof WebAssembly !== 'object' || WebAssembly === null ||
        typeof WebAssembly.instantiate !== 'function') {
      return 'tapewise cannot run here: this browser or engine has no WebAssembly';
    }
    if (!WebAssembly.validate(kSimdProbe)) {
      return 'tapewise cannot run here: this browser or engine has WebAssembly without ' +
        'SIMD (128-bit vectors), which tapewise needs; Chrome 91, Firefox 89, Safari 16.4 ' +
        'and node 16.4 have it';
    }
    return null;
  }

  function loaded() {
    if (M === null) throw new Error('tapewise is not ready yet: await tapewise.ready first');
    return M;
  }

  // Bytes as the library takes them: a Uint8Array, any other view of
  // bytes, an ArrayBuffer, or a string as its UTF-8 bytes.
  function bytesOf(input) {
    if (input instanceof Uint8Array) return input;
    if (typeof input === 'string') return new TextEncoder().encode(input);
    if (input instanceof ArrayBuffer) return new Uint8Array(input);
    if (ArrayBuffer.isView(input)) {
      return new Uint8Array(input.buffer, input.byteOffset, input.byteLength);
    }
    throw new TypeError('tapewise: expected a Uint8Array, an ArrayBuffer or a string');
  }

  // A job's options: an object, or nothing for none.
  function optionsOf(options) {
    if (options === undefined) return {};
    if (typeof options !== 'object' || options === null) {
      throw new TypeError('tapewise: the options must be an object, such as { perline: 8, gap: 1 }');
    }
    return options;
  }

  // perline and gap are the library's ints; anything else is refused
  // rather than cut down to one.
  function intOf(value, fallback, name) {
    if (value === undefined) return fallback;
    if (!Number.isInteger(value) || value < -2147483648 || value > 2147483647) {
      throw new RangeError(`tapewise: ${name} must be an integer from -2147483648 to 2147483647`);
    }
    return value;
  }

  function countOf(value, name) {
    if (value === undefined) return 0;
    if (!Number.isSafeInteger(value) || value < 0) {
      throw new RangeError(`tapewise: ${name} must be a whole number of frames`);
    }
    return value;
  }

  // Runs f with the bytes copied into the module's memory, and frees them.
  function withBytes(bytes, f) {
    const m = loaded();
    const at = m._malloc(Math.max(bytes.length, 1));
    if (at === 0) throw new Error('tapewise: the module is out of memory');
    try {
      m.HEAPU8.set(bytes, at);
      return f(at, bytes.length);
    } finally {
      m._free(at);
    }
  }

  // The most input copied into the module's memory at once: a call given
  // a whole file of a GiB takes it this much at a time, and the module's
  // memory stays as it was (WebAssembly's memory never shrinks once grown).
  const kPieceBytes = 2 << 20;
  // And frames read for their meanings or places at once, whose answers
  // take several bytes each.
  const kReadFrames = 256 << 10;

  // Runs f on the bytes a piece at a time, each of at most most bytes
  // copied into one buffer of the module's memory, until f returns other
  // than 1; returns the last it returned. The buffer is this call's own, so that a take called from
  // inside f may run other calls.
  function inPieces(bytes, f, most = kPieceBytes) {
    const m = loaded();
    const room = Math.min(Math.max(bytes.length, 1), most);
    const at = m._malloc(room);
    if (at === 0) throw new Error('tapewise: the module is out of memory');
    try {
      let status = 1;
      // No bytes are a piece too: a write of nothing still punches the
      // leader.
      for (let from = 0; status === 1 && (from < bytes.length || from === 0); from += room) {
        const piece = bytes.subarray(from, from + room);
        m.HEAPU8.set(piece, at);
        status = f(at, piece.length);
      }
      return status;
    } finally {
      m._free(at);
    }
  }

  // The most bytes a call returns as one Uint8Array, which every engine
  // that runs tapewise can hold; a page may set tapewise.outputLimit lower,
  // to have a call refuse sooner. Past it, output must be taken in pieces.
  let outputLimit = 2 ** 31 - 1;

  const jobClasses = { encode: 'Encoder', decode: 'Decoder', list: 'Lister', unlist: 'Unlister' };

  // Output past outputLimit, or known to be, in words that say what to do
  // instead.
  function tooBig(job, bytes, whole) {
    const how = whole
      ? `a tapewise.${jobClasses[job]} whose write(piece, take) and close(take) hand it to take in pieces`
      : 'write(piece, take) and close(take), which hand it to take in pieces';
    return new RangeError(`tapewise: ${job} makes ${bytes} bytes or more here, past the ` +
      `${outputLimit} that one Uint8Array is given (tapewise.outputLimit); take it with ${how}`);
  }

  function takeOf(take) {
    if (take !== undefined && typeof take !== 'function' && !(take instanceof Collector)) {
      throw new TypeError('tapewise: take must be a function, which is handed the output');
    }
  }

  // What a call without take makes: copies of the pieces the module hands
  // on, joined at the end.
  class Collector {
    constructor(job, whole) {
      this._job = job;
      this._whole = whole;
      this._pieces = [];
      this._size = 0;
    }

    add(view) {
      const size = this._size + view.length;
      if (size > outputLimit) throw tooBig(this._job, size, this._whole);
      this._pieces.push(view.slice());
      this._size += view.length;
    }

    joined() {
      if (this._pieces.length === 1) return this._pieces[0];
      const all = new Uint8Array(this._size);
      let at = 0;
      for (const piece of this._pieces) {
        all.set(piece, at);
        at += piece.length;
      }
      return all;
    }
  }

  // The streams handing output on from the middle of a call, by their
  // address in the module's memory: each called with where the output is
  // and how long, and returning false to stop the stream.
  const handlers = new Map();
  const handOn = (stream, at, size) => {
    const hand = handlers.get(stream);
    return hand !== undefined && hand(at >>> 0, size >>> 0) ? 1 : 0;
  };

  // The streams' C++ objects are freed at close, at an error and at
  // dispose(); one dropped without any of them is freed when collected.
  const abandoned = typeof FinalizationRegistry === 'function'
    ? new FinalizationRegistry((stream) => M._tw_stream_free(stream)) : null;

  // One job fed in pieces of any size, cut anywhere: write() returns all
  // that its piece made (the library hands on everything a write makes
  // before it returns), and close() what only the end makes; close() again
  // makes nothing more, as the library's close() does. counts() may be
  // asked at any time, also after close.
  class Stream {
    constructor(job, make) {
      const m = loaded();
      this._job = job;
      this._stream = make(m);
      this._counts = null;
      this._error = null;
      this._closed = false;
      this._busy = false;
      if (abandoned) abandoned.register(this, this._stream, this);
    }

    // Given take, write() and close() hand it the output as views of the
    // module's memory instead of returning a copy, as it is made, in pieces
    // of at most 4 MiB: one copy fewer for a caller that copies it anyway
    // (into a Blob, a file, a socket), and output of any size. Each view
    // is good only until take returns; take is never handed an empty one.
    // A take that throws ends the stream, which throws that again.
    write(piece, take) {
      this._usable();
      takeOf(take);
      const bytes = bytesOf(piece);
      return this._run(take, M._tw_stream_least_output(this._stream, 0),
        (stream) => inPieces(bytes, (at, size) => M._tw_stream_write(stream, at, size)));
    }

    close(take) {
      if (this._error !== null) throw this._error;
      takeOf(take);
      if (this._closed) return take === undefined ? new Uint8Array(0) : undefined;
      this._usable();
      const output = this._run(take, M._tw_stream_least_output(this._stream, 1),
        (stream) => M._tw_stream_close(stream));
      this._closed = true;
      this._free();
      return output;
    }

    counts() {
      if (this._stream === 0) return { ...this._counts };
      const m = loaded();
      if (!countNames[this._job]) {
        countNames[this._job] = Array.from({ length: m._tw_stream_count_count(this._stream) },
          (_, i) => m.UTF8ToString(m._tw_stream_count_name(this._stream, i)));
      }
      const names = countNames[this._job];
      const at = m._malloc(8 * names.length);
      try {
        M._tw_stream_counts(this._stream, at);
        const numbers = new Float64Array(m.HEAPU8.buffer, at, names.length);
        const counts = {};
        names.forEach((name, i) => { counts[name] = numbers[i]; });
        return counts;
      } finally {
        m._free(at);
      }
    }

    // Frees the job without finishing it.
    dispose() {
      if (this._busy) {
        throw new Error(`tapewise: this ${this._job} stream is busy; throw from take to stop it`);
      }
      if (this._stream !== 0) this._free();
    }

    _usable() {
      if (this._error !== null) throw this._error;
      if (this._busy) {
        throw new Error(`tapewise: this ${this._job} stream is busy handing its output to take`);
      }
      if (this._closed) throw new Error(`tapewise: this ${this._job} stream is closed`);
      if (this._stream === 0) throw new Error(`tapewise: this ${this._job} stream is disposed`);
    }

    // Runs call on the stream with its output handed to take, or collected
    // (into the Collector given as take, or one of its own) and returned.
    // Output that can be seen to pass outputLimit before the call, the
    // least it makes, is refused with the stream as it was.
    _run(take, least, call) {
      const m = M;
      const collector = take === undefined ? new Collector(this._job, false)
        : (take instanceof Collector ? take : null);
      if (collector !== null && collector._size + least > outputLimit) {
        throw tooBig(this._job, collector._size + least, collector._whole);
      }
      let thrown = null;
      const hand = (at, size) => {
        if (size === 0) return true;
        try {
          const view = m.HEAPU8.subarray(at, at + size);
          if (collector !== null) collector.add(view);
          else take(view);
          return true;
        } catch (error) {
          thrown = error;
          return false;
        }
      };
      let status;
      this._busy = true;
      handlers.set(this._stream, hand);
      try {
        status = call(this._stream);
        // The rest, kept in the module: handed on like the pieces before
        // it, unless the listing went wrong, when it goes with the error.
        if (status === 1) {
          const kept = m._tw_stream_output(this._stream);
          status = hand(kept, m._tw_stream_output_size(this._stream)) ? 1 : -2;
        }
      } finally {
        handlers.delete(this._stream);
        this._busy = false;
      }
      if (status === -2) this._fail(thrown);
      if (status < 0) {
        this._fail(new Error(`tapewise: the module ran out of memory in ${this._job}`));
      }
      if (status === 0) {
        const error = new Error(m.UTF8ToString(m._tw_stream_error(this._stream)));
        error.name = 'ListingError';
        error.line = m._tw_stream_error_line(this._stream);
        error.column = m._tw_stream_error_column(this._stream);
        error.reason = m.UTF8ToString(m._tw_stream_error_reason(this._stream));
        // The tape of what this piece held up to the last word or dot
        // before the error, which the program writes before it stops (what
        // was not handed to take already).
        const at = m._tw_stream_output(this._stream);
        const rest = m.HEAPU8.slice(at, at + m._tw_stream_output_size(this._stream));
        if (collector !== null && collector._size > 0) {
          collector._pieces.push(rest);
          collector._size += rest.length;
          error.output = collector.joined();
        } else {
          error.output = rest;
        }
        this._fail(error);
      }
      m._tw_stream_take(this._stream);
      return take === undefined ? collector.joined() : undefined;
    }

    _fail(error) {
      this._error = error;
      this._free();
      throw error;
    }

    _free() {
      this._counts = this.counts();
      if (abandoned) abandoned.unregister(this);
      M._tw_stream_free(this._stream);
      this._stream = 0;
    }
  }

  // Text to tape, as tapewise -f; leader and trailer add that many blank
  // frames before and after.
  class Encoder extends Stream {
    constructor(options) {
      const { leader, trailer } = optionsOf(options);
      const before = countOf(leader, 'leader');
      const after = countOf(trailer, 'trailer');
      super('encode', (m) => m._tw_encoder_new(before, after));
    }
  }
  // Tape to text, as tapewise -a.
  class Decoder extends Stream {
    constructor() { super('decode', (m) => m._tw_decoder_new()); }
  }
  // The listing of a binary tape, as tapewise [perline [gap]].
  class Lister extends Stream {
    constructor(options) {
      const { perline, gap } = optionsOf(options);
      super('list', (m) => m._tw_lister_new(intOf(perline, m._tw_perline_default(), 'perline'),
        intOf(gap, m._tw_gap_default(), 'gap')));
    }
  }
  // A listing read back into its tape; a byte that cannot be read throws an
  // Error named ListingError, whose message gives its line and column
  // ("line 3, column 9: ..."), as do its line and column, and whose output
  // is the tape the failing piece made before the error.
  class Unlister extends Stream {
    constructor() { super('unlist', (m) => m._tw_unlister_new()); }
  }

  // The whole input through a fresh stream, whose counts go into counts
  // when it is given: its output collected once for write and close, and
  // refused before any of it is made where the job's own output (a leader
  // and trailer) is known to pass outputLimit.
  function whole(stream, input, counts) {
    try {
      const collector = new Collector(stream._job, true);
      const least = M._tw_stream_least_output(stream._stream, 1);
      if (least > outputLimit) throw tooBig(stream._job, least, true);
      stream.write(input, collector);
      stream.close(collector);
      if (counts) Object.assign(counts, stream.counts());
      return collector.joined();
    } finally {
      stream.dispose();
    }
  }

  // What each frame of a tape means to tape to text and to the listing,
  // read a piece at a time; read() gives, for each frame of the piece:
  //   text       its meaning to tape to text, a number: its id is
  //              tapewise.textMeaningIds[text] ("character", "shift_up",
  //              "bad_parity", ...), its label tapewise.textMeanings[text]
  //              ("character", "shift to upper case", "bad parity,
  //              dropped", ...)
  //   character  the character code it gives there (0 for none)
  //   listing    its meaning to the listing, a number naming one of
  //              tapewise.listMeaningIds ("dot", "word_second", "skipped",
  //              ...) and of tapewise.listMeanings ("dot", "word, second
  //              frame", "skipped", ...)
  //   word       for a word's frame, its word's number, from 0
  //   bits       the six bits it gives its word (two octal digits)
  // The ids stay as they are from one version to the next; the labels are
  // words for people, and may be put better.
  class FrameReader {
    constructor() {
      this._reader = loaded()._tw_frame_reader_new();
    }

    read(piece) {
      if (this._reader === 0) throw new Error('tapewise: this FrameReader is disposed');
      const tape = bytesOf(piece);
      const n = tape.length;
      const meanings = {
        text: new Uint8Array(n),
        character: new Uint8Array(n),
        listing: new Uint8Array(n),
        word: new Uint32Array(n),
        bits: new Uint8Array(n),
      };
      const m = M;
      // A piece at a time: the words' numbers first, where they are aligned
      // for 32 bits, then the frames, then a byte of each other meaning for
      // each frame.
      const most = Math.min(Math.max(n, 1), kReadFrames);
      const at = m._malloc(9 * most);
      if (at === 0) throw new Error('tapewise: the module is out of memory');
      try {
        for (let from = 0; from < n; from += most) {
          const k = Math.min(most, n - from);
          const word = at;
          const input = at + 4 * most;
          const text = input + most;
          const character = text + most;
          const listing = character + most;
          const bits = listing + most;
          m.HEAPU8.set(tape.subarray(from, from + k), input);
          m._tw_frame_reader_read(this._reader, input, k, text, character, listing, word, bits);
          const heap = m.HEAPU8;
          meanings.text.set(heap.subarray(text, text + k), from);
          meanings.character.set(heap.subarray(character, character + k), from);
          meanings.listing.set(heap.subarray(listing, listing + k), from);
          meanings.word.set(new Uint32Array(heap.buffer, word, k), from);
          meanings.bits.set(heap.subarray(bits, bits + k), from);
        }
        return meanings;
      } finally {
        m._free(at);
      }
    }

    // Reads past a piece as read() would, without saying what its frames
    // mean, many times faster: for getting to the middle of a long tape.
    skip(piece) {
      if (this._reader === 0) throw new Error('tapewise: this FrameReader is disposed');
      inPieces(bytesOf(piece), (at, size) => { M._tw_frame_reader_skip(this._reader, at, size); return 1; });
    }

    // A reader at the same place, which reads on from there as this one
    // would, whatever this one reads next.
    clone() {
      if (this._reader === 0) throw new Error('tapewise: this FrameReader is disposed');
      const copy = Object.create(FrameReader.prototype);
      copy._reader = M._tw_frame_reader_copy(this._reader);
      return copy;
    }

    dispose() {
      if (this._reader !== 0) M._tw_frame_reader_free(this._reader);
      this._reader = 0;
    }
  }

  // The reader of places for each job, made from its options as its
  // stream takes them.
  const placesOf = {
    encode: (m, { leader, trailer }) =>
      m._tw_places_encode(countOf(leader, 'leader'), countOf(trailer, 'trailer')),
    decode: (m) => m._tw_places_decode(),
    list: (m, { perline, gap }) => m._tw_places_list(intOf(perline, m._tw_perline_default(), 'perline'),
      intOf(gap, m._tw_gap_default(), 'gap')),
    unlist: (m) => m._tw_places_unlist(),
  };

  // A reader dropped without dispose() is freed when collected.
  const abandonedPlaces = typeof FinalizationRegistry === 'function'
    ? new FinalizationRegistry((places) => M._tw_places_free(places)) : null;

  // Where each byte of a job's input ends in its output, read a piece at a
  // time, for a page that shows a text beside its tape: read() gives, for
  // each byte of the piece, the job's output offset (bytes from the start
  // of its whole output) once that byte has been taken, so byte i made the
  // output from the offset before it (offset() for the first of a piece)
  // to its own. They are the real conversion's, byte for byte. For encode,
  // the leader comes before the first byte (offset() starts at it), and
  // what close() adds (the closing frame, the trailer) after the last.
  class Places {
    constructor(job, options) {
      const make = Object.prototype.hasOwnProperty.call(placesOf, job) ? placesOf[job] : null;
      if (make === null) {
        throw new TypeError('tapewise: Places reads the places of a job: \'encode\', \'decode\', ' +
          '\'list\' or \'unlist\'');
      }
      const given = optionsOf(options);
      this._job = job;
      this._places = make(loaded(), given);
      if (abandonedPlaces) abandonedPlaces.register(this, this._places, this);
    }

    read(piece) {
      this._usable();
      const input = bytesOf(piece);
      const n = input.length;
      const ends = new Float64Array(n);
      const m = M;
      // A piece at a time: the offsets first, where they are aligned for
      // 64 bits, then the bytes.
      const most = Math.min(Math.max(n, 1), kReadFrames);
      const at = m._malloc(9 * most);
      if (at === 0) throw new Error('tapewise: the module is out of memory');
      try {
        for (let from = 0; from < n; from += most) {
          const k = Math.min(most, n - from);
          m.HEAPU8.set(input.subarray(from, from + k), at + 8 * most);
          m._tw_places_read(this._places, at + 8 * most, k, at);
          ends.set(new Float64Array(m.HEAPU8.buffer, at, k), from);
        }
        return ends;
      } finally {
        m._free(at);
      }
    }

    // Carries on past a piece as read() would, at the job's full speed,
    // saying nothing of its bytes: how a page gets to the middle of a long
    // text.
    skip(piece) {
      this._usable();
      inPieces(bytesOf(piece), (at, size) => { M._tw_places_skip(this._places, at, size); return 1; });
    }

    // The output offset so far: where the next byte's output starts.
    offset() {
      this._usable();
      return M._tw_places_offset(this._places);
    }

    // For unlist, once the listing has gone wrong, where and why: {line,
    // column, reason}, as a ListingError gives them; null before, and for
    // the other jobs. The bytes from the bad one on make nothing.
    failed() {
      this._usable();
      const m = M;
      const reason = m._tw_places_error_reason(this._places);
      if (reason === 0) return null;
      return { line: m._tw_places_error_line(this._places), column: m._tw_places_error_column(this._places),
        reason: m.UTF8ToString(reason) };
    }

    // A reader at the same place, which reads on from there as this one
    // would, whatever this one reads next.
    clone() {
      this._usable();
      const copy = Object.create(Places.prototype);
      copy._job = this._job;
      copy._places = M._tw_places_copy(this._places);
      if (abandonedPlaces) abandonedPlaces.register(copy, copy._places, copy);
      return copy;
    }

    dispose() {
      if (this._places === 0) return;
      if (abandonedPlaces) abandonedPlaces.unregister(this);
      M._tw_places_free(this._places);
      this._places = 0;
    }

    _usable() {
      if (this._places === 0) throw new Error(`tapewise: these ${this._job} Places are disposed`);
    }
  }

  // Program tapes: what a tape loads, its parts and faults, read whole or
  // a piece at a time. The names of the parts' and faults' fields, and of
  // the counts, are the C++ library's; kinds are ids ("read_in", "block";
  // "bad_checksum", "not_dio", ...), which stay as they are.
  const names = {};

  // A number the library takes whole, from 0 to most; octal says it is shown
  // in octal, as addresses and words are.
  function wholeOf(value, fallback, name, most, octal) {
    if (value === undefined) return fallback;
    if (!Number.isInteger(value) || value < 0 || value > most) {
      const top = octal ? `${most.toString(8)} (octal)` : String(most);
      throw new RangeError(`tapewise: ${name} must be a whole number from 0 to ${top}`);
    }
    return value;
  }
  const fieldOf = (options) => wholeOf(optionsOf(options).field, 0, 'field', 15);

  // The doubles at a place in the module's memory as objects, one for
  // each run of fields; a kind as its id, a flag as true or false, a
  // missing jump as null.
  function recordsOf(at, count, fields) {
    const numbers = new Float64Array(M.HEAPU8.buffer, at, count * fields.length);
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
      }, kReadFrames);
      return found;
    }

    // Again, it finds nothing more, as the library's close() does.
    close() {
      if (this._closed !== null) return { parts: [], faults: [] };
      this._usable();
      const found = this._found(M._tw_program_close(this._reader));
      this._closed = { start: this.start(), memory: this.memory(), counts: this.counts() };
      this._free();
      return found;
    }

    // Where the program starts, with the field added; null until a jmp is read.
    start() {
      if (this._reader === 0) return this._after('start');
      const start = M._tw_program_start(this._reader);
      return start < 0 ? null : start;
    }

    // The addresses loaded, ascending, with the field added, and the word
    // at each.
    memory() {
      if (this._reader === 0) {
        const { addresses, words } = this._after('memory');
        return { addresses: addresses.slice(), words: words.slice() };
      }
      const m = M;
      const n = m._tw_program_memory_size(this._reader);
      const at = m._malloc(Math.max(8 * n, 8));
      if (at === 0) throw new Error('tapewise: the module is out of memory');
      try {
        m._tw_program_memory(this._reader, at, at + 4 * n);
        return {
          addresses: new Uint32Array(m.HEAPU8.buffer.slice(at, at + 4 * n)),
          words: new Uint32Array(m.HEAPU8.buffer.slice(at + 4 * n, at + 8 * n)),
        };
      } finally {
        m._free(at);
      }
    }

    counts() {
      if (this._reader === 0) return { ...this._after('counts') };
      const numbers = new Float64Array(M.HEAPU8.buffer, M._tw_program_counts(this._reader),
        names.programCounts.length);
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
  // and gives its tape, or throws its reason.
  function punched(memory, extra, punch) {
    const m = loaded();
    const n = memory.addresses.length;
    const at = m._malloc(8 * n + extra.length + 8);
    if (at === 0) throw new Error('tapewise: the module is out of memory');
    let made = 0;
    try {
      new Uint32Array(m.HEAPU8.buffer, at, n).set(memory.addresses);
      new Uint32Array(m.HEAPU8.buffer, at + 4 * n, n).set(memory.words);
      m.HEAPU8.set(extra, at + 8 * n);
      made = punch(at, at + 4 * n, n, at + 8 * n, extra.length);
      const error = m._tw_made_error(made);
      if (error !== 0) {
        const why = m.UTF8ToString(error);
        if (/bad_alloc|length/.test(why)) throw new RangeError('tapewise: the module is out of memory for that tape');
        throw new RangeError(`tapewise: ${why}`);
      }
      const data = m._tw_made_data(made);
      return m.HEAPU8.slice(data, data + m._tw_made_size(made));
    } finally {
      if (made !== 0) m._tw_made_free(made);
      m._free(at);
    }
  }

  // A read-in tape: leader blank frames, a dio and its word for each
  // address loaded, ascending, "jmp start", trailer blank frames.
  api.punchReadIn = (memory, start, options) => {
    const { leader, trailer } = optionsOf(options);
    const given = memoryOf(memory);
    const from = startOf(start, given.field);
    const before = countOf(leader, 'leader');
    const after = countOf(trailer, 'trailer');
    return punched(given, new Uint8Array(0),
      (addresses, words, n) => M._tw_punch_read_in(addresses, words, n, from, before, after));
  };

  // Loader blocks after readIn (a read-in part that loads the loader and
  // ends with its jmp): a block for each run of addresses loaded, at most
  // blockWords words each, then "jmp start" and trailer blank frames.
  api.punchBlocks = (readIn, memory, start, options) => {
    const { blockWords, trailer } = optionsOf(options);
    const tape = bytesOf(readIn);
    const given = memoryOf(memory);
    const from = startOf(start, given.field);
    const most = countOf(blockWords === undefined ? M._tw_block_words_default() : blockWords, 'blockWords');
    const after = countOf(trailer, 'trailer');
    return punched(given, tape, (addresses, words, n, at, size) =>
      M._tw_punch_blocks(at, size, addresses, words, n, from, most, after));
  };

  // The tape with each block's checksum punched anew to match its words.
  api.mendChecksums = (tape) => punched({ addresses: [], words: [] }, bytesOf(tape),
    (addresses, words, n, at, size) => M._tw_mend_checksums(at, size));

  // A whole program tape: its parts and faults, where it starts (null for
  // nowhere), the memory it loads, and the counts.
  api.readProgram = (tape, options) => {
    const reader = new ProgramReader(options);
    try {
      const first = reader.write(tape);
      const rest = reader.close();
      return {
        parts: [...first.parts, ...rest.parts],
        faults: [...first.faults, ...rest.faults],
        start: reader.start(),
        memory: reader.memory(),
        counts: reader.counts(),
      };
    } finally {
      reader.dispose();
    }
  };

  // A word as the PDP-1 simulator shows it with "examine -m": "LAC 100",
  // "TYO", or six octal digits where it shows no instruction.
  api.instruction = (word) => {
    const value = wholeOf(word, undefined, 'a word', 0o777777, true);
    if (value === undefined) throw new TypeError('tapewise: instruction needs a word');
    return M.UTF8ToString(loaded()._tw_instruction(value));
  };

  // What a tape looks like: { kind, text }, kind one of "empty", "blank",
  // "program", "text" and "other", text the library's words for it. whole
  // says whether tape is all of it or only its start.
  api.tapeKind = (tape, options) => {
    const { whole } = optionsOf(options);
    if (whole !== undefined && typeof whole !== 'boolean') {
      throw new TypeError('tapewise: whole must be true or false');
    }
    const kind = withBytes(bytesOf(tape), (at, size) => M._tw_tape_kind(at, size, whole === false ? 0 : 1));
    return { kind: names.tapeKinds[kind], text: names.tapeKindTexts[kind] };
  };

  // What each frame of a whole tape is to the program reader, for a
  // picture of it: meaning, a number naming one of
  // tapewise.programFrameMeaningIds ("read_in_dio", "block_word",
  // "bad_checksum", "skipped", ...) labelled in tapewise.programFrameMeanings;
  // place, the frame's place among its word's three (255 for none); bits,
  // its six bits; word, the word it is a frame of; and address, where the
  // word is stored, or what a dio or jmp names, with the field added.
  api.programFrames = (tape, options) => {
    const field = fieldOf(options);
    const bytes = bytesOf(tape);
    const n = bytes.length;
    const m = loaded();
    const at = m._malloc(Math.max(12 * n, 8));
    if (at === 0) throw new Error('tapewise: the module is out of memory');
    try {
      const word = at;
      const address = at + 4 * n;
      const input = at + 8 * n;
      const meaning = input + n;
      const place = meaning + n;
      const bits = place + n;
      m.HEAPU8.set(bytes, input);
      if (m._tw_program_frames(input, n, field, meaning, place, bits, word, address) < 0) {
        throw new Error('tapewise: the module ran out of memory reading the program tape');
      }
      const heap = m.HEAPU8;
      return {
        meaning: heap.slice(meaning, meaning + n),
        place: heap.slice(place, place + n),
        bits: heap.slice(bits, bits + n),
        word: new Uint32Array(heap.buffer.slice(word, word + 4 * n)),
        address: new Uint32Array(heap.buffer.slice(address, address + 4 * n)),
      };
    } finally {
      m._free(at);
    }
  };

  api.ProgramReader = ProgramReader;

  api.Encoder = Encoder;
  api.Decoder = Decoder;
  api.Lister = Lister;
  api.Unlister = Unlister;
  api.FrameReader = FrameReader;
  api.Places = Places;

  // The whole-buffer forms: the library's encode, decode, list and
  // unlist, byte for byte the program's output. Each takes its stream's
  // options, and counts, an object to fill in with the job's counts.
  // The options are looked at before a stream is made, so that one
  // refused leaves nothing behind.
  const wholeJob = (Job) => (input, options) => {
    const given = optionsOf(options);
    return whole(new Job(given), input, given.counts);
  };
  api.encode = wholeJob(Encoder);
  api.decode = wholeJob(Decoder);
  api.list = wholeJob(Lister);
  api.unlist = wholeJob(Unlister);

  // A whole tape's meanings, as one FrameReader reads them.
  api.frameMeanings = (tape) => {
    const reader = new FrameReader();
    try {
      return reader.read(tape);
    } finally {
      reader.dispose();
    }
  };
  // Its name before frameMeanings, for pages written then.
  api.meanings = api.frameMeanings;

  // The kernels this engine runs, best first, and the one that streams
  // made from now on take: "wasm" (WebAssembly SIMD) unless "plain" (a
  // byte at a time, the loops every other kernel must match) or another is
  // chosen, as TAPEWISE_KERNEL chooses for the program.
  api.kernels = () => {
    const m = loaded();
    const names = [];
    for (let i = 0; i < m._tw_kernel_count(); ++i) names.push(m.UTF8ToString(m._tw_kernel_name(i)));
    return names;
  };
  api.kernel = () => loaded().UTF8ToString(loaded()._tw_kernel_in_use());
  api.useKernel = (name) => {
    const chosen = withBytes(new TextEncoder().encode(`${name}\0`), (at) => M._tw_use_kernel(at));
    if (!chosen) {
      throw new Error(`tapewise: no kernel "${name}" here; this engine runs ${api.kernels().join(', ')}`);
    }
  };

  Object.defineProperty(api, 'outputLimit', {
    enumerable: true,
    get: () => outputLimit,
    set: (value) => {
      if (!Number.isSafeInteger(value) || value < 0) {
        throw new RangeError('tapewise: outputLimit must be a whole number of bytes');
      }
      outputLimit = value;
    },
  });

  // How much of the module's memory is in use, and how big it has grown:
  // a call gives back all it takes, so the first stays where it was.
  api.memory = () => {
    const m = loaded();
    return { in_use: m._tw_bytes_in_use(), size: m.HEAPU8.length };
  };

  api.ready = (async () => {
    const missing = unavailable();
    if (missing !== null) throw new Error(missing);
    const m = await createModule({ twHandOn: handOn });
    M = m;
    api.version = m.UTF8ToString(m._tw_version());
    api.perlineDefault = m._tw_perline_default();
    api.gapDefault = m._tw_gap_default();
    // The meanings by number: the module gives them until it has no more.
    const strings = (at) => {
      const all = [];
      for (let i = 0; at(i) !== 0; ++i) all.push(m.UTF8ToString(at(i)));
      return all;
    };
    api.textMeaningIds = strings(m._tw_text_meaning_id);
    api.textMeanings = strings(m._tw_text_meaning_label);
    api.listMeaningIds = strings(m._tw_list_meaning_id);
    api.listMeanings = strings(m._tw_list_meaning_label);
    names.partFields = strings(m._tw_program_part_field);
    names.faultFields = strings(m._tw_program_fault_field);
    names.programCounts = strings(m._tw_program_count_name);
    names.partKinds = strings(m._tw_program_part_kind);
    names.faultKinds = strings(m._tw_program_fault_kind);
    names.tapeKinds = strings(m._tw_tape_kind_id);
    names.tapeKindTexts = strings(m._tw_tape_kind_text);
    api.programFrameMeaningIds = strings(m._tw_program_frame_meaning_id);
    api.programFrameMeanings = strings(m._tw_program_frame_meaning_label);
    api.blockWordsDefault = m._tw_block_words_default();
    return api;
  })();
  // Whoever awaits ready sees it fail; nobody awaiting is no error.
  api.ready.catch(() => {});

  return api;
})(tapewiseModule);

if (typeof module === 'object' && module !== null && 'exports' in module) {
  module.exports = tapewise;
}
