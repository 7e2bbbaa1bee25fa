// The page's worker: one job over a File or Blob, read a piece at a time,
// its output kept as a Blob of pieces, so that a file of any size takes a
// few pieces of memory plus the output, which the browser may keep on
// disk. The page sends
//
//   { job: 'list', input: file, perline: 8, gap: 1 }
//
// (leader and trailer for 'encode'), and hears { type: 'progress', done,
// total } after each piece, then { type: 'done', output: Blob, counts } or
// { type: 'error', message, ... }, whose lost says the browser could not
// keep the output. A job that punches a tape sends the start of it first,
// as { type: 'first', output: Uint8Array }, to be looked at while the rest
// is made. The job 'load' reads a program tape: it makes no output, and
// its done says what the tape loads, as program: { parts, faults, start,
// memory } (the first kMostListed parts and faults; the counts have them
// all). The page cancels a job by ending the worker.
//
// The file is read with the fastest way the browser has, a stream that
// reads into buffers of its own, 4 MiB at a time, in a worker of its own
// (the reader), so that the reading and the converting go on at once;
// where the stream fails or stalls, the rest is read as slices of the file. The output's
// pieces are kept in memory and handed to the page as they are, up to
// kInMemoryBytes, and made into a Blob only for a download; past that,
// they go to a second worker, the keeper, which makes Blobs of them,
// which the browser may keep on disk, while this one converts the next.
//
// The jobs 'floor' and 'floor-slices' convert nothing, for timing what the
// browser itself costs: 'floor' reads and keeps as the jobs do, making
// outputSize bytes; 'floor-slices' as this page did before, with 4 MiB
// slices and the Blobs made here.
/* global tapewise */

const kPieceBytes = 4 << 20;
const kSliceBytes = 16 << 20;
const kMostListed = 1000;
const kFreeOutputBytes = 256 << 20;
// An output up to this is kept in memory.
const kInMemoryBytes = 256 << 20;
const kPacedBytesPerMs = 128 << 10; // 128 MiB/s
const kPacedCreditMs = 250; // 32 MiB
// A read of a piece takes some milliseconds, a few hundred on a cold
// disk: one that has not answered in kStallMs has stalled, and the read
// goes on another way; a slice that has not in kGiveUpMs never will.
const kStallMs = 5000;
const kGiveUpMs = 30000;

const jobs = {
  encode: ({ leader, trailer }) => new tapewise.Encoder({ leader, trailer }),
  decode: () => new tapewise.Decoder(),
  list: ({ perline, gap }) => new tapewise.Lister({ perline, gap }),
  unlist: () => new tapewise.Unlister(),
  load: () => programJob(),
  floor: (request) => floorJob(request),
  'floor-slices': (request) => floorJob(request),
};

// A ProgramReader as a stream: it keeps the parts and faults it finds, up
// to kMostListed of each.
function programJob() {
  const reader = new tapewise.ProgramReader();
  const parts = [];
  const faults = [];
  const keep = (found) => {
    parts.push(...found.parts.slice(0, kMostListed - parts.length));
    faults.push(...found.faults.slice(0, kMostListed - faults.length));
  };
  return {
    write(piece) { keep(reader.write(piece)); },
    close() { keep(reader.close()); },
    counts() { return reader.counts(); },
    program() { return { parts, faults, start: reader.start(), memory: reader.memory() }; },
    dispose() { reader.dispose(); },
  };
}

// Stands in for a stream, making outputSize bytes in all, in step with the
// input read, from one buffer as the module's memory would hand them on.
function floorJob({ input, outputSize }) {
  let made = 0;
  let read = 0;
  const buffer = new Uint8Array(kPieceBytes);
  const give = (bytes, take) => {
    let n = Math.round((outputSize * bytes) / Math.max(input.size, 1)) - made;
    made += n;
    for (; n > 0; n -= kPieceBytes) take(buffer.subarray(0, Math.min(n, kPieceBytes)));
  };
  return {
    write(piece, take) { read += piece.length; give(read, take); },
    close(take) { give(input.size, take); },
    counts() { return { input_bytes: read }; },
    dispose() {},
  };
}

