// Opening what the user chose, dropped or typed: the guess at its job, or
// the job kept, then the job run: in the page as the box's text is typed,
// or in the worker for a file. A file that looks like something other
// than a tape is held until the user asks for it to be read as one.
import { $, page } from './page_state.js';
import { capitalised, jobNames, sizeInWords } from './words.js';
import { showProblem } from './problems.js';
import { guess, kGuessBytes, tapeStart } from './guess.js';
import { BlobBytes } from './sources.js';
import { lineFeeds, TextBytes } from './text_bytes.js';
import { showEmptyBox, showPanelInBox, showTextInBox } from './text_pane.js';
import { kShownBytes, labelsFor, showNoTape, showTape, unlink } from './picture.js';
import { forgetResult } from './result.js';
import { cancel, runInWorker, stopProgress } from './running.js';
import { kLiveBytes, punchLive, stopAt } from './live.js';
import { leaveAssembler, runAssemble } from './assembling.js';
import { shownSourceName } from './tape_source.js';

// Jobs that read a tape, and those that punch one from a text.
const readsTape = (job) => job === 'decode' || job === 'list' || job === 'load';

// A whole number in a field, from low to high, or a RangeError in words,
// which name the field by its label, or by its name in full where the
// label is short for it.
export function wholeIn(id, low, high) {
  const field = $(id);
  const value = Number(field.value);
  const name = field.dataset.name || field.labels[0].textContent;
  if (field.value.trim() === '' || !Number.isInteger(value) || value < low || value > high) {
    throw new RangeError(`${name} must be a whole number from ${low.toLocaleString('en')} to ` +
      `${high.toLocaleString('en')}.`);
  }
  return value;
}

// The most blank frames before or after a text: some hundreds of metres
// of tape.
const kMostBlank = 100000;

// The options of a job, from its fields; a RangeError says which is wrong.
function jobOptions(job) {
  if (job === 'list') {
    return { perline: wholeIn('perline', -2147483648, 2147483647), gap: wholeIn('gap', -2147483648, 2147483647) };
  }
  if (job === 'encode') {
    return { leader: wholeIn('leader', 0, kMostBlank), trailer: wholeIn('trailer', 0, kMostBlank) };
  }
  if (job === 'assemble') return { form: $('tape-form').value };
  return {};
}

export function showJobOptions() {
  $('list-options').hidden = $('job').value !== 'list';
  $('encode-options').hidden = $('job').value !== 'encode';
  $('assemble-options').hidden = $('job').value !== 'assemble';
}

// Opens a file or an example: { name, blob }. Says in words why not where
// it cannot be read.
export function open(source) {
  opening({ ...source, label: source.name, typed: false }).catch((error) => {
    showProblem(`Could not read ${source.name}: ${error.message}`);
  });
}

async function opening(source) {
  cancel();
  page.source = source;
  page.held = null;
  page.asked = null;
  showProblem('');
  const head = new Uint8Array(await source.blob.slice(0, kGuessBytes).arrayBuffer());
  const guessed = guess(source, head, source.blob.size, await tapeStart(source.blob, head));
  const opened = `Opened ${source.name} (${sizeInWords(source.blob.size)}).`;
  if (guessed.job === null) {
    // Plainly not a tape: nothing is done with it until asked.
    page.held = source;
    $('job').value = 'list';
    forgetResult();
    showNoTape(`${source.name} is not drawn: it looks like ${guessed.looksLike}.`);
    showEmptyBox();
    $('guess').replaceChildren(`${opened} It looks like ${guessed.looksLike}, not a paper tape, so nothing ` +
      'was done with it. ', anywayButton());
    $('status').textContent = '';
    stopProgress();
    return;
  }
  $('job').value = guessed.job;
  $('guess').textContent = `${opened} Guessed ${jobNames[guessed.job]}: ${guessed.why}. ` +
    'Choose another job above if that is wrong.';
  showJobOptions();
  run();
}

function anywayButton() {
  const button = document.createElement('button');
  button.type = 'button';
  button.id = 'read-anyway';
  button.textContent = 'Read it as a tape anyway';
  button.addEventListener('click', readAnyway);
  return button;
}

// The file held for looking like something else, read with the job
// chosen for it: the listing of a binary tape, unless another is chosen.
export function readAnyway() {
  const source = page.held;
  if (source === null) return;
  page.held = null;
  // Text to tape and listing to tape read it as what they read.
  const job = $('job').value;
  $('guess').textContent = `Reading ${source.name} as asked: ${jobNames[job]}.`;
  showJobOptions();
  run();
}

