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

// A text tape read with the title in its leader as blank tape: tape to
// text in the page leaves the title out, as tapewise-report does, where
// tapewise -a reads its holes as junk before the text. The title is the
// library's to find, in the tape's first frames.
export class WithoutTitle {
  constructor(bytes) {
    this.bytes = bytes;
    this.size = bytes.size;
    this.title = null; // a promise of the title, once asked
  }

  async read(from, to) {
    if (this.title === null) {
      this.title = this.bytes.read(0, Math.min(this.size, tapewise.titleReach)).then((head) => tapewise.textTitle(head));
    }
    const title = await this.title;
    const piece = await this.bytes.read(from, to);
    if (title === null || title.end <= from || title.first >= to) return piece;
    const blanked = piece.slice();
    blanked.fill(0, Math.max(title.first - from, 0), Math.min(title.end, to) - from);
    return blanked;
  }

  asBlob() {
    return this.bytes.asBlob();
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
