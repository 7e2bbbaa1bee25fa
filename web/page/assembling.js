// The job "MACRO source to tape": the box is an editor of MACRO source,
// assembled in the worker as it is typed, and the tape drawn anew, with
// the assembler's messages marked in the source and listed, and the
// listing beside the tape, all tied to the tape by SourceLink. The tape is
// the one that loads itself, as tapewise-asm punches it, or read-in pairs
// (--rim), as the job's option says.
//
// One assembly is in the worker at a time: what is typed meanwhile waits,
// and goes as one when the worker answers, whose answer is then stale and
// is not shown. So the tape follows the typing as closely as the
// assembler allows, and never shows an older text than the last shown.
import { $, page } from './page_state.js';
import { plural, sizeInWords } from './words.js';
import { showProblem } from './problems.js';
import { lineFeeds } from './text_bytes.js';
import { showTextInBox } from './text_pane.js';
import { showNoTape } from './picture.js';
import { finish } from './result.js';
import { kLiveBytes } from './live.js';
import { askEditorWorker } from './editor_worker.js';
import { SourceLink } from './source_link.js';
import { offerSource, wireSourceDownload } from './tape_source.js';
import { ListingView, sayMessagesAt, showMessages, showSummary, wireListing } from './assembly_panel.js';

const octal = (value) => value.toString(8);

let listing = null;
let inFlight = false;
let waiting = null; // the newest ask not yet sent
let drawnFor = null; // the source whose tape is drawn: its view is kept as it is edited
let inBox = null; // the file whose text the box holds

export function wireAssembler() {
  listing = new ListingView();
  wireListing(listing);
  wireSourceDownload();
}

// The name the box's source is downloaded by: a file's own, if it is
// source, NAME.mac otherwise.
function sourceFileName(source) {
  if (source.name === null) return 'typed.mac';
  return /\.mac$/i.test(source.name) ? source.name : `${source.name.replace(/\.[^.]*$/, '') || source.name}.mac`;
}

// Another job: none of the assembler's panels.
export function leaveAssembler() {
  showMessages(null);
  showSummary(null);
  $('source-credit').hidden = true;
  $('source-controls').hidden = true;
  $('drop').classList.remove('assembling');
  drawnFor = null;
  inBox = null;
}

function summaryOf(made, form, frames) {
  if (frames === null && made.loaded === 0) return `No tape: ${made.tapeError}.`;
  const loads = made.loaded === 0 ? 'It loads nothing'
    : `It loads ${plural(made.loaded, 'word')}, ${octal(made.first)} to ${octal(made.last)}`;
  const start = made.start === null ? '' : `, and starts at ${octal(made.start)}`;
  const tape = frames === null ? ` No tape: ${made.tapeError}.`
    : ` The tape, ${form === 'rim' ? 'read-in pairs' : 'with the loader'}, is ${plural(frames, 'frame')}.`;
  return `${loads}${start}.${tape}`;
}

async function show(ask, made, started) {
  const { source, form } = ask.asked;
  const options = { form };
  if (made.error !== undefined) {
    showProblem(`Could not assemble ${source.label}: ${made.error}`);
    return;
  }
  const keep = drawnFor === source && page.tape.count > 0;
  showMessages(made.messages);
  const seconds = ((performance.now() - started) / 1000).toFixed(2);
  if (made.tape === null) {
    drawnFor = null;
    showNoTape(`No tape: ${made.tapeError}. The messages above the source say where.`);
    listing.show(made.listing);
    showSummary(summaryOf(made, options.form, null));
    $('status').textContent = `Stopped in ${seconds} s, as typed.`;
    return;
  }
  drawnFor = source;
  await finish({
    job: 'assemble', output: made.tape, counts: null, source, options, stopped: null, keepView: keep,
    extension: options.form === 'rim' ? '.rim' : '.tape',
  });
  if (page.asked !== ask.asked) return;
  listing.show(made.listing);
  page.link = new SourceLink(page.tape, page.text, { listing: made.listing, rows: listing, onCaretLine: sayMessagesAt });
  showSummary(summaryOf(made, options.form, made.tape.length));
  // The caret's line, marked on the new tape.
  if (document.activeElement === $('text')) page.link.char(page.text.selection.start);
  $('status').textContent = `Done in ${seconds} s, as typed.`;
}

async function send() {
  const ask = waiting;
  waiting = null;
  inFlight = true;
  const started = performance.now();
  const { source, form } = ask.asked;
  let made;
  try {
    made = await askEditorWorker({ job: 'assemble', source: ask.source, name: source.name || '-', form });
  } catch (error) {
    made = { error: error.message };
  }
  inFlight = false;
  if (waiting !== null) {
    send();
    return;
  }
  if (page.asked === ask.asked) await show(ask, made, started);
}

// ask: { asked (the page's, run()'s), source (the text, or the bytes of
// the file it came from, unedited) }.
function assembleSoon(ask) {
  waiting = ask;
  if (!inFlight) send();
}

function sourceHeading(note, source) {
  offerSource(sourceFileName(source));
  $('drop').classList.add('assembling');
  $('text-heading').textContent = 'MACRO source, to assemble';
  $('text-note').textContent = note;
}

// Runs the job on what is open: the box's text, or a file of source put in
// the box to edit (up to kLiveBytes) and assembled as it is.
export function runAssemble(asked) {
  const { source } = asked;
  if (source.typed || inBox === source) {
    if (source.typed) sourceHeading('Assembled as you type: the tape, the listing and the messages follow.', source);
    assembleSoon({ asked, source: inBox === source ? inBox.bytes : page.text.value });
    return;
  }
  openSourceFile(asked).catch((error) => showProblem(`Could not read ${source.name}: ${error.message}`));
}

async function openSourceFile(asked) {
  const { source } = asked;
  if (source.blob.size > kLiveBytes) {
    showProblem(`${source.name} is ${sizeInWords(source.blob.size)}: the page assembles source of up to ` +
      `${sizeInWords(kLiveBytes)}.`);
    return;
  }
  const bytes = new Uint8Array(await source.blob.arrayBuffer());
  if (page.source !== source) return;
  let text;
  try {
    text = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes);
  } catch (error) {
    text = new TextDecoder('latin1').decode(bytes);
  }
  showTextInBox(lineFeeds(text), { editable: true, heading: 'MACRO source, to assemble', note: '' });
  sourceHeading(`${source.name}, assembled as you edit it.`, source);
  $('source-credit').hidden = !source.credit;
  $('source-credit').textContent = source.credit || '';
  inBox = source;
  source.bytes = bytes;
  // The file's own bytes, as tapewise-asm reads them, until it is edited.
  assembleSoon({ asked, source: bytes });
}