// Text put in the box as the input, to be punched: a result taken back,
// or what was typed. job, if given, is the job for it; name, the file it
// came from (for the download's name).
export function openTyped(text, { job, name = null, note = '' } = {}) {
  cancel();
  page.held = null;
  page.source = { name, label: name === null ? 'the typed text' : `${name}, edited`, typed: true };
  page.asked = null;
  showTextInBox(text, {
    editable: true,
    heading: job === 'unlist' ? 'Listing, to punch' : 'Text, to punch',
    note: `Punched as you type.${note}`,
  });
  if (job !== undefined) $('job').value = job;
  showJobOptions();
  run();
}

// The box typed in (before: its text before). Text typed or pasted into
// an empty box is guessed anew, as a file is; an empty box makes nothing.
let typingTimer = 0;
export function typedInBox(before) {
  const text = page.text.value;
  const wasEmpty = before === '';
  if (page.boxHolds === 'source') {
    // A tape's source edited is assembled where it stands.
    page.boxHolds = 'input';
    $('drop').classList.add('text-first');
    $('job').value = 'assemble';
    const name = shownSourceName();
    page.source = { name, label: `${name}, edited`, typed: true };
    showJobOptions();
  }
  if (page.boxHolds === 'result') {
    // A listing edited where it stands is read back into its tape.
    page.boxHolds = 'input';
    $('drop').classList.add('text-first');
    $('job').value = 'unlist';
    $('text-heading').textContent = 'Listing, to punch';
    $('text-note').textContent = 'The listing, edited: punched as you type.';
    page.source = { name: page.source.name, label: `${page.source.name}'s listing, edited`, typed: true };
    // The guess made for the tape is of it no more.
    $('guess').textContent = `The listing of ${page.source.name}, edited, is punched as you type: choose ` +
      `${jobNames.load} to read the tape it makes as a program.`;
    showJobOptions();
  }
  if (page.source === null || !page.source.typed) {
    const name = page.source !== null ? page.source.name : null;
    page.source = { name, label: name === null ? 'the typed text' : `${name}, edited`, typed: true };
  }
  page.held = null;
  page.asked = null;
  // Source typed into an empty box is the assembler's, once it is chosen.
  if (text !== '' && wasEmpty && $('job').value !== 'assemble') {
    const bytes = new TextEncoder().encode(text);
    const guessed = guess(page.source, bytes.subarray(0, kGuessBytes), bytes.length);
    if (guessed.job !== null) {
      $('job').value = guessed.job;
      $('guess').textContent = `Guessed ${jobNames[guessed.job]} for the text typed: ${guessed.why}. ` +
        'Choose another job above if that is wrong.';
      showJobOptions();
    }
  }
  clearTimeout(typingTimer);
  // A long text is punched in the worker, once the typing pauses.
  if (text.length > kLiveBytes) typingTimer = setTimeout(run, 400);
  else run();
}

// A job chosen by hand: the message bar says so, in place of the guess
// made before, which was of another job.
export function chooseJob() {
  const source = page.source;
  const job = $('job').value;
  showJobOptions();
  // A job chosen for a file held back is the ask to read it.
  if (page.held !== null) {
    readAnyway();
    return;
  }
  if (source !== null) {
    const how = source.typed && job === 'load' && punchesListing(source)
      ? ': the listing in the box is punched, and the tape read as a program' : '';
    $('guess').textContent = `${capitalised(jobNames[job])} of ${source.label}, as chosen${how}.`;
  }
  run();
}

// Whether the box's text, typed or edited, is a listing: it was last
// punched as one.
const punchesListing = (source) => source.punched === 'unlist';

// The job chosen, run on what is open, unless it is what is shown already.
export function run() {
  const source = page.source;
  if (source === null || page.held !== null) return;
  const job = $('job').value;
  let options;
  try {
    options = jobOptions(job);
  } catch (error) {
    showProblem(error.message);
    return;
  }
  showProblem('');
  const asked = { source, job, ...options };
  const same = page.asked !== null && Object.keys(asked).length === Object.keys(page.asked).length &&
    Object.keys(asked).every((key) => asked[key] === page.asked[key]);
  if (same && (page.worker !== null || page.result !== null)) return;
  const keepView = page.result !== null && page.result.source === source && page.result.job === job;
  page.asked = asked;
  cancel();
  forgetResult();
  if (job === 'assemble') {
    runAssemble(asked);
    return;
  }
  leaveAssembler();
  if (source.typed) runTyped(job, options, source, keepView);
  else if (readsTape(job)) runOnTape(job, options, source);
  else runOnTextFile(job, options, source);
}

// A tape job on a file: its picture at once, its result from the worker.
function runOnTape(job, options, source) {
  if (job === 'load') showPanelInBox(`What ${source.label} loads`, source.label);
  else {
    showTextInBox('', {
      editable: false,
      heading: job === 'decode' ? 'Text from the tape' : 'Listing of the tape',
      note: `Reading ${source.label}…`,
    });
  }
  showTape(source.blob, labelsFor(job));
  runInWorker({ job, input: source.blob, options, source }, { input: new BlobBytes(source.blob) });
}

