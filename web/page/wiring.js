// The controls wired to the parts of the page, and the start: once
// tapewise.js is ready, the page says so, or says in words why it cannot
// work here. Loaded last.
/* global tapewise, wireProgramPanel */
'use strict';

function openFile(file) {
  if (file) open({ name: file.name, blob: file, typed: false });
}

function wire() {
  $('file').addEventListener('change', () => openFile($('file').files[0]));
  const drop = document.body;
  drop.addEventListener('dragover', (event) => {
    event.preventDefault();
    $('drop').classList.add('dragging');
  });
  drop.addEventListener('dragleave', () => $('drop').classList.remove('dragging'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    $('drop').classList.remove('dragging');
    openFile(event.dataTransfer.files[0]);
  });
  let typing = 0;
  $('typed').addEventListener('input', () => {
    clearTimeout(typing);
    typing = setTimeout(() => openTyped(), 300);
  });
  $('job').addEventListener('change', () => {
    showListOptions();
    const source = page.source;
    const job = $('job').value;
    if (source !== null && !source.typed && ['decode', 'list', 'load'].includes(job)) {
      showTape(source.blob, labelsFor(job));
    }
    run();
  });
  for (const id of ['perline', 'gap']) $(id).addEventListener('change', run);
  $('cancel').addEventListener('click', () => {
    cancel();
    $('status').textContent = 'Cancelled.';
  });
  $('reuse').addEventListener('click', reuse);
  $('download').addEventListener('click', (event) => {
    if ($('download').hasAttribute('aria-disabled')) event.preventDefault();
  });
  wirePicture();
  wireProgramPanel();
}

async function start() {
  wire();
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
  showListOptions();
  document.body.dataset.ready = 'yes';
}

start();
