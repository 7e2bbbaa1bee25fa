  // The four jobs, text to tape, tape to text, the listing and the listing
  // read back, as streams fed in pieces of any size and as calls on a
  // whole buffer: their output handed on from the middle of a call, to a
  // take or collected, their errors, their counts.

  // The counts' names for each job, as the C++ library's structs name
  // them, in the order the module gives them: asked of the first stream.
  const countNames = {};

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
      const numbers = withModuleMemory(8 * names.length, (at) => {
        m._tw_stream_counts(this._stream, at);
        return copyOut(Float64Array, at, names.length);
      });
      const counts = {};
      names.forEach((name, i) => { counts[name] = numbers[i]; });
      return counts;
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
        const rest = copyOut(Uint8Array, m._tw_stream_output(this._stream),
          m._tw_stream_output_size(this._stream));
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

  // The whole-buffer forms: the library's encode, decode, list and
  // unlist, byte for byte the program's output. Each takes its stream's
  // options, and counts, an object to fill in with the job's counts.
  // The options are looked at before a stream is made, so that one
  // refused leaves nothing behind.
  const wholeJob = (Job) => (input, options) => {
    const given = optionsOf(options);
    return whole(new Job(given), input, given.counts);
  };

  function setOutputLimit(value) {
    if (!Number.isSafeInteger(value) || value < 0) {
      throw new RangeError('tapewise: outputLimit must be a whole number of bytes');
    }
    outputLimit = value;
  }
