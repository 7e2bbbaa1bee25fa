// The controls wired to the parts of the page, and the start: once
// tapewise.js is ready, the page says so, or says in words why it cannot
// work here, which page.js calls.
import { $, page } from './page_state.js';
import { showProblem } from './problems.js';
import { showEmptyBox } from './text_pane.js';
import { showNoTape, wirePicture } from './picture.js';
import { wirePictureExport } from './picture_export.js';
import { wireProgramPanel } from './program_panel.js';
import { wireResult } from './result.js';
import { cancel } from './running.js';
import { chooseJob, open, run, showJobOptions } from './opening.js';
import { wireExamples } from './examples.js';
import { wireAssembler } from './assembling.js';
import { wireCompare } from './compare_panel.js';

function openFile(file) {
  if (file) open({ name: file.name, blob: file });
}

function wire() {
  $('file').addEventListener('change', () => {
    openFile($('file').files[0]);
    // The same file chosen again is opened again.
    $('file').value = '';
  });
  const drop = document.body;
  drop.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('dragging');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('dragging'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('dragging');
    openFile(event.dataTransfer.files[0]);
  });
  $('job').addEventListener('change', chooseJob);
  for (const id of ['perline', 'gap', 'leader', 'trailer', 'tape-form']) $(id).addEventListener('change', run);
  $('cancel').addEventListener('click', () => cancel({ cancelled: true }));
  $('show-error').addEventListener('click', () => {
    const stopped = page.result && page.result.stopped;
    if (!stopped || !stopped.inBox) return;
    const area = $('text');
    area.focus();
    area.setSelectionRange(stopped.chars.from, stopped.chars.to);
    page.text.reveal(stopped.chars.from);
  });
  wirePicture();
  wirePictureExport();
  wireResult();
  wireProgramPanel();
  wireExamples();
  wireAssembler();
  wireCompare();
}

export async function start() {
  wire();
  showEmptyBox();
  showNoTape();
  try {
    await tapewise.ready;
  } catch (error) {
    showProblem(`${error.message}. This page cannot work in this browser.`);
    for (const control of document.querySelectorAll('input, select, textarea, button')) {
      control.disabled = true;
    }
    return;
  }
  $('perline').value = tapewise.perlineDefault;
  $('gap').value = tapewise.gapDefault;
  showJobOptions();
  document.body.dataset.ready = 'yes';
}