// The box's text punched; a tape job refused in words, for a text typed is
// no tape.
function runTyped(job, options, source, keepView) {
  const text = page.text.value;
  if (job === 'load' && punchesListing(source)) {
    loadListing(source, text);
    return;
  }
  if (!readsTape(job)) {
    source.punched = job;
    // The box again, where the panel of what its tape loaded stood.
    if ($('text-box').hidden) {
      showTextInBox(text, {
        editable: true,
        heading: job === 'unlist' ? 'Listing, to punch' : 'Text, to punch',
        note: 'Punched as you type.',
      });
    }
  }
  if (readsTape(job)) {
    unlink();
    showNoTape(`${capitalised(jobNames[job])} reads a tape: open a tape file, or choose text to tape or listing ` +
      'to tape for the text in the box.');
    $('status').textContent = '';
    stopProgress();
    return;
  }
  if (text === '') {
    showNoTape('Nothing to punch: the box is empty.');
    $('status').textContent = '';
    stopProgress();
    return;
  }
  const bytes = new TextEncoder().encode(text);
  if (bytes.length > kLiveBytes) {
    const blob = new Blob([bytes]);
    showNoTape('Waiting for the tape: it is punched in the background, as the text is long.');
    runInWorker({ job, input: blob, options, source }, {
      link: { job, options, input: new BlobBytes(blob), fromText: true, bytes: new TextBytes(text, bytes) },
      placeStop: (stopped) => Object.assign(stopped, stopAt(stopped, bytes, new TextBytes(text, bytes), text.length)),
    });
    return;
  }
  punchLive({ job, options, source, bytes, textBytes: new TextBytes(text, bytes), keepView });
}

// The listing in the box punched whole, and its tape read as a program
// tape, in the worker as a file's is: what an edited listing loads. The
// box keeps the listing, to be edited again with listing to tape.
function loadListing(source, text) {
  let tape;
  try {
    tape = tapewise.unlist(text);
  } catch (error) {
    if (error.name !== 'ListingError') throw error;
    unlink();
    showNoTape(`The listing stops at line ${error.line}, column ${error.column}: ${error.reason}. ` +
      `Mend it with ${jobNames.unlist} to read its tape as a program.`);
    $('status').textContent = '';
    stopProgress();
    return;
  }
  const blob = new Blob([tape]);
  showPanelInBox(`What ${source.label} loads`, source.label);
  showTape(blob, labelsFor('load'));
  runInWorker({ job: 'load', input: blob, options: {}, source }, {
    input: new BlobBytes(blob),
    note: ` The listing in the box was punched into this tape; choose ${jobNames.unlist} to edit it again.`,
  });
}

// A text or listing file punched: into the box to edit, and punched there,
// if it is short enough; else its start shown, and punched in the worker.
async function runOnTextFile(job, options, source) {
  const { blob } = source;
  const heading = job === 'unlist' ? 'Listing, to punch' : 'Text, to punch';
  if (blob.size <= kLiveBytes) {
    const bytes = new Uint8Array(await blob.arrayBuffer());
    if (page.source !== source) return;
    let text;
    let latin1 = false;
    try {
      text = lineFeeds(new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes));
    } catch (error) {
      text = lineFeeds(new TextDecoder('latin1').decode(bytes));
      latin1 = true;
    }
    showTextInBox(text, {
      editable: true,
      heading,
      note: `${source.name}, punched as you edit it.` +
        (latin1 ? ' It is not UTF-8, so each byte is shown as a character.' : ''),
    });
    punchLive({ job, options, source, bytes, textBytes: new TextBytes(page.text.value, bytes, latin1) });
    return;
  }
  const start = new Uint8Array(await blob.slice(0, kShownBytes).arrayBuffer());
  if (page.source !== source) return;
  showTextInBox(lineFeeds(new TextDecoder('latin1').decode(start)), {
    editable: false,
    heading,
    note: `${source.name} is ${sizeInWords(blob.size)}: its first ${sizeInWords(kShownBytes)} are shown, ` +
      `too long to edit here (up to ${sizeInWords(kLiveBytes)} is punched as you edit it). ` +
      'The whole file is punched.',
  });
  const textBytes = new TextBytes(page.text.value, start, true);
  showNoTape(`Waiting for the tape: ${jobNames[job]} is punching it.`);
  runInWorker({ job, input: blob, options, source }, {
    link: { job, options, input: new BlobBytes(blob), fromText: true, bytes: textBytes },
    placeStop: (stopped) => Object.assign(stopped, stopAt(stopped, start, textBytes, page.text.value.length)),
  });
}
