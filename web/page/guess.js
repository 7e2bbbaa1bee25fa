// A guess at what a file or a typed text is, and so at the job a user most
// likely wants for it, with the reason in words. The library reads the
// start: as a listing, and as a tape, whose kind it judges as a person
// would: a program or FIO-DEC text, either of them damaged, blank, or none
// of these. A damaged tape is read as its kind, and the guess says how sure
// the judgement is.
import { jobNames, plural } from './words.js';
import { lookalike } from './file_kinds.js';

// How much of an input the guess reads.
export const kGuessBytes = 64 << 10;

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

// Where a tape's kind is judged from: past its blank leader, however long,
// which the library is told of rather than given. head is the blob's
// first kGuessBytes: { leader, frames }, the blank frames passed over and
// up to kGuessBytes from the first frame with holes.
export async function tapeStart(blob, head) {
  if (head.some((b) => b !== 0) || head.length >= blob.size) return { leader: 0, frames: head };
  const piece = 16 * kGuessBytes;
  for (let at = head.length; at < blob.size; at += piece) {
    const bytes = new Uint8Array(await blob.slice(at, at + piece).arrayBuffer());
    const hole = bytes.findIndex((b) => b !== 0);
    if (hole >= 0) {
      const leader = at + hole;
      return { leader, frames: new Uint8Array(await blob.slice(leader, leader + kGuessBytes).arrayBuffer()) };
    }
  }
  return { leader: blob.size, frames: new Uint8Array(0) };
}

// The job that reads each kind of tape; the rest are listed.
const jobForKind = { program: 'load', damaged_program: 'load', text: 'decode', damaged_text: 'decode' };

// The job for what was opened or typed, and why: { job, why }, or, for a
// file that looks like something else, { job: null, looksLike }. head is
// the input's first kGuessBytes, size its whole size; start, where its
// kind as a tape is judged from (tapeStart()'s), the head by default.
export function guess({ name, typed }, head, size, start = { leader: 0, frames: head }) {
  if (size === 0) {
    if (typed) return { job: null, why: 'the box is empty' };
    const job = /\.(tape|rim|bin)$/i.test(name) ? 'decode' : 'encode';
    return { job, why: `${name} is empty: ${jobNames[job]} makes what the program makes of nothing` };
  }
  const looksLike = typed ? null : lookalike(head);
  if (looksLike !== null) return { job: null, looksLike };
  // MACRO source goes by its name: as text, it would be punched as text.
  if (!typed && /\.mac$/i.test(name) && !head.includes(0)) {
    return { job: 'assemble', why: `${name} is named as MACRO source` };
  }
  const listing = readsAsListing(head, size > head.length);
  // A listing edited by hand may have a typo, which reading it back
  // should find and show.
  if (listing.items > 0 && (listing.error === null || /\.list$/i.test(name))) {
    const typo = listing.error === null ? '' : ` (with a typo at ${listing.error})`;
    return {
      job: 'unlist',
      why: `it reads as a listing, ${plural(listing.words, 'word')} and ${plural(listing.dots, 'dot')} ` +
        `in its start${typo}`,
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
  const judged = tapewise.judgeTape(start.frames, {
    whole: start.leader + start.frames.length >= size, leaderFrames: start.leader,
  });
  // A sure judgement of an intact tape goes without saying.
  const plain = judged.certainty === 'sure' && ['program', 'text', 'blank'].includes(judged.kind);
  const how = plain || judged.evidence === '' ? '' : ` (${judged.sure}, from ${judged.evidence})`;
  return { job: jobForKind[judged.kind] || 'list', why: `it is ${judged.text}${how}` };
}
