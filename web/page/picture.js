// The picture as this page shows it: one TapeView at a time, given the
// page's elements, and moved about by the mouse, the keys and the frame
// number asked for.
/* exported showTape, wirePicture, labelsFor */
'use strict';

// How the picture labels the frames for a job: as the listing reads them,
// as the program reader does, or as tape to text.
function labelsFor(job) {
  if (job === 'list' || job === 'unlist') return 'list';
  return job === 'load' ? 'program' : 'text';
}

function showTape(blob, labels) {
  if (page.tape !== null) page.tape.dispose();
  page.tape = new TapeView(blob, labels, {
    strip: $('strip'),
    canvas: $('canvas'),
    spacer: $('spacer'),
    summary: $('tape-summary'),
    frameLine: $('frame'),
    goto: $('goto'),
    stepStatus: $('step-status'),
  }, showProblem);
}

function wirePicture() {
  $('goto').addEventListener('change', () => {
    const frame = Number($('goto').value);
    if (page.tape !== null && Number.isInteger(frame)) page.tape.moveTo(frame);
  });
  const strip = $('strip');
  strip.addEventListener('scroll', () => page.tape && page.tape.draw());
  window.addEventListener('resize', () => page.tape && page.tape.draw());
  strip.addEventListener('mousemove', (event) => {
    if (page.tape !== null) page.tape.pointAt(page.tape.rowAt(event.clientY));
  });
  strip.addEventListener('mouseleave', () => {
    if (page.tape !== null) page.tape.pointAt(-1);
  });
  strip.addEventListener('click', (event) => {
    const tape = page.tape;
    if (tape !== null && tape.rowAt(event.clientY) >= 0) tape.moveTo(tape.rowAt(event.clientY));
  });
  strip.addEventListener('keydown', (event) => {
    const tape = page.tape;
    if (tape === null) return;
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
