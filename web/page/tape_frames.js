// A tape, as the picture reads it: its frames' bytes and what each means,
// a chunk at a time; and, for a tape of at most kProgramFrames, what each
// frame is to the reader of program tapes, read once for the whole tape.
import { ChunkedReading } from './chunks.js';

// Frames read and worked out at a time.
export const kChunkFrames = 1 << 18;
// A program tape loads at most 16 fields of 4096 words, some 400,000
// frames as read-in pairs.
export const kProgramFrames = 1 << 20;

const kFrameMeanings = {
  make: () => new tapewise.FrameReader(),
  // Told the title punched in a text tape's leader, which the library
  // finds in the tape's first frames.
  first: async (bytes) => new tapewise.FrameReader(
    tapewise.textTitle(await bytes.read(0, Math.min(bytes.size, tapewise.titleReach)))),
  read: (reader, bytes) => ({ meanings: reader.read(bytes) }),
  skip: (reader, bytes) => reader.skip(bytes),
};

export class TapeFrames {
  // bytes: the tape, as sources.js reads it.
  constructor(bytes) {
    this.bytes = bytes;
    this.size = bytes.size;
    this.chunks = new ChunkedReading(bytes, kChunkFrames, kFrameMeanings);
    this.program = null; // tapewise.programFrames of the whole tape, once read
    this.programRead = null;
  }

  // Reads what each frame is to the program reader; resolves whether it
  // could (the tape is short enough, and was not put away meanwhile).
  readProgram() {
    if (this.programRead === null) {
      this.programRead = (async () => {
        if (this.size > kProgramFrames) return false;
        const bytes = await this.bytes.read(0, this.size);
        if (this.chunks.disposed) return false;
        this.program = tapewise.programFrames(bytes);
        return true;
      })();
    }
    return this.programRead;
  }

  dispose() {
    this.chunks.dispose();
  }

  load(k) {
    return this.chunks.load(k);
  }

  // The meanings of chunk k, by kind ('text' or 'listing'), once loaded.
  meanings(k) {
    const chunk = this.chunks.detail(k);
    return chunk === undefined ? null : chunk.meanings;
  }

  frame(i) {
    const chunk = this.chunks.detail(Math.floor(i / kChunkFrames));
    if (chunk === undefined) return null;
    const j = i % kChunkFrames;
    const m = chunk.meanings;
    const p = this.program;
    return {
      byte: chunk.bytes[j], text: m.text[j], character: m.character[j],
      listing: m.listing[j], word: m.word[j], bits: m.bits[j],
      program: p === null ? null : {
        meaning: p.meaning[i], place: p.place[i], bits: p.bits[i], word: p.word[i],
        address: p.address[i],
      },
    };
  }
}
