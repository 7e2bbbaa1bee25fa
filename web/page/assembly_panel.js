// What the page shows of an assembly besides its tape: the assembler's
// messages, listed above the source, each a button that puts the caret
// at its place, and marked in the source; the message at the caret's
// line said for a screen reader; and the listing (location, word, source
// line) beside the tape, whose rows the link to the tape marks.
import { $, page } from './page_state.js';
import { plural } from './words.js';

const octal = (value, width) => value.toString(8).padStart(width, '0');

// Messages listed, and marked in the source, at most.
const kMostShown = 200;

// The characters of a symbol, for the stretch a message marks from its
// column: the assembler's columns count bytes of the line, from 1.
const symbolChar = /[A-Za-z0-9.]/;

// The character at a line (from 1) and byte column (from 1) of text,
// whose line starts are starts.
function charAt(text, starts, line, column) {
  if (line < 1 || line > starts.length) return text.length;
  const from = starts[line - 1];
  const end = line < starts.length ? starts[line] - 1 : text.length;
  let k = from;
  for (let bytes = 1; bytes < column && k < end; ++k) {
    const c = text.codePointAt(k);
    bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    if (c >= 0x10000) ++k;
  }
  return k;
}

// Each message's place in the box: { message, from, to }.
function placed(messages) {
  const text = page.text.value;
  const starts = page.text.lineStarts();
  return messages.slice(0, kMostShown).map((message) => {
    const from = charAt(text, starts, message.line, message.column);
    let to = from;
    while (to < text.length && symbolChar.test(text[to])) ++to;
    return { message, from, to: Math.max(to, Math.min(from + 1, text.length)) };
  });
}

let shownMessages = [];

function messageWords({ severity, line, column, text }) {
  return `Line ${line}, column ${column}: ${severity}: ${text}`;
}

// The messages of an assembly, or none (null): listed, and marked.
export function showMessages(messages) {
  const box = $('asm-messages');
  const list = $('asm-message-list');
  list.replaceChildren();
  $('asm-here').textContent = '';
  if (messages === null) {
    box.hidden = true;
    shownMessages = [];
    page.text.mark('problem', null);
    return;
  }
  shownMessages = placed(messages);
  page.text.mark('problem', shownMessages.map(({ from, to }) => ({ from, to })));
  const errors = messages.filter((message) => message.severity === 'error').length;
  const warnings = messages.length - errors;
  box.hidden = messages.length === 0;
  $('asm-messages-words').textContent = messages.length === 0 ? '' :
    `The assembler says ${[errors > 0 ? plural(errors, 'error') : '', warnings > 0 ? plural(warnings, 'warning') : '']
      .filter(Boolean).join(' and ')}${errors > 0 ? ': no tape is punched' : ''}. Each goes to its place in the source:`;
  for (const { message, from } of shownMessages) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = `message ${message.severity}`;
    button.textContent = messageWords(message);
    button.addEventListener('click', () => {
      page.text.select(from);
      if (page.link !== null) page.link.char(from, { reveal: true });
      else sayMessagesAt(message.line);
    });
    const item = document.createElement('li');
    item.append(button);
    list.append(item);
  }
  if (messages.length > shownMessages.length) {
    const item = document.createElement('li');
    item.textContent = `and ${plural(messages.length - shownMessages.length, 'message')} more`;
    list.append(item);
  }
}

// The caret on a line: what the assembler says of it, in words.
export function sayMessagesAt(line) {
  const here = shownMessages.filter(({ message }) => message.line === line).map(({ message }) => message);
  $('asm-here').textContent = here.map((message) => `${messageWords(message)}.`).join(' ');
}

// The listing beside the tape: a row for each word, or line that stores
// none, as the assembler lists them. Rows do not wrap and its font's
// characters are all as wide, so a row is found by its height; and only
// the rows about the view are in the page, in a box as tall and wide as
// all of them, for Spacewar!'s 3,000 rows laid out anew at every
// keystroke would take longer than the assembly.
const kWindowRows = 120;
const kWindowMargin = 30;
const kPad = 4;

export class ListingView {
  constructor() {
    this.box = $('listing-box');
    this.sizer = $('listing-sizer');
    this.pre = $('listing');
    this.layer = $('listing-marks');
    this.lines = new Uint32Array(0);
    this.rows = [];
    this.rowsOf = new Map(); // a source line's rows: { first, last }
    this.marked = null;
    this.from = 0; // the rows in the page
    this.to = 0;
    this.height = null;
    this.box.addEventListener('scroll', () => this.follow());
  }

