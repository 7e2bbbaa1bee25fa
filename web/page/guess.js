// A guess at what a file is, and so at the job a user most likely wants
// for it, with the reason in words. The library reads the file's start:
// as a listing, and as a tape, which it says is a program, FIO-DEC text,
// blank, or none of these.
/* global tapewise */
/* exported guess */
'use strict';

// How much of an input the guess reads.
const kGuessBytes = 64 << 10;

const printable = (b) => b === 0x09 || b === 0x0a || b === 0x0d || (b >= 0x20 && b <= 0x7e);

// How much of the start of a file the library reads as a listing: its
// words and dots, and where it stopped if it did. A start cut short is
// read up to its last line.
function readsAsListing(head, cut) {
  const lineEnd = head.lastIndexOf(0x0a);
  const lines = cut && lineEnd >= 0 ? head.subarray(0, lineEnd + 1) : head;
  const reader = new tapewise.Unlister();
  let error = null;
  try {
    reader.write(lines);
    reader.close();
  } catch (thrown) {
    if (thrown.name !== 'ListingError') throw thrown;
    error = `line ${thrown.line}, column ${thrown.column}`;
  } finally {
    reader.dispose();
  }
  const counts = reader.counts();
  return { words: counts.words, dots: counts.dots, items: counts.words + counts.dots, error };
}

// The job for what was opened, and why; a tape's kind is the library's.
async function guess(source) {
  const { blob, name } = source;
  if (blob.size === 0) {
    const job = /\.(tape|rim|bin)$/i.test(name) ? 'decode' : 'encode';
    return { job, why: `${name} is empty: ${jobNames[job]} makes what the program makes of nothing` };
  }
  const head = new Uint8Array(await blob.slice(0, kGuessBytes).arrayBuffer());
  const listing = readsAsListing(head, blob.size > head.length);
  // A listing edited by hand may have a typo, which reading it back
  // should find and show.
  if (listing.items > 0 && (listing.error === null || /\.list$/i.test(name))) {
    const typo = listing.error === null ? '' : ` (with a typo at ${listing.error})`;
    return {
      job: 'unlist',
      why: `it reads as a listing, ${listing.words} words and ${listing.dots} dots in its start${typo}`,
    };
  }
  if (head.every(printable)) return { job: 'encode', why: 'it is ASCII text' };
  let utf8 = false;
  try {
    const text = new TextDecoder('utf-8', { fatal: true }).decode(head, { stream: true });
    utf8 = [...text].every((c) => c.codePointAt(0) >= 0x20 || '\t\n\r'.includes(c));
  } catch (error) {
    utf8 = false;
  }
  if (utf8) {
    return {
      job: 'encode',
      why: 'it is text, but not all ASCII: characters FIO-DEC has no code for are dropped, as the program drops them',
    };
  }
  const { kind, text } = tapewise.tapeKind(head, { whole: blob.size <= head.length });
  const jobs = { program: 'load', text: 'decode' };
  return { job: jobs[kind] || 'list', why: `it is ${text}` };
}
