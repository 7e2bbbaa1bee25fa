// The keeper: a worker of the job worker's own, so that what costs in
// keeping the output is done on another thread than the converting.
// keeper() keeps a job's output: in memory, in buffers the keeper has
// made ready, up to kInMemoryBytes; past that, as Blobs the keeper makes,
// which the browser may keep on disk, while the job worker converts the
// next piece.
import { kHereBytes, kPieceBytes } from './worker_sizes.js';

// An output up to this is kept in memory.
const kInMemoryBytes = 256 << 20;
// Buffers the keeper touches ahead of the converting.
const kKeepBuffers = 4;

// The keeper, started from its source: memory the system hands over
// fresh costs it more to touch first than to copy into, so the keeper
// hands the converter buffers it has touched, one more for each used
// ({ used }); and past kInMemoryBytes it makes a Blob of each full buffer
// it is given ({ piece }), which it then hands back to be filled again,
// and at the end ({ end }) one Blob of them all, after reading the last
// byte of each, which fails for a piece the browser could not keep:
// { output } or { lost }.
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

// Where the output goes: copied into the keeper's buffers and kept in
// memory, until there are more than kInMemoryBytes of them, which then go
// to the keeper to be made Blobs, with all that comes after; long says the
// input is long. end() resolves with { output } (a Blob, or { pieces } to
// hand to the page, with transfer, their buffers) or { lost }.
export function keeper(long) {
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
