// The bytes of a tape or a text, wherever they are: in a Blob (a File
// opened, a job's output) or in memory (the box's text, what it punches).
// Either is read a stretch at a time, as a promise.

export class BlobBytes {
  constructor(blob) {
    this.blob = blob;
    this.size = blob.size;
  }

  async read(from, to) {
    return new Uint8Array(await this.blob.slice(from, to).arrayBuffer());
  }

  asBlob() {
    return this.blob;
  }
}

export class MemoryBytes {
  constructor(bytes) {
    this.bytes = bytes;
    this.size = bytes.length;
  }

  read(from, to) {
    return Promise.resolve(this.bytes.subarray(from, to));
  }

  asBlob() {
    return new Blob([this.bytes]);
  }
}

// Pieces of bytes in memory, one after another, as a job's output comes
// from the worker; made into one Blob only when asked, for a download.
class PiecesBytes {
  constructor(pieces) {
    this.pieces = pieces.map((piece) => (piece instanceof Uint8Array ? piece : new Uint8Array(piece)));
    this.starts = [];
    let size = 0;
    for (const piece of this.pieces) {
      this.starts.push(size);
      size += piece.length;
    }
    this.size = size;
    this.blob = null;
  }

  read(from, to) {
    const end = Math.min(to, this.size);
    const out = [];
    for (let i = 0; i < this.pieces.length && from < end; ++i) {
      const start = this.starts[i];
      const piece = this.pieces[i];
      if (start + piece.length <= from) continue;
      out.push(piece.subarray(from - start, Math.min(piece.length, end - start)));
      from = start + piece.length;
    }
    if (out.length === 1) return Promise.resolve(out[0]);
    const joined = new Uint8Array(out.reduce((sum, part) => sum + part.length, 0));
    let at = 0;
    for (const part of out) {
      joined.set(part, at);
      at += part.length;
    }
    return Promise.resolve(joined);
  }

  asBlob() {
    if (this.blob === null) this.blob = new Blob(this.pieces);
    return this.blob;
  }
}

// What a job made, as bytes to read: a Blob, a Uint8Array, a worker's
// { pieces }, or bytes to read already.
export function bytesOf(data) {
  if (data instanceof BlobBytes || data instanceof MemoryBytes || data instanceof PiecesBytes) return data;
  if (data instanceof Uint8Array) return new MemoryBytes(data);
  if (data instanceof Blob) return new BlobBytes(data);
  return new PiecesBytes(data.pieces);
}
