// The result: its text shown (as much as a page shows well), a summary,
// the download of all of it, and its text taken as the next input.
/* global showProgram */
/* exported finish, forgetResult, reuse */
'use strict';

// How much of a result the page shows as text; the download has it all.
const kShownBytes = 128 << 10;

const extensions = { encode: '.tape', decode: '.txt', list: '.list', unlist: '.tape' };

// No result is offered while the next is being made, nor after it was
// cancelled: a download is always of what the page shows.
function forgetResult() {
  page.result = null;
  if (page.downloadUrl !== null) URL.revokeObjectURL(page.downloadUrl);
  page.downloadUrl = null;
  const download = $('download');
  download.removeAttribute('href');
  download.removeAttribute('download');
  download.setAttribute('aria-disabled', 'true');
  download.textContent = 'Download';
  $('reuse').disabled = true;
  $('result').textContent = '';
  $('result-summary').textContent = '';
  $('result').hidden = false;
  $('result-controls').hidden = false;
  showProgram(null);
  showCounts(null);
}

function outputName(source, job) {
  const base = source.typed ? 'typed' : source.name.replace(/\.[^.]*$/, '') || source.name;
  return base + extensions[job];
}

// Shows a job's result and offers it, or, for a job that stopped (no
// counts), what it made before it stopped, as the program writes it.
async function finish(result) {
  const { job, output, source } = result;
  if (job === 'load') {
    // What a program tape loads makes no file: the panel shows it.
    page.result = result;
    $('result').hidden = true;
    $('result-controls').hidden = true;
    $('result-summary').textContent = `What ${source.name} loads, as the reader of program tapes reads it:`;
    showProgram(result.program);
    showCounts(result.counts);
    return;
  }
  const name = outputName(source, job);
  const givesText = job === 'decode' || job === 'list';
  const shown = output.size <= kShownBytes;
  let start;
  try {
    start = await output.slice(0, givesText ? kShownBytes : 1).arrayBuffer();
  } catch (error) {
    showProblem(`The browser lost the result (${error.message}); run the job again, or free some memory first.`);
    return;
  }
  page.result = result;
  page.downloadUrl = URL.createObjectURL(output);
  const download = $('download');
  download.href = page.downloadUrl;
  download.download = name;
  download.removeAttribute('aria-disabled');
  download.textContent = `Download ${name} (${megabytes(output.size)})`;
  $('result').textContent = givesText ? new TextDecoder('latin1').decode(start) : '';
  $('reuse').disabled = !(givesText && shown);
  let summary = `${jobNames[job]} made ${name}, ${megabytes(output.size)}`;
  if (result.counts === null) summary += ', up to where it stopped';
  if (givesText && !shown) summary += `; the first ${megabytes(kShownBytes)} are shown, the download has it all`;
  if (!givesText) summary += ': a tape, drawn below';
  $('result-summary').textContent = `${summary}.`;
  if (!givesText) showTape(output, labelsFor(job));
  else if (page.tape !== null) page.tape.setLabels(labelsFor(job));
  showCounts(result.counts);
}

// The result's text as the input, to be edited and read back.
function reuse() {
  const { job } = page.result;
  $('typed').value = $('result').textContent;
  $('typed').focus();
  openTyped(job === 'list' ? 'listing' : 'text');
}