// The reader, a worker of its own, so that the browser's work of reading
// the file is done on another thread than the converting: it is given
// { file, faults, buffers } and sends the file's pieces in order, as
// { piece, at } with the piece's buffer handed over, taking each buffer
// back as { free } once it has been converted; then { how } (how it read
// the file) and { end }, or { error }. With buffers in hand it reads
// ahead; without, it waits for one. Its source has withTimeout's before it.
function readerMain(kPieceBytes, kSliceBytes, kStallMs, kGiveUpMs) {
  // The buffers handed back, and whoever waits for one.
  const free = [];
  let waiting = null;
  const buffer = () => {
    if (free.length > 0) return Promise.resolve(free.pop());
    return new Promise((resolve) => { waiting = resolve; });
  };
  const send = (piece, at) => self.postMessage({ piece, at }, [piece.buffer]);

  // The stream being read, held here: a stream that only a pending read
  // refers to may be collected as garbage, and its read then never answers.
  let liveReader = null;

  // The file from from on as slices, two in flight.
  async function slices(file, from) {
    let at = from;
    const queue = [];
    const ask = () => {
      if (at >= file.size) return;
      const end = Math.min(at + kSliceBytes, file.size);
      queue.push({ at, read: file.slice(at, end).arrayBuffer() });
      at = end;
    };
    ask();
    ask();
    while (queue.length > 0) {
      const next = queue.shift();
      const bytes = new Uint8Array(await withTimeout(next.read, kGiveUpMs,
        `the browser has not read the file for ${kGiveUpMs / 1000} s; try again, or copy the file first`));
      ask();
      send(bytes, next.at);
    }
  }

  // The file read by its stream into the buffers handed back, 4 MiB at a
  // time, the next read asked for before a piece is sent; where the stream
  // fails or stalls, the rest as slices. faults (for the page's tests)
  // make the stream's reads that start at or past so many bytes fail or
  // stall, or the stream missing.
  async function read(file, faults) {
    let at = 0;
    let pending = null;
    try {
      if (faults && faults.noStream) throw new Error('no stream, as asked');
      const reader = file.stream().getReader({ mode: 'byob' });
      liveReader = reader;
      let asked = 0; // where the next read starts
      const readInto = async () => {
        const into = await buffer();
        const start = asked;
        asked += kPieceBytes;
        if (faults && faults.stallAt !== undefined && start >= faults.stallAt) return new Promise(() => {});
        if (faults && faults.failAt !== undefined && start >= faults.failAt) {
          throw new Error('the stream failed, as asked');
        }
        return reader.read(new Uint8Array(into), { min: kPieceBytes });
      };
      pending = readInto();
      for (;;) {
        const { value, done } = await withTimeout(pending, kStallMs, 'the stream stalled');
        // The last read may bring the file's last bytes with its end.
        if (done) {
          if (value !== undefined && value.length > 0) send(value, at);
          self.postMessage({ how: 'stream' });
          return;
        }
        pending = readInto();
        // Sending hands the buffer over: its length is taken first.
        const length = value.length;
        send(value, at);
        at += length;
      }
    } catch (error) {
      if (pending !== null) pending.catch(() => {});
      if (liveReader !== null) liveReader.cancel().catch(() => {});
      liveReader = null;
      await slices(file, at);
      self.postMessage({ how: `slices from byte ${at} (${error.message})` });
    } finally {
      liveReader = null;
    }
  }

  self.onmessage = ({ data }) => {
    if (data.free) {
      if (data.free.byteLength !== kPieceBytes) return;
      if (waiting !== null) {
        const resolve = waiting;
        waiting = null;
        resolve(data.free);
      } else {
        free.push(data.free);
      }
      return;
    }
    for (let i = 0; i < data.buffers; ++i) free.push(new ArrayBuffer(kPieceBytes));
    read(data.file, data.faults).then(() => self.postMessage({ end: true }),
      (error) => self.postMessage({ error: error.message }));
  };
}

// Buffers the reader reads into: enough to read ahead of the converting.
const kReadBuffers = 3;
// A file this short is read whole here, and an output this short kept
// here, rather than by workers of their own, which take some milliseconds
// to start.
const kHereBytes = 16 << 20;

