// A tape in a Blob, as the picture reads it: its frames' bytes and what
// each means, a chunk at a time; and, for a tape of at most
// kProgramFrames, what each frame is to the reader of program tapes, read
// once for the whole tape.
/* global tapewise */
/* exported TapeFrames, kChunkFrames, kProgramFrames */
'use strict';

// Frames read and worked out at a time, and how many such chunks are kept.
const kChunkFrames = 1 << 18;
const kChunksKept = 8;
// A program tape loads at most 16 fields of 4096 words, some 400,000
// frames as read-in pairs.
const kProgramFrames = 1 << 20;

// With a tapewise.FrameReader kept at the start of every chunk reached so
// far, so that any part of a long tape can be read from the nearest.
class TapeFrames {
  constructor(blob) {
    this.blob = blob;
    this.size = blob.size;
    this.starts = [new tapewise.FrameReader()];
    this.chunks = new Map(); // chunk number -> { bytes, meanings }
    this.queue = Promise.resolve();
    this.disposed = false;
    this.program = null; // tapewise.programFrames of the whole tape, once read
    this.programRead = null;
  }

  // Reads what each frame is to the program reader; resolves whether it
  // could (the tape is short enough, and was not put away meanwhile).
  readProgram() {
    if (this.programRead === null) {
      this.programRead = (async () => {
        if (this.size > kProgramFrames) return false;
        const bytes = new Uint8Array(await this.blob.arrayBuffer());
        if (this.disposed) return false;
        this.program = tapewise.programFrames(bytes);
        return true;
      })();
    }
    return this.programRead;
  }

  dispose() {
    this.disposed = true;
    for (const reader of this.starts) reader.dispose();
    this.starts = [];
  }

  frame(i) {
    const chunk = this.chunks.get(Math.floor(i / kChunkFrames));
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

  // Reads chunk k, and every one before it that no reader starts yet;
  // resolves false if the tape was put away meanwhile.
  load(k) {
    const loaded = this.queue.then(async () => {
      if (this.disposed) return false;
      if (this.chunks.has(k)) return true;
      for (let c = Math.min(k, this.starts.length - 1); c <= k; ++c) {
        const from = c * kChunkFrames;
        const bytes = new Uint8Array(
          await this.blob.slice(from, Math.min(from + kChunkFrames, this.size)).arrayBuffer());
        if (this.disposed) return false;
        const reader = this.starts[c].clone();
        // Only the chunk asked for, and the one before it, which the view
        // likely shows too, are kept; the rest are passed over.
        if (c >= k - 1) this.keep(c, { bytes, meanings: reader.read(bytes) });
        else reader.skip(bytes);
        if (c + 1 === this.starts.length) this.starts.push(reader);
        else reader.dispose();
      }
      return true;
    });
    // A chunk that could not be read leaves the next to be tried.
    this.queue = loaded.catch(() => false);
    return loaded;
  }

  keep(k, chunk) {
    this.chunks.set(k, chunk);
    if (this.chunks.size > kChunksKept) this.chunks.delete(this.chunks.keys().next().value);
  }
}
