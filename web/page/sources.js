// The bytes of a tape or a text, wherever they are: in a Blob (a File
// opened, a job's output) or in memory (the box's text, what it punches).
// Either is read a stretch at a time, as a promise.
/* exported BlobBytes, MemoryBytes, bytesOf */
'use strict';

class BlobBytes {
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

class MemoryBytes {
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

// A Blob or a Uint8Array as bytes to read.
function bytesOf(data) {
  return data instanceof Uint8Array ? new MemoryBytes(data) : new BlobBytes(data);
}
