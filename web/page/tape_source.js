// A program tape opened shows its program as MACRO source (the library's
// --source reading, in the worker) in the box beside its holes, tied to
// them by SourceLink, to download as NAME.mac; editing it makes it the
// source of the job "MACRO source to tape", assembled where it stands,
// and still offered for download, as it is then.
import { $, page } from './page_state.js';
import { showProblem } from './problems.js';
import { kProgramFrames } from './tape_frames.js';
import { askEditorWorker } from './editor_worker.js';
import { SourceLink } from './source_link.js';

let sourceUrl = null;
let sourceName = null;

// The name the source shown in the box goes by.
export const shownSourceName = () => sourceName;

// The box's source offered for download as name: what it holds when
// clicked, edited or not.
export function offerSource(name) {
  sourceName = name;
  const download = $('download-source');
  download.download = name;
  download.href = '#';
  download.textContent = `Download ${name}`;
  $('source-controls').hidden = false;
}

export function wireSourceDownload() {
  $('download-source').addEventListener('click', () => {
    if (sourceUrl !== null) URL.revokeObjectURL(sourceUrl);
    sourceUrl = URL.createObjectURL(new Blob([page.text.value], { type: 'text/plain' }));
    $('download-source').href = sourceUrl;
  });
}

// No source of a tape shown.
export function hideSourceOfTape() {
  $('source-controls').hidden = true;
  $('drop').classList.remove('source-of-tape');
}

// result: the job 'load's, shown in the panel.
export async function showSourceOfTape(result) {
  hideSourceOfTape();
  const count = page.tape.count;
  if (count === 0 || count > kProgramFrames || page.tape.frames === null) return;
  const tape = await page.tape.frames.bytes.read(0, count);
  if (page.result !== result) return;
  let made;
  try {
    made = await askEditorWorker({ job: 'source', tape, name: result.source.name });
  } catch (error) {
    made = { error: error.message };
  }
  if (page.result !== result) return;
  if (made.error !== undefined) {
    showProblem(`Could not write ${result.source.name}'s program as source: ${made.error}`);
    return;
  }
  page.boxHolds = 'source';
  $('drop').classList.add('source-of-tape');
  $('text-box').hidden = false;
  page.text.setText(made.source, { editable: true });
  $('text-note').textContent = `Its program as MACRO source, as tapewise-report --source writes it: edit it to ` +
    'assemble it anew. Under it, its parts and the memory it loads, as the reader of program ' +
    'tapes reads them.';
  offerSource(made.sourceName);
  page.link = new SourceLink(page.tape, page.text, { listing: made.listing });
}
