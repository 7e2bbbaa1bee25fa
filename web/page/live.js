// The box's text punched as it is typed: text to tape, or a listing back
// to its tape, run by the library in the page itself at every change, so
// that the picture, the counts and the place a listing stops at follow the
// typing. Up to kLiveBytes; a longer text is punched in the worker once
// the typing pauses.
import { $, page } from './page_state.js';
import { MemoryBytes } from './sources.js';
import { finish } from './result.js';

// The library punches a listing of a few MiB in a few milliseconds.
export const kLiveBytes = 4 << 20;

// The byte a listing stopped at, by its line and column (lines end at
// line feeds, columns count bytes, both from 1); null past bytes.
function byteAt(bytes, line, column) {
  let at = 0;
  for (let l = 1; l < line; ++l) {
    at = bytes.indexOf(0x0a, at) + 1;
    if (at === 0) return null;
  }
  return at + column - 1 <= bytes.length ? at + column - 1 : null;
}

// Where in the box a listing stopped: the character of its byte, if the
// box shows it. bytes: the input, or as much of its start as the box shows.
export function stopAt(stopped, bytes, textBytes, boxLength) {
  const b = byteAt(bytes, stopped.line, stopped.column);
  const k = b === null ? boxLength : textBytes.charOf(b);
  const inBox = b !== null && k <= boxLength;
  return { ...stopped, inBox, chars: { from: k, to: Math.min(k + 1, boxLength) } };
}

// The whole of bytes through a fresh stream of job: its output, counts,
// and where a listing stopped, or null.
function punchAll(job, options, bytes) {
  const stream = job === 'encode' ? new tapewise.Encoder(options) : new tapewise.Unlister();
  const made = [];
  let stopped = null;
  try {
    made.push(stream.write(bytes));
    made.push(stream.close());
  } catch (error) {
    if (error.name !== 'ListingError') throw error;
    made.push(error.output);
    stopped = { line: error.line, column: error.column, reason: error.reason };
  }
  const counts = stream.counts();
  stream.dispose();
  const size = made.reduce((sum, piece) => sum + piece.length, 0);
  const output = made.length === 1 ? made[0] : new Uint8Array(size);
  if (made.length > 1) {
    let at = 0;
    for (const piece of made) {
      output.set(piece, at);
      at += piece.length;
    }
  }
  return { output, counts, stopped };
}

// Punches the box's text: bytes, the input (the box's, or the file's it
// was opened from); textBytes, which of them each character is.
export function punchLive({ job, options, source, bytes, textBytes, keepView }) {
  const started = performance.now();
  const { output, counts, stopped } = punchAll(job, options, bytes);
  const input = new MemoryBytes(bytes);
  const result = {
    job, output, counts, source, options, input, keepView,
    stopped: stopped === null ? null : stopAt(stopped, bytes, textBytes, page.text.value.length),
    link: { job, options, input, fromText: true, bytes: textBytes },
  };
  $('progress').value = 1;
  return finish(result).then(() => {
    const ms = performance.now() - started;
    $('status').textContent = `${stopped === null ? 'Done' : 'Stopped'} in ${(ms / 1000).toFixed(2)} s, as typed.`;
  });
}