  // listing: { lines, locations, words } as assembler_job.js sends it;
  // each row's source line is taken from the box, which holds the source.
  show(listing) {
    const text = page.text.value;
    const starts = page.text.lineStarts();
    const { lines, locations, words } = listing;
    const rows = new Array(lines.length);
    this.rowsOf = new Map();
    let widest = 0;
    for (let i = 0; i < lines.length; ++i) {
      const line = lines[i];
      const from = starts[line - 1];
      const to = line < starts.length ? starts[line] - 1 : text.length;
      const location = locations[i] < 0 ? '' : octal(locations[i], 4);
      const word = words[i] < 0 ? '' : octal(words[i], 6);
      rows[i] = `${location.padStart(6)}  ${word.padEnd(6)}  ${from === undefined ? '' : text.slice(from, to)}`;
      widest = Math.max(widest, rows[i].length);
      const known = this.rowsOf.get(line);
      if (known === undefined) this.rowsOf.set(line, { first: i, last: i });
      else known.last = i;
    }
    this.lines = lines;
    this.rows = rows;
    const height = this.rowHeight();
    // Tabs may widen a row: room for each to take its stop's whole width.
    this.sizer.style.height = `${rows.length * height + 2 * kPad}px`;
    this.sizer.style.width = `${widest + 16}ch`;
    this.layer.style.width = this.sizer.style.width;
    this.marked = null;
    this.layer.replaceChildren();
    this.windowAt(this.rowInView());
  }

  rowHeight() {
    if (this.height === null) this.height = parseFloat(getComputedStyle(this.pre).lineHeight);
    return this.height;
  }

  rowInView() {
    return Math.floor(Math.max(0, this.box.scrollTop - kPad) / this.rowHeight());
  }

  // The rows about row in the page, standing where they stand.
  windowAt(row) {
    this.from = Math.max(0, row - kWindowRows / 2);
    this.to = Math.min(this.rows.length, this.from + kWindowRows);
    this.pre.style.top = `${kPad + this.from * this.rowHeight()}px`;
    this.pre.textContent = this.rows.slice(this.from, this.to).join('\n');
  }

  follow() {
    const first = this.rowInView();
    const last = first + Math.ceil(this.box.clientHeight / this.rowHeight());
    const roomBefore = this.from === 0 || first - this.from >= kWindowMargin;
    const roomAfter = this.to >= this.rows.length || this.to - last >= kWindowMargin;
    if (!roomBefore || !roomAfter) this.windowAt(Math.floor((first + last) / 2));
  }

  // The source line of the row at a height on the screen, or null.
  lineAt(clientY) {
    const box = this.box.getBoundingClientRect();
    const row = Math.floor((clientY - box.top - this.box.clientTop + this.box.scrollTop - kPad) / this.rowHeight());
    return row >= 0 && row < this.lines.length ? this.lines[row] : null;
  }

  // Marks the rows of a source line, and brings them into view; null
  // takes the mark away.
  mark(line) {
    if (line === this.marked) return;
    this.marked = line;
    this.layer.replaceChildren();
    const rows = line === null ? undefined : this.rowsOf.get(line);
    if (rows === undefined) return;
    const height = this.rowHeight();
    const top = kPad + rows.first * height;
    const mark = document.createElement('div');
    mark.className = 'mark linked';
    mark.style.top = `${top}px`;
    mark.style.height = `${(rows.last - rows.first + 1) * height}px`;
    mark.dataset.line = String(line);
    this.layer.append(mark);
    const box = this.box;
    if (top < box.scrollTop || top + height > box.scrollTop + box.clientHeight) {
      box.scrollTop = Math.max(0, top - box.clientHeight / 3);
    }
  }
}

export function showSummary(words) {
  $('assembly').hidden = words === null;
  $('assembly-summary').textContent = words || '';
}

// Pointing at a row marks its line's frames; a click puts the caret on it.
export function wireListing(listing) {
  listing.box.addEventListener('mousemove', (event) => {
    const line = listing.lineAt(event.clientY);
    if (line !== null && page.link !== null && page.link.line) page.link.line(line);
  });
  listing.box.addEventListener('click', (event) => {
    const line = listing.lineAt(event.clientY);
    if (line === null || page.link === null) return;
    const from = page.text.lineStarts()[line - 1];
    if (from === undefined) return;
    page.text.select(from);
    page.link.char(from, { reveal: true });
  });
}
