// Opening what the user chose, dropped or typed: the guess at its job, or
// the job kept, then its picture and the job run.
/* exported open, openTyped, showListOptions */
'use strict';

// Opens what was chosen, saying in words why not where it cannot be read.
function open(source, options) {
  opening(source, options).catch((error) => {
    showProblem(`Could not read ${source.name}: ${error.message}`);
  });
}

async function opening(source, { keepJob = false } = {}) {
  page.source = source;
  showProblem('');
  if (keepJob) {
    $('guess').textContent = `Reading ${source.name} (${source.blob.size} bytes): ${jobNames[$('job').value]}, the job chosen.`;
  } else {
    const guessed = await guess(source);
    $('job').value = guessed.job;
    $('guess').textContent = `Opened ${source.name} (${source.blob.size} bytes). Guessed ${jobNames[guessed.job]}: ${guessed.why}. Choose another job above if that is wrong.`;
  }
  showListOptions();
  if (!source.typed) showTape(source.blob, labelsFor($('job').value));
  run();
}

// Typing on in text already typed keeps its job: a listing being edited
// stays a listing while a typo is in it.
function openTyped(name) {
  const blob = new Blob([$('typed').value]);
  const keepJob = name === undefined && page.source !== null && page.source.typed;
  open({ name: name === undefined ? 'the typed text' : `the ${name}`, blob, typed: true }, { keepJob });
}

function showListOptions() {
  $('list-options').hidden = $('job').value !== 'list';
}
