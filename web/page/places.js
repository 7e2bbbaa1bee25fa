// Where each byte of a job's input went in its output, as the library's
// Places reader says: the frames a character became, the text a frame
// gave. Read a chunk at a time, as the picture reads the tape, so that a
// tape of any length is looked up in bounded memory.
import { ChunkedReading } from './chunks.js';

const kPlacesChunk = 1 << 18;

// Binary search: the first index of sorted ends whose value is above o.
function firstAbove(ends, o) {
  let low = 0;
  let high = ends.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (ends[middle] > o) high = middle;
    else low = middle + 1;
  }
  return low;
}

export class InputPlaces {
  // bytes: the job's input, as sources.js reads it; job and options as
  // tapewise.Places takes them.
  constructor(bytes, job, options) {
    this.size = bytes.size;
    this.chunks = new ChunkedReading(bytes, kPlacesChunk, {
      make: () => new tapewise.Places(job, options),
      read: (reader, piece) => {
        const before = reader.offset();
        return { before, ends: reader.read(piece) };
      },
      skip: (reader, piece) => reader.skip(piece),
    }, 4);
  }

  dispose() {
    this.chunks.dispose();
  }

  // The output of input byte i: { from, to }, from == to for a byte that
  // made nothing; null if i is past the input.
  async outputOf(i) {
    if (i < 0 || i >= this.size) return null;
    const k = Math.floor(i / kPlacesChunk);
    if (!await this.chunks.load(k)) return null;
    const { before, ends } = this.chunks.detail(k);
    const j = i - k * kPlacesChunk;
    return { from: j === 0 ? before : ends[j - 1], to: ends[j] };
  }

  // The input byte whose output holds output offset o: the first byte
  // whose output ends past o; null where no byte's does (the output's end,
  // and what a job adds once its input has ended).
  async inputAt(o) {
    const c = this.chunks;
    const startOf = (k) => c.start(k).offset();
    // Readers are carried on until one starts past o, or the input ends.
    while (c.starts.length > 0 && c.starts.length < c.chunkCount && startOf(c.starts.length - 1) <= o) {
      if (!await c.reach(c.starts.length)) return null;
    }
    if (c.disposed) return null;
    // The chunk that holds o is the last that starts at or before it.
    let low = 0;
    let high = c.starts.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (startOf(middle) <= o) low = middle;
      else high = middle - 1;
    }
    if (!await c.load(low)) return null;
    const { ends } = c.detail(low);
    const j = firstAbove(ends, o);
    return j < ends.length ? low * kPlacesChunk + j : null;
  }
}
