// A stretch of the picture saved as a file, for documentation: SVG, or PNG
// at twice the screen's pixels, drawn by the same painter as the screen,
// without the cursor and the marks.
import { $, page } from './page_state.js';
import { showProblem } from './problems.js';
import { kChunkFrames } from './tape_frames.js';
import { kHeader, kRow, paintHeader, paintRow, SvgContext } from './tape_painter.js';
import { wholeIn } from './opening.js';

// Some metres of tape: more would make a picture nobody can read.
const kMostSavedFrames = 5000;
const kPngScale = 2;

function savedName(from, to, extension) {
  const source = page.source;
  const base = source === null || source.name === null ? 'tape' : source.name.replace(/\.[^.]*$/, '');
  return `${base}-frames-${from}-${to}.${extension}`;
}

function saveBlob(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

// Draws frames from to to (both included) with g, as wide as the screen's
// picture.
function paintStretch(g, layout, from, to, labels) {
  const frames = page.tape.frames;
  paintHeader(g, layout, { list: 'in the listing', program: 'in the program', text: 'as text' }[labels]);
  for (let i = from; i <= to; ++i) {
    paintRow(g, layout, i, kHeader + (i - from) * kRow, frames.frame(i), labels, {});
  }
}

async function savePicture(format) {
  const tape = page.tape;
  if (tape.count === 0) return;
  let from;
  let to;
  try {
    from = wholeIn('save-from', 0, tape.count - 1);
    to = wholeIn('save-to', from, Math.min(tape.count - 1, from + kMostSavedFrames - 1));
  } catch (error) {
    showProblem(`${error.message.replace(/\.$/, '')} (at most ${kMostSavedFrames.toLocaleString('en')} frames are saved at a time).`);
    return;
  }
  showProblem('');
  const frames = tape.frames;
  for (let k = Math.floor(from / kChunkFrames); k <= Math.floor(to / kChunkFrames); ++k) {
    if (!await frames.load(k)) return;
  }
  if (tape.labels === 'program') await frames.readProgram();
  if (frames !== tape.frames) return;
  const width = Math.max(tape.strip.clientWidth, 360);
  const height = kHeader + (to - from + 1) * kRow;
  const layout = tape.layout(width);
  if (format === 'svg') {
    const g = new SvgContext(width, height, tape.canvas.getContext('2d'));
    paintStretch(g, layout, from, to, tape.labels);
    saveBlob(new Blob([g.toString()], { type: 'image/svg+xml' }), savedName(from, to, 'svg'));
    return;
  }
  const canvas = document.createElement('canvas');
  canvas.width = width * kPngScale;
  canvas.height = height * kPngScale;
  const g = canvas.getContext('2d');
  g.scale(kPngScale, kPngScale);
  g.fillStyle = '#fff';
  g.fillRect(0, 0, width, height);
  paintStretch(g, layout, from, to, tape.labels);
  const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
  saveBlob(blob, savedName(from, to, 'png'));
}

export function wirePictureExport() {
  $('save-svg').addEventListener('click', () => savePicture('svg'));
  $('save-png').addEventListener('click', () => savePicture('png'));
}

