// Reading a long input a chunk at a time with one of the library's
// readers, which carry their state from byte to byte: a reader is kept at
// the start of every chunk reached so far, so that any chunk of a long
// input can be read from the nearest, and only the chunks last asked for
// are kept read.

// kind says how to use the library's reader:
//   make()               a reader at the input's start
//   first(bytes)         (if given) a promise of one that has looked at
//                        the input's start first
//   read(reader, bytes)  what the chunk's bytes mean, kept as its detail
//   skip(reader, bytes)  carries the reader past them, meaning nothing
// Readers have clone() and dispose(), as the library's have.
export class ChunkedReading {
  constructor(bytes, chunkBytes, kind, kept = 8) {
    this.bytes = bytes;
    this.size = bytes.size;
    this.chunkBytes = chunkBytes;
    this.kind = kind;
    this.kept = kept;
    this.starts = [kind.make()];
    this.details = new Map(); // chunk number -> { bytes, ...detail }
    this.queue = Promise.resolve();
    this.disposed = false;
    // A kind whose reader must see the input's start before it reads any
    // of it (a text tape's title, found in its leader) makes its first
    // reader anew from there, before any chunk is read.
    if (kind.first) {
      this.queue = kind.first(bytes).then((reader) => {
        if (this.disposed) {
          reader.dispose();
          return;
        }
        this.starts[0].dispose();
        this.starts[0] = reader;
      }).catch(() => {});
    }
  }

  get chunkCount() {
    return Math.ceil(this.size / this.chunkBytes);
  }

  dispose() {
    this.disposed = true;
    for (const reader of this.starts) reader.dispose();
    this.starts = [];
    this.details.clear();
  }

  detail(k) {
    return this.details.get(k);
  }

  // The reader at the start of chunk k, if it has been reached.
  start(k) {
    return k < this.starts.length ? this.starts[k] : null;
  }

  // Reads chunk k, and every one before it that no reader starts yet;
  // resolves false if the input was put away meanwhile.
  load(k) {
    const loaded = this.queue.then(async () => {
      if (this.disposed) return false;
      if (this.details.has(k)) return true;
      for (let c = Math.min(k, this.starts.length - 1); c <= k; ++c) {
        const from = c * this.chunkBytes;
        const bytes = await this.bytes.read(from, Math.min(from + this.chunkBytes, this.size));
        if (this.disposed) return false;
        const reader = this.starts[c].clone();
        // Only the chunk asked for, and the one before it, which a view
        // likely shows too, are kept; the rest are passed over.
        if (c >= k - 1) this.keep(c, { bytes, ...this.kind.read(reader, bytes) });
        else this.kind.skip(reader, bytes);
        if (c + 1 === this.starts.length && c + 1 < this.chunkCount) this.starts.push(reader);
        else reader.dispose();
      }
      return true;
    });
    // A chunk that could not be read leaves the next to be tried.
    this.queue = loaded.catch(() => false);
    return loaded;
  }

  // Carries readers on, passing over the chunks, until one starts chunk
  // k (or the input ends first); resolves whether it does.
  reach(k) {
    const reached = this.queue.then(async () => {
      while (!this.disposed && this.starts.length <= k && this.starts.length < this.chunkCount) {
        const c = this.starts.length - 1;
        const from = c * this.chunkBytes;
        const bytes = await this.bytes.read(from, Math.min(from + this.chunkBytes, this.size));
        if (this.disposed) break;
        const reader = this.starts[c].clone();
        this.kind.skip(reader, bytes);
        this.starts.push(reader);
      }
      return !this.disposed && k < this.starts.length;
    });
    this.queue = reached.catch(() => false);
    return reached;
  }

  keep(k, detail) {
    this.details.delete(k);
    this.details.set(k, detail);
    if (this.details.size > this.kept) this.details.delete(this.details.keys().next().value);
  }
}
