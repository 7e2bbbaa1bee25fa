// What the worker does for "Compare with…": two files read whole and
// compared by tapewise.js's compareTapes, as tapewise-compare compares
// them (their programs, their texts, or their frames).
//
//   { job: 'compare', a: Blob, b: Blob, nameA, nameB }
//
// is answered { type: 'compared', result } (compareTapes' answer) or
// { type: 'error', message }; tapewise is tapewise.js, as in worker.js.

// Tapes are small; a file past this is not read whole into the worker.
export const kMostComparedBytes = 64 << 20;

export const isCompareAsk = (data) => data.job === 'compare';

export async function answerCompare({ a, b, nameA, nameB }) {
  try {
    for (const [file, name] of [[a, nameA], [b, nameB]]) {
      if (file.size > kMostComparedBytes) {
        throw new RangeError(`${name} is ${file.size} bytes: the page compares files of up to 64 MiB`);
      }
    }
    await tapewise.ready;
    const [bytesA, bytesB] = await Promise.all([a.arrayBuffer(), b.arrayBuffer()]);
    const result = tapewise.compareTapes(new Uint8Array(bytesA), new Uint8Array(bytesB), { nameA, nameB });
    self.postMessage({ type: 'compared', result });
  } catch (error) {
    self.postMessage({ type: 'error', message: error.message });
  }
}
