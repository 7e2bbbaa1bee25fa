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
// knownStart, memory, judged } (the first kMostListed parts and faults; the
// counts have them all; judged, the library's judgement of the tape's
// kind). A job that reads a tape or a program says the first frame its
// reading uses, as firstFrame. The page cancels a job by ending the worker.
//
// The file is read by the reader (reader_worker.js), a worker of this
// one's own, so that the reading and the converting go on at once. The
// output's pieces are kept in memory and handed to the page as they are,
// up to 256 MiB, and made into a Blob only for a download; past that,
// they go to a second worker, the keeper (keeper_worker.js), which makes
// Blobs of them, which the browser may keep on disk, while this one
// converts the next. tapewise is tapewise.js, which comes before this in
// the worker's script (see worker_script.cmake).
import { kHereBytes, kPieceBytes } from './worker_sizes.js';
import { pieces } from './reader_worker.js';
import { keeper } from './keeper_worker.js';
import { answerEditor, isEditorAsk } from './assembler_job.js';
import { answerCompare, isCompareAsk } from './compare_job.js';

export { kPieceBytes };

const kMostListed = 1000;
const kFreeOutputBytes = 256 << 20;
const kPacedBytesPerMs = 128 << 10; // 128 MiB/s
const kPacedCreditMs = 250; // 32 MiB

const jobs = {
  encode: ({ leader, trailer }) => new tapewise.Encoder({ leader, trailer }),
  decode: () => textJob(),
  list: ({ perline, gap }) => new tapewise.Lister({ perline, gap }),
  unlist: () => new tapewise.Unlister(),
  load: () => programJob(),
};

// The start of a tape past its blank leader, kept as it comes, for the
// library to judge its kind from as tapewise-report does: it reads at most
// kJudgedBytes past the leader.
const kJudgedBytes = 64 << 10;

// The first frame with holes in a piece, or -1: a plain loop, which runs
// through blank tape some times faster than findIndex's call a byte.
function firstHole(piece) {
  for (let i = 0; i < piece.length; ++i) if (piece[i] !== 0) return i;
  return -1;
}

function tapeHead() {
  let leader = 0;
  let head = null; // from the first frame with holes
  let kept = 0;
  let total = 0;
  return {
    write(piece) {
      total += piece.length;
      let rest = piece;
      if (head === null) {
        const hole = firstHole(piece);
        if (hole < 0) {
          leader += piece.length;
          return;
        }
        leader += hole;
        head = new Uint8Array(kJudgedBytes);
        rest = piece.subarray(hole);
      }
      const take = Math.min(rest.length, kJudgedBytes - kept);
      head.set(rest.subarray(0, take), kept);
      kept += take;
    },
    judged() {
      const frames = head === null ? new Uint8Array(0) : head.subarray(0, kept);
      return tapewise.judgeTape(frames, { whole: leader + kept >= total, leaderFrames: leader });
    },
  };
}

// A ProgramReader as a stream: it keeps the parts and faults it finds, up
// to kMostListed of each, and the tape's start, for its judgement.
function programJob() {
  const reader = new tapewise.ProgramReader();
  const head = tapeHead();
  const parts = [];
  const faults = [];
  const keep = (found) => {
    parts.push(...found.parts.slice(0, kMostListed - parts.length));
    faults.push(...found.faults.slice(0, kMostListed - faults.length));
  };
  return {
    write(piece) {
      head.write(piece);
      keep(reader.write(piece));
    },
    close() { keep(reader.close()); },
    counts() { return reader.counts(); },
    // The first frame the reading uses: its first part's.
    firstFrame() { return parts.length === 0 ? null : parts[0].first_frame; },
    program() {
      return {
        parts, faults, start: reader.start(), knownStart: reader.knownStart(), memory: reader.memory(),
        judged: head.judged(),
      };
    },
    dispose() { reader.dispose(); },
  };
}

// Tape to text, as the program reads it but for a title punched in the
// leader, whose frames are read as the blank tape they stand in (the
// library finds the title in the tape's first frames, held until they are
// in); with the counts of the tape's leader, title, text, trailer and what
// follows its closing frame, as tapewise-report gives them.
function textJob() {
  const decoder = new tapewise.Decoder();
  const reader = new tapewise.TextTapeReader();
  let head = new Uint8Array(0); // the first frames, until the title is known
  const decodeHead = (take) => {
    const title = tapewise.textTitle(head);
    if (title !== null) head.fill(0, title.first, title.end);
    decoder.write(head, take);
    head = null;
  };
  return {
    write(piece, take) {
      reader.write(piece);
      if (head === null) {
        decoder.write(piece, take);
        return;
      }
      const joined = new Uint8Array(head.length + piece.length);
      joined.set(head);
      joined.set(piece, head.length);
      head = joined;
      if (head.length >= tapewise.titleReach) decodeHead(take);
    },
    close(take) {
      reader.close();
      if (head !== null) decodeHead(take);
      decoder.close(take);
    },
    counts() { return reader.read().counts; },
    // The first frame with holes that the reading uses: a title punched
    // in the leader, which is there to be read first, or else the text.
    firstFrame() {
      const read = reader.read();
      return read.title !== null ? read.title.first : read.textFirstFrame;
    },
    dispose() {
      decoder.dispose();
      reader.dispose();
    },
  };
}

// What a job that makes no output keeps: nothing, with no keeper started.
function keepsNothing() {
  return {
    keep() {},
    end: () => Promise.resolve({ output: new Blob([]) }),
    stop() {},
  };
}

function inWords(error) {
  if (error instanceof RangeError || /memory/i.test(error.message)) {
    return 'Not enough memory for this job in this browser: ' + error.message;
  }
  return error.message;
}

// Runs the job that request asks for: makeStream(request) makes its
// stream; readPieces(input, faults, said) gives the input's pieces, and
// makeKeeper(long) what keeps the output: the page's own ways, unless a
// benchmark brings others to time them against.
export async function run(request, makeStream, { readPieces = pieces, makeKeeper = keeper } = {}) {
  const { input } = request;
  let stream = null;
  let pieceSource = null;
  const kept = request.job === 'load' ? keepsNothing() : makeKeeper(input.size > kHereBytes);
  let keptBytes = 0;
  let readHow = '';
  try {
    await tapewise.ready;
    stream = makeStream(request);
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
    pieceSource = readPieces(input, request.faults, (how) => { readHow = how; });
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
      firstFrame: stream.firstFrame ? stream.firstFrame() : null,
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

// The editor's asks (assembler_job.js) come to a worker kept for them.
self.onmessage = ({ data }) => {
  if (isEditorAsk(data)) answerEditor(data);
  else if (isCompareAsk(data)) answerCompare(data);
  else run(data, jobs[data.job]);
};
