// "Compare with…": the file open compared with another one chosen, in a
// worker of its own (compare_job.js), and what compareTapes says shown in
// the report: whether they are the same program, text or frames, and what
// differs, in the lines tapewise-compare prints.
import { $, page } from './page_state.js';
import { newWorker } from './running.js';

let worker = null;

function stop() {
  if (worker !== null) worker.terminate();
  worker = null;
}

function show(heading, text) {
  $('comparison-heading').textContent = heading;
  $('comparison-text').textContent = text;
  $('comparison').hidden = false;
}

function compareWith(file) {
  stop();
  const open = page.source;
  if (open === null || !open.blob) {
    show('Nothing to compare', 'Open a tape first, then compare it with another.');
    return;
  }
  show(`Comparing ${open.name} with ${file.name}…`, '');
  worker = newWorker();
  const mine = worker;
  worker.onmessage = ({ data }) => {
    if (worker !== mine) return;
    stop();
    if (data.type === 'compared') {
      const { same, unsure } = data.result;
      const verdict = `${same ? 'the same' : 'different'}${unsure ? ', unsure: a tape is damaged' : ''}`;
      show(`${open.name} and ${file.name}: ${verdict}`, data.result.text);
      // On a phone the report is far down the page.
      $('comparison').scrollIntoView({ block: 'nearest' });
    } else {
      show(`${open.name} and ${file.name} could not be compared`, data.message);
    }
  };
  worker.postMessage({ job: 'compare', a: open.blob, b: file, nameA: open.name, nameB: file.name });
}

export function wireCompare() {
  $('compare-file').addEventListener('change', () => {
    const file = $('compare-file').files[0];
    // The same file chosen again is compared again.
    $('compare-file').value = '';
    if (file) compareWith(file);
  });
  // Another file opened: what was compared is no longer what is open.
  for (const id of ['file', 'example']) {
    $(id).addEventListener('change', () => {
      stop();
      $('comparison').hidden = true;
    });
  }
}
