// The result: the text a tape gave, in the box beside it, or the tape a
// text punched, in the picture; its summary, its counts, the download of
// all of it, and its text taken as the next input.
import { $, page } from './page_state.js';
import { capitalised, jobNames, sizeInWords } from './words.js';
import { showProblem } from './problems.js';
import { bytesOf } from './sources.js';
import { showPanelInBox, showTextInBox } from './text_pane.js';
import { kShownBytes, labelsFor, linkTextAndTape, showNoTape, showTape, unlink } from './picture.js';
import { showCounts } from './damage_report.js';
import { showProgram } from './program_panel.js';
import { open, openTyped } from './opening.js';
import { showSourceOfTape } from './tape_source.js';

const extensions = { encode: '.tape', decode: '.txt', list: '.list', unlist: '.tape', assemble: '.tape' };

// What a program tape's view offers for download, as the select in the
// bar names them: its memory and its disassembly, as tapewise-report
// --memory and --disassemble print them, and, once mended, the tape.
const programExtensions = { memory: '.memory', disassembly: '.disassembly', mended: '-mended.tape' };

const givesText = (job) => job === 'decode' || job === 'list';

// No result is offered while the next is being made, nor after it was
// cancelled: a download is always of what the page shows.
export function forgetResult() {
  page.result = null;
  if (page.downloadUrl !== null) URL.revokeObjectURL(page.downloadUrl);
  page.downloadUrl = null;
  const download = $('download');
  download.removeAttribute('href');
  download.removeAttribute('download');
  download.setAttribute('aria-disabled', 'true');
  download.textContent = 'Download';
  $('reuse').disabled = true;
  const what = $('download-what');
  what.hidden = true;
  for (const option of [...what.options]) if (option.value === 'mended') option.remove();
  what.value = 'memory';
  showProgram(null);
  showCounts(null);
  showStopped(null);
}

// offered: for a program tape, which of its downloads; extension, the
// result's own, where its job makes more than one form.
function outputName(source, job, offered, extension = extensions[job]) {
  const base = source.name === null ? 'typed' : source.name.replace(/\.[^.]*$/, '') || source.name;
  return base + (job === 'load' ? programExtensions[offered] : extension);
}

// The download is made when it is asked for: a result made afresh at
// every keystroke costs nothing until then.
function offerDownload(result) {
  const download = $('download');
  const name = outputName(result.source, result.job, result.offered, result.extension);
  download.download = name;
  // A link to nothing yet; the click makes it.
  download.href = '#';
  download.removeAttribute('aria-disabled');
  download.textContent = `Download ${name} (${sizeInWords(result.output.size)})`;
}

// Gives the download link its address, the first time it is clicked.
function downloadAddress() {
  const result = page.result;
  if (result === null || result.output === null) return null;
  if (page.downloadUrl === null) {
    page.downloadUrl = URL.createObjectURL(result.output.asBlob());
  }
  return page.downloadUrl;
}

// Where a listing stopped, in the page's words, beside the box; null for
// a listing read to its end.
function showStopped(stopped) {
  const box = $('text-error');
  if (page.text !== null) page.text.mark('error', null);
  box.hidden = stopped === null;
  if (stopped === null) return;
  $('text-error-words').textContent = `The listing stopped at line ${stopped.line}, column ${stopped.column}: ` +
    `${stopped.reason}. The tape holds what comes before it.`;
  $('show-error').hidden = !stopped.inBox;
  if (stopped.inBox && page.text !== null) page.text.mark('error', stopped.chars);
}