function withTimeout(promise, ms, what) {
  let timer;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(what)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// The file's pieces in order: a short one read whole, a longer from the
// reader, each piece's buffer going back to the reader once the next is
// asked for. said(how) is told how the file was read. faults (for the
// page's tests) go to the reader, whatever the file's size.
async function* pieces(file, faults, said) {
  if (file.size <= kHereBytes && !faults) {
    const whole = new Uint8Array(await withTimeout(file.arrayBuffer(), kGiveUpMs,
      `the browser has not read the file for ${kGiveUpMs / 1000} s; try again, or copy the file first`));
    said('whole');
    for (let at = 0; at < whole.length; at += kPieceBytes) yield whole.subarray(at, at + kPieceBytes);
    return;
  }
  const url = URL.createObjectURL(new Blob([`${withTimeout.toString()}\n` +
    `(${readerMain.toString()})(${kPieceBytes}, ${kSliceBytes}, ${kStallMs}, ${kGiveUpMs});`,
  ], { type: 'text/javascript' }));
  const reader = new Worker(url);
  URL.revokeObjectURL(url);
  const arrived = [];
  let wake = null;
  const arrive = (message) => {
    arrived.push(message);
    if (wake !== null) {
      wake();
      wake = null;
    }
  };
  reader.onmessage = ({ data }) => arrive(data);
  reader.onerror = (event) => arrive({ error: event.message });
  try {
    reader.postMessage({ file, faults, buffers: kReadBuffers });
    let expected = 0;
    for (;;) {
      if (arrived.length === 0) await new Promise((resolve) => { wake = resolve; });
      const message = arrived.shift();
      if (message.error !== undefined) throw new Error(message.error);
      if (message.how !== undefined) said(message.how);
      if (message.end) return;
      if (message.piece === undefined) continue;
      if (message.at !== expected) throw new Error(`the reader sent byte ${message.at} where ${expected} was due`);
      expected += message.piece.length;
      yield message.piece;
      reader.postMessage({ free: message.piece.buffer }, [message.piece.buffer]);
    }
  } finally {
    reader.terminate();
  }
}

// The keeper, a worker of its own, so that what costs in keeping the
// output is done on another thread than the converting: memory the
// system hands over fresh costs it more to touch first than to copy
// into, so the keeper hands the converter buffers it has touched, one
// more for each used ({ used }); and past kInMemoryBytes it makes a Blob
// of each full buffer it is given ({ piece }), which it then hands back
// to be filled again, and at the end ({ end }) one Blob of them all,
// after reading the last byte of each, which fails for a piece the
// browser could not keep: { output } or { lost }.
function keeperMain(kPieceBytes, kAhead) {
  const touched = () => {
    const buffer = new Uint8Array(kPieceBytes);
    for (let i = 0; i < buffer.length; i += 4096) buffer[i] = 0;
    return buffer.buffer;
  };
  const give = (buffer) => self.postMessage({ fresh: buffer }, [buffer]);
  let parts = [];
  self.onmessage = async ({ data }) => {
    if (data.start) {
      for (let i = 0; i < kAhead; ++i) give(touched());
    } else if (data.used) {
      give(touched());
    } else if (data.piece) {
      parts.push(new Blob([data.piece]));
      give(data.piece.buffer);
    } else if (data.end) {
      try {
        await Promise.all(parts.map((part) => part.slice(part.size - 1).arrayBuffer()));
        self.postMessage({ output: new Blob(parts) });
      } catch (error) {
        self.postMessage({ lost: error.message });
      }
      parts = [];
    }
  };
}

// Buffers the keeper touches ahead of the converting.
const kKeepBuffers = 4;

// Where the output goes: Blobs made here (inThread, as this page did
// before); or copied into the keeper's buffers and kept in memory, until
// there are more than kInMemoryBytes of them, which then go to the keeper
// to be made Blobs, with all that comes after; long says the input is
// long. end() resolves with { output } (a Blob, or { pieces } to hand to
// the page, with transfer, their buffers) or { lost }.
function keeper(inThread, long) {
  if (inThread) {
    const parts = [];
    return {
      keep(view) { parts.push(new Blob([view])); },
      async end() {
        try {
          await Promise.all(parts.map((part) => part.slice(part.size - 1).arrayBuffer()));
        } catch (error) {
          return { lost: error.message };
        }
        return { output: new Blob(parts) };
      },
      stop() {},
    };
  }
  // The keeper is started at once for a long input, and for a short one
  // only once its output has grown long enough to pay for its start,
  // some milliseconds.
  let worker = null;
  const fresh = [];
  let ended = null;
  const start = () => {
    const url = URL.createObjectURL(new Blob([`(${keeperMain.toString()})(${kPieceBytes}, ${kKeepBuffers});`],
      { type: 'text/javascript' }));
    worker = new Worker(url);
    URL.revokeObjectURL(url);
    worker.onmessage = ({ data }) => {
      if (data.fresh) fresh.push(data.fresh);
      else if (ended !== null) ended(data);
    };
    worker.onerror = (event) => { if (ended !== null) ended({ lost: event.message }); };
    worker.postMessage({ start: true });
  };
  if (long) start();
  const filled = [];
  let held = 0;
  let blobs = false;
  let current = null; // the buffer being filled, and how far
  let used = 0;
  // Sends a full buffer to be made a Blob.
  const toKeeper = (piece) => worker.postMessage({ piece }, [piece.buffer]);
  const flush = () => {
    if (current === null || used === 0) return;
    const piece = current.subarray(0, used);
    current = null;
    if (blobs) {
      toKeeper(piece);
      return;
    }
    filled.push(piece);
    held += piece.length;
    if (worker === null && held > kHereBytes) start();
    if (held > kInMemoryBytes) {
      blobs = true;
      filled.forEach(toKeeper);
      filled.length = 0;
    }
  };
  return {
    keep(view) {
      for (let at = 0; at < view.length;) {
        if (current === null) {
          // A buffer of the keeper's, or, should none be there yet, one
          // made here.
          current = fresh.length > 0 ? new Uint8Array(fresh.shift()) : new Uint8Array(kPieceBytes);
          used = 0;
          if (!blobs && worker !== null) worker.postMessage({ used: true });
        }
        const n = Math.min(view.length - at, current.length - used);
        current.set(view.subarray(at, at + n), used);
        used += n;
        at += n;
        if (used === current.length) flush();
      }
    },
    end() {
      flush();
      if (!blobs) {
        const pieces = filled.splice(0);
        return Promise.resolve({ output: { pieces }, transfer: pieces.map((piece) => piece.buffer) });
      }
      return new Promise((resolve) => {
        ended = resolve;
        worker.postMessage({ end: true });
      });
    },
    stop() { if (worker !== null) worker.terminate(); },
  };
}

function inWords(error) {
  if (error instanceof RangeError || /memory/i.test(error.message)) {
    return 'Not enough memory for this job in this browser: ' + error.message;
  }
  return error.message;
}

async function run(request) {
  const { input } = request;
  let stream = null;
  let pieceSource = null;
  const before = request.job === 'floor-slices';
  const kept = keeper(before || request.job === 'load', input.size > kHereBytes);
  let keptBytes = 0;
  let readHow = '';
  try {
    await tapewise.ready;
    stream = jobs[request.job](request);
    let paced = kFreeOutputBytes; // output let through so far, past the free
    let due = 0; // when it may all have been made, at the paced rate
    const makesTape = request.job === 'encode' || request.job === 'unlist';
    let first = makesTape;
    const keep = (output) => {
      if (output.length === 0) return;
      if (first) {
        self.postMessage({ type: 'first', output: output.slice(0, kPieceBytes) });
        first = false;
      }
      kept.keep(output);
      keptBytes += output.length;
    };
    // Chromium keeps some hundreds of MiB of Blobs in memory and moves the
    // rest to disk as it comes; a worker that makes them faster than that
    // finds them broken ("could not be read"). Past kFreeOutputBytes the
    // output is held to kPacedBytesPerMs, which the browser keeps up with.
    const pace = async () => {
      if (keptBytes <= paced) return;
      // Time spent waiting on reads is made up for, but only so far: a
      // long burst would outrun the browser as a free run does.
      const now = performance.now();
      due = Math.max(due, now - kPacedCreditMs) + (keptBytes - paced) / kPacedBytesPerMs;
      paced = keptBytes;
      if (due > now) await new Promise((resolve) => setTimeout(resolve, due - now));
    };
    pieceSource = before ? oldPieces(input) : pieces(input, request.faults, (how) => { readHow = how; });
    let done = 0;
    for await (const piece of pieceSource) {
      stream.write(piece, keep);
      done += piece.length;
      await pace();
      self.postMessage({ type: 'progress', done, total: input.size });
    }
    stream.close(keep);
    let { output, lost, transfer } = await kept.end();
    // For the page's tests: an output lost, as a browser may lose one.
    const faults = request.faults || {};
    if (faults.lose === 'always' || (faults.lose === 'once' && !request.again)) lost = 'lost, as asked';
    if (lost !== undefined) {
      throw Object.assign(new Error(`This browser could not keep all ${Math.round(keptBytes / (1 << 20))} MiB ` +
        `of the output: it ran out of room for it (${lost})`), { lost: true });
    }
    self.postMessage({
      type: 'done',
      output,
      counts: stream.counts(),
      program: stream.program ? stream.program() : null,
      read: readHow,
    }, transfer || []);
  } catch (error) {
    if (pieceSource !== null) pieceSource.return().catch(() => {});
    // What the program would have written before it stopped.
    if (error.output && error.output.length > 0) kept.keep(error.output);
    const made = error.name === 'ListingError' ? await kept.end() : {};
    self.postMessage({
      type: 'error',
      message: inWords(error),
      lost: error.lost === true,
      listing: error.name === 'ListingError',
      line: error.line,
      column: error.column,
      reason: error.reason,
      // What was read up to where it stopped.
      counts: stream !== null ? stream.counts() : null,
      output: made.output || new Blob([]),
    }, made.transfer || []);
  } finally {
    kept.stop();
    if (stream !== null) stream.dispose();
  }
}

// The file as this page read it before: 4 MiB slices, the next asked for
// before a piece is handed on.
async function* oldPieces(file) {
  const read = (from) => (from < file.size
    ? file.slice(from, Math.min(from + kPieceBytes, file.size)).arrayBuffer() : null);
  let next = read(0);
  for (let done = 0; done < file.size;) {
    const piece = new Uint8Array(await next);
    done += piece.length;
    next = read(done);
    yield piece;
  }
}

self.onmessage = ({ data }) => { run(data); };
