// The picture and the box of text as this page shows them: one TapeView
// and one TextView, made once, and the Link between them, made anew for
// each tape and text; the mouse, the keys and the frame number asked for
// move about the tape.
import { $, page } from './page_state.js';
import { plural } from './words.js';
import { showProblem } from './problems.js';
import { bytesOf } from './sources.js';
import { TapeView } from './tape_view.js';
import { TextView } from './text_view.js';
import { Link } from './linking.js';
import { markMemoryOf } from './program_panel.js';
import { typedInBox } from './opening.js';

// How much of a job's text the box holds; the download has it all.
export const kShownBytes = 4 << 20;

// How the picture labels the frames for a job: as the listing reads them,
// as the program reader does, or as tape to text.
export function labelsFor(job) {
  if (job === 'list' || job === 'unlist') return 'list';
  return job === 'load' || job === 'assemble' ? 'program' : 'text';
}

function makeViews() {
  page.tape = new TapeView({
    strip: $('strip'),
    canvas: $('canvas'),
    spacer: $('spacer'),
    frameLine: $('frame'),
    legend: $('tape-legend'),
    goto: $('goto'),
    stepStatus: $('step-status'),
  }, {
    problem: showProblem,
    frame: (i) => {
      if (page.link !== null) page.link.frame(i);
      if (page.result !== null && page.result.job === 'load') markMemoryOf(i);
    },
    describe: (i) => (page.link !== null ? page.link.describe(i) : ''),
  });
  page.text = new TextView({ box: $('text-box'), sizer: $('text-sizer'), textarea: $('text'), marks: $('text-marks') }, {
    // Pointing nowhere, the caret's frames are marked, if the box has it.
    point: (k) => {
      if (page.link === null) return;
      const area = $('text');
      page.link.char(k < 0 && document.activeElement === area ? area.selectionStart : k);
    },
    caret: (k) => { if (page.link !== null) page.link.char(k, { reveal: true }); },
    scroll: () => { if (page.link !== null) page.link.textScrolled(); },
    input: (before) => typedInBox(before),
  });
}

// Shows a tape (a Blob or a Uint8Array) with its frames labelled for a
// job; keep leaves the view where it was, for the same text punched anew.
// partial says it is only the start of a tape still being punched.
export function showTape(data, labels, { keep = false, partial = false } = {}) {
  unlink();
  $('welcome').hidden = true;
  $('tape-view').hidden = false;
  $('tape-controls').hidden = false;
  page.tape.show(bytesOf(data), labels, { keep });
  const count = page.tape.count;
  let summary;
  if (count === 0) summary = 'The tape is empty.';
  else if (partial) summary = `Being punched: its first ${plural(count, 'frame')} are drawn; the rest follows when the job is done.`;
  else {
    summary = `${plural(count, 'frame')}, the first at the top. Holes punched are dark; the small ` +
      'hole is the feed hole. Frames dropped or skipped are marked in red; a text tape\'s ' +
      'leader, trailer and title are drawn quietly, as the legend under the picture says.';
  }
  $('tape-summary').textContent = summary;
  $('save-from').max = String(Math.max(count - 1, 0));
  $('save-to').max = String(Math.max(count - 1, 0));
}

// No picture: words that say why (waiting for the tape being punched, or
// nothing to punch), or, with none, what the page does and its examples.
export function showNoTape(words = '') {
  unlink();
  page.tape.dispose();
  page.tape.draw();
  $('tape-view').hidden = true;
  $('tape-controls').hidden = true;
  $('frame').textContent = '';
  $('tape-summary').textContent = words;
  $('welcome').hidden = words !== '';
}

export function unlink() {
  if (page.link !== null) page.link.dispose();
  page.link = null;
  if (page.text !== null) page.text.mark('linked', null);
}

// Ties the picture to the box: how says what the box holds (see Link).
export function linkTextAndTape(how) {
  unlink();
  page.link = new Link(page.tape, page.text, how);
}

export function wirePicture() {
  makeViews();
  $('goto').addEventListener('change', () => {
    const frame = Number($('goto').value);
    if (page.tape.count > 0 && $('goto').value.trim() !== '' && Number.isInteger(frame)) page.tape.moveTo(frame);
  });
  const strip = $('strip');
  strip.addEventListener('scroll', () => {
    page.tape.draw();
    if (page.link !== null) page.link.tapeScrolled();
  });
  window.addEventListener('resize', () => page.tape.draw());
  strip.addEventListener('mousemove', (event) => page.tape.pointAt(page.tape.rowAt(event.clientY)));
  strip.addEventListener('mouseleave', () => page.tape.pointAt(-1));
  strip.addEventListener('click', (event) => {
    const tape = page.tape;
    if (tape.rowAt(event.clientY) >= 0) tape.moveTo(tape.rowAt(event.clientY));
  });
  strip.addEventListener('keydown', (event) => {
    const tape = page.tape;
    if (tape.count === 0) return;
    const rows = tape.pageRows();
    const moves = {
      ArrowDown: 1, ArrowUp: -1, PageDown: rows, PageUp: -rows,
      Home: -Infinity, End: Infinity,
    };
    if (!(event.key in moves)) return;
    event.preventDefault();
    tape.hover = -1;
    const step = moves[event.key];
    tape.moveTo(Number.isFinite(step) ? tape.cursor + step : step < 0 ? 0 : tape.count - 1);
  });
}
