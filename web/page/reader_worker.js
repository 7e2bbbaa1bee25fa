// The reader: a worker of the job worker's own, so that the browser's work
// of reading the file is done on another thread than the converting. It
// reads the file with the fastest way the browser has, a stream that reads
// into buffers of its own, kPieceBytes at a time; where the stream fails
// or stalls, the rest is read as slices of the file. pieces() starts it
// and hands the job worker the file's pieces in order.
import { kHereBytes, kPieceBytes } from './worker_sizes.js';

const kSliceBytes = 16 << 20;
// A read of a piece takes some milliseconds, a few hundred on a cold
// disk: one that has not answered in kStallMs has stalled, and the read
// goes on another way; a slice that has not in kGiveUpMs never will.
const kStallMs = 5000;
const kGiveUpMs = 30000;
// Buffers the reader reads into: enough to read ahead of the converting.
const kReadBuffers = 3;

function withTimeout(promise, ms, what) {
  let timer;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(what)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// The reader, started from its source, which has withTimeout's before
// it: it is given { file, faults, buffers } and sends the file's pieces in
// order, as { piece, at } with the piece's buffer handed over, taking each
// buffer back as { free } once it has been converted; then { how } (how it
// read the file) and { end }, or { error }. With buffers in hand it reads
// ahead; without, it waits for one.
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

// The file's pieces in order: a short one read whole, a longer from the
// reader, each piece's buffer going back to the reader once the next is
// asked for. said(how) is told how the file was read. faults (for the
// page's tests) go to the reader, whatever the file's size.
export async function* pieces(file, faults, said) {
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
