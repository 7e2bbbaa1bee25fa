// The floors that benchmarks/page_in_chromium.js times the page's jobs
// against, run by the page's own worker: its script is tapewise_worker.js's
// function called, which starts the page's worker and gives back what it
// exports as jobWorker, then this file, which takes two jobs more. Each
// converts nothing, making outputSize bytes in step with the input read:
//
//   'floor'         reads and keeps as the page's jobs do, the fastest the
//                   browser offers;
//   'floor-slices'  as the page did before: 4 MiB slices, the next asked
//                   for before a piece is handed on, and a Blob made of
//                   each piece in this one worker.
//
// Every other job goes to the page's worker as it comes.
/* global jobWorker */
(() => {
  'use strict';

  const { kPieceBytes } = jobWorker;

  // Stands in for a stream, making outputSize bytes in all, in step with
  // the input read, from one buffer as the module's memory would hand them
  // on.
  function floorJob({ input, outputSize }) {
    let made = 0;
    let read = 0;
    const buffer = new Uint8Array(kPieceBytes);
    const give = (bytes, take) => {
      let n = Math.round((outputSize * bytes) / Math.max(input.size, 1)) - made;
      made += n;
      for (; n > 0; n -= kPieceBytes) take(buffer.subarray(0, Math.min(n, kPieceBytes)));
    };
    return {
      write(piece, take) { read += piece.length; give(read, take); },
      close(take) { give(input.size, take); },
      counts() { return { input_bytes: read }; },
      dispose() {},
    };
  }

  // The file as the page read it before: 4 MiB slices, the next asked for
  // before a piece is handed on.
  async function* slices(file) {
    const read = (from) => (from < file.size
      ? file.slice(from, Math.min(from + kPieceBytes, file.size)).arrayBuffer() : null);
    let next = read(0);
    for (let done = 0; done < file.size;) {
      const piece = new Uint8Array(await next);
      done += piece.length;
      next = read(done);
      yield piece;
    }
  }

  // The output as the page kept it before: a Blob of each piece, made
  // here, and at the end one Blob of them all, after reading the last byte
  // of each, which fails for a piece the browser could not keep.
  function blobsHere() {
    const parts = [];
    return {
      keep(view) { parts.push(new Blob([view])); },
      async end() {
        try {
          await Promise.all(parts.map((part) => part.slice(part.size - 1).arrayBuffer()));
        } catch (error) {
          return { lost: error.message };
        }
        return { output: new Blob(parts) };
      },
      stop() {},
    };
  }

  const pageJobs = self.onmessage;
  self.onmessage = (event) => {
    const { data } = event;
    if (data.job === 'floor') jobWorker.run(data, floorJob);
    else if (data.job === 'floor-slices') jobWorker.run(data, floorJob, { readPieces: slices, makeKeeper: blobsHere });
    else pageJobs(event);
  };
})();