// Shows a job's result and offers it; for a job that stopped, what it
// made before it stopped, as the program writes it, with the counts up to
// there. result: { job, output (what bytesOf takes), counts, stopped,
// program, source, input }.
export async function finish(made) {
  const result = { ...made, output: made.output === undefined ? null : bytesOf(made.output) };
  const { job, output, source } = result;
  page.result = result;
  showStopped(result.stopped);
  if (job === 'load') {
    // What a program tape loads is shown in the panel, and its memory
    // offered as the program prints it.
    showPanelInBox(`What ${source.label} loads`, source.label, result.note || '');
    showProgram(result.program);
    showCounts(result.counts, result.stopped);
    // The box keeps a listing typed or edited, which punched this tape, to
    // be edited again: its source is not put in its place.
    if (!source.typed) {
      showSourceOfTape(result).catch((error) => showProblem(`Could not show the tape's source: ${error.message}`));
    }
    const lines = (instructions) => new TextEncoder().encode(tapewise.memoryLines(result.program.memory, { instructions }));
    result.downloads = { memory: lines(false), disassembly: lines(true) };
    $('download-what').hidden = false;
    offerProgramDownload(result, $('download-what').value);
    if (result.firstFrame !== null && result.firstFrame !== undefined) page.tape.openAt(result.firstFrame);
    return;
  }
  const size = output.size;
  offerDownload(result);
  showCounts(result.counts, result.stopped);
  if (givesText(job)) {
    let start;
    try {
      start = await output.read(0, Math.min(size, kShownBytes));
    } catch (error) {
      showProblem(`The browser lost the result (${error.message}); run the job again, or free some memory first.`);
      return;
    }
    if (page.result !== result) return;
    const text = new TextDecoder('latin1').decode(start);
    const whole = size <= kShownBytes;
    // A listing is edited where it stands, and read back into its tape.
    showTextInBox(text, {
      editable: job === 'list' && whole,
      holds: 'result',
      heading: job === 'decode' ? 'Text from the tape' : 'Listing of the tape',
      note: (whole ? `${capitalised(jobNames[job])} of ${source.label} gives ${sizeInWords(size)}.`
        : `${capitalised(jobNames[job])} of ${source.label} gives ${sizeInWords(size)}; the first ` +
          `${sizeInWords(kShownBytes)} are shown, and the download has it all.`) +
        (job === 'list' && whole ? ' Edit it here to punch it back into a tape.' : ''),
    });
    $('reuse').disabled = !whole;
    page.tape.setLabels(labelsFor(job));
    linkTextAndTape({
      job, options: result.options, input: result.input, fromText: false, shown: text.length,
    });
    if (result.firstFrame !== null && result.firstFrame !== undefined) page.tape.openAt(result.firstFrame);
    return;
  }
  // A tape punched: drawn, and tied to the text that punched it; taken
  // as the input, it is read as a tape, as a file of it would be.
  if (size === 0 && result.stopped !== null) showNoTape('The listing stopped before its first word or dot: the tape is empty.');
  else showTape(output, labelsFor(job), { keep: result.keepView });
  if (result.link) linkTextAndTape({ ...result.link, outputSize: size });
  $('reuse').disabled = size === 0 || result.stopped !== null;
}

// One of a program tape's downloads offered: 'memory', 'disassembly' or
// 'mended'.
function offerProgramDownload(result, what) {
  result.offered = what;
  result.output = bytesOf(result.downloads[what]);
  if (page.downloadUrl !== null) URL.revokeObjectURL(page.downloadUrl);
  page.downloadUrl = null;
  offerDownload(result);
  // A mended tape is read anew as a tape; the others are no input.
  $('reuse').disabled = what !== 'mended';
}

// The result's text as the input, to be edited and read back. The "@"
// that tape to text writes for the closing frame is left out: punching
// the text adds that frame again, so the same tape comes back.
function reuse() {
  const { job, source, output } = page.result;
  if (!givesText(job)) {
    // A tape made, opened as the file it downloads as.
    unlink();
    open({ name: outputName(source, job, page.result.offered), blob: output.asBlob() });
    return;
  }
  let text = page.text.value;
  let note = '';
  if (job === 'decode' && text.endsWith('@')) {
    text = text.slice(0, -1);
    note = ' The "@" of the closing frame is left out: punching adds that frame again.';
  }
  unlink();
  openTyped(text, { job: job === 'list' ? 'unlist' : 'encode', name: source.name, note });
}

// A program tape with its blocks' checksums punched anew, as the library
// mends them, offered for download as the page's other outputs are; the
// panel goes on showing the tape as it was read.
async function mendChecksums() {
  const result = page.result;
  if (result === null || result.job !== 'load' || page.tape.count === 0) return;
  const bad = result.program.parts.filter((part) => part.kind === 'block' && part.complete &&
    !part.checksum_good).length;
  const tape = await page.tape.frames.bytes.read(0, page.tape.count);
  if (page.result !== result) return;
  result.downloads.mended = tapewise.mendChecksums(tape);
  const what = $('download-what');
  if (![...what.options].some((option) => option.value === 'mended')) what.add(new Option('the mended tape', 'mended'));
  what.value = 'mended';
  offerProgramDownload(result, 'mended');
  $('checksum-step').textContent = `The ${bad === 1 ? 'bad checksum is' : `${bad} bad checksums are`} ` +
    'punched anew: Download gives the mended tape.';
}

export function wireResult() {
  $('mend-checksums').addEventListener('click', () => {
    mendChecksums().catch((error) => showProblem(`Could not mend the checksums: ${error.message}`));
  });
  $('download').addEventListener('click', (event) => {
    const address = downloadAddress();
    if (address === null) {
      event.preventDefault();
      return;
    }
    $('download').href = address;
  });
  $('reuse').addEventListener('click', reuse);
  $('download-what').addEventListener('change', () => {
    const result = page.result;
    if (result !== null && result.job === 'load') offerProgramDownload(result, $('download-what').value);
  });
}
