// The page's worker: one job over a File or Blob, read a piece at a time
// with Blob.slice, its output kept as a Blob of pieces, so that a file of
// any size takes a few pieces of memory plus the output, which the browser
// may keep on disk. The page sends
//
//   { job: 'list', input: file, perline: 8, gap: 1 }
//
// (leader and trailer for 'encode'), and hears { type: 'progress', done,
// total } after each piece, then { type: 'done', output: Blob, counts } or
// { type: 'error', message, ... }. A job that punches a tape sends the
// start of it first, as { type: 'first', output: Uint8Array }, to be
// looked at while the rest is made.
// The job 'load' reads a program tape: it makes no output, and its done
// says what the tape loads, as program: { parts, faults, start, memory }
// (the first kMostListed parts and faults; the counts have them all).
// The page cancels a job by ending the worker.
//
// The job 'floor' converts nothing: it reads the input in the same pieces
// and collects a Blob of outputSize bytes, for timing what the browser
// itself costs.
/* global tapewise */

const kPieceBytes = 4 << 20;
const kMostListed = 1000;
const kFreeOutputBytes = 256 << 20;
const kPacedBytesPerMs = 128 << 10; // 128 MiB/s
const kPacedCreditMs = 250; // 32 MiB

// Every part of the output can be read back: a part the browser could not
// keep fails here, in words, rather than as a broken download later.
async function readable(parts, bytes) {
  try {
    await Promise.all(parts.map((part) => part.slice(part.size - 1).arrayBuffer()));
  } catch (error) {
    throw new Error(`This browser could not keep all ${Math.round(bytes / (1 << 20))} MiB ` +
      `of the output: it ran out of room for it (${error.message})`);
  }
}

const jobs = {
  encode: ({ leader, trailer }) => new tapewise.Encoder({ leader, trailer }),
  decode: () => new tapewise.Decoder(),
  list: ({ perline, gap }) => new tapewise.Lister({ perline, gap }),
  unlist: () => new tapewise.Unlister(),
  load: () => programJob(),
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
// input read.
function floor({ input, outputSize }) {
  let made = 0;
  let read = 0;
  const upTo = (bytes) => {
    const n = Math.round((outputSize * bytes) / Math.max(input.size, 1)) - made;
    made += n;
    return new Uint8Array(n);
  };
  return {
    write(piece, take) { read += piece.length; take(upTo(read)); },
    close(take) { take(upTo(input.size)); },
    counts() { return { input_bytes: read }; },
    dispose() {},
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
  const parts = [];
  let stream = null;
  let next = null;
  try {
    await tapewise.ready;
    stream = request.job === 'floor' ? floor(request) : jobs[request.job](request);
    // The output goes straight from the module's memory into the Blob.
    let kept = 0;
    let paced = kFreeOutputBytes; // output let through so far, past the free
    let due = 0; // when it may all have been made, at the paced rate
    const keep = (output) => {
      if (output.length === 0) return;
      parts.push(new Blob([output]));
      kept += output.length;
    };
    // Chromium keeps some hundreds of MiB of Blobs in memory and moves the
    // rest to disk as it comes; a worker that makes them faster than that
    // finds them broken ("could not be read"). Past kFreeOutputBytes the
    // output is held to kPacedBytesPerMs, which the browser keeps up with.
    const pace = async () => {
      if (kept <= paced) return;
      // Time spent waiting on reads is made up for, but only so far: a
      // long burst would outrun the browser as a free run does.
      const now = performance.now();
      due = Math.max(due, now - kPacedCreditMs) + (kept - paced) / kPacedBytesPerMs;
      paced = kept;
      if (due > now) await new Promise((resolve) => setTimeout(resolve, due - now));
    };
    // The next piece is asked for before this one is converted, so that
    // the browser reads while the module works.
    const read = (from) => (from < input.size
      ? input.slice(from, Math.min(from + kPieceBytes, input.size)).arrayBuffer() : null);
    next = read(0);
    const makesTape = request.job === 'encode' || request.job === 'unlist';
    let first = makesTape;
    for (let done = 0; done < input.size;) {
      const piece = new Uint8Array(await next);
      const end = done + piece.length;
      next = read(end);
      stream.write(piece, (output) => {
        if (first && output.length > 0) {
          self.postMessage({ type: 'first', output: output.slice(0, kPieceBytes) });
          first = false;
        }
        keep(output);
      });
      await pace();
      done = end;
      self.postMessage({ type: 'progress', done, total: input.size });
    }
    stream.close(keep);
    await readable(parts, kept);
    self.postMessage({
      type: 'done',
      output: new Blob(parts),
      counts: stream.counts(),
      program: stream.program ? stream.program() : null,
    });
  } catch (error) {
    // A read still under way fails unheard.
    if (next !== null) next.catch(() => {});
    if (error.output && error.output.length > 0) parts.push(new Blob([error.output]));
    self.postMessage({
      type: 'error',
      message: inWords(error),
      listing: error.name === 'ListingError',
      line: error.line,
      column: error.column,
      reason: error.reason,
      // What was read up to where it stopped.
      counts: stream !== null ? stream.counts() : null,
      // What the program would have written before it stopped.
      output: new Blob(parts),
    });
  } finally {
    if (stream !== null) stream.dispose();
  }
}

self.onmessage = ({ data }) => { run(data); };
