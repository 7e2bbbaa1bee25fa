// What a program tape loads, as the library's program reader reads it: the
// verdict first, intact or damaged and the first fault, with how the tape
// was judged, where it starts and every fault in the library's words; then
// its parts with their frames, addresses and checksums, and the memory it
// loads with each word as an instruction. A bad checksum is marked, and
// Next steps the picture to each in turn; a fault's frame is a button that
// goes to it.
import { $, page } from './page_state.js';
import { plural } from './words.js';

const octal = (value, width = 1) => value.toString(8).padStart(width, '0');

// The frames that a list of frames names, each once, in order.
const framesOf = (list) => [...new Set(list)].sort((a, b) => a - b);

function cells(row, values, className) {
  for (const value of values) {
    const cell = row.insertCell();
    cell.textContent = value;
    if (className) cell.className = className;
  }
  return row;
}

// Each cell of the parts named by its column, which a phone shows beside
// it where the table stands as rows of label and value.
function labelCells(table) {
  const names = [...table.tHead.rows[0].cells].map((cell) => cell.textContent);
  for (const row of table.tBodies[0].rows) {
    if (row.cells.length !== names.length) continue;
    [...row.cells].forEach((cell, i) => { cell.dataset.label = names[i]; });
  }
}

function frameButton(frame, label) {
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'frame-button';
  button.textContent = label;
  button.setAttribute('aria-label', `${label}: show frame ${frame} in the picture`);
  button.addEventListener('click', () => goToFrame(frame));
  return button;
}

// The picture moved to a frame, a third of the way down its view, with the
// frames before it that led there and those after; and brought into view.
function goToFrame(frame) {
  if (page.tape.count === 0) return;
  page.tape.scrollToTop(Math.max(0, frame - Math.floor(page.tape.rows() / 3)));
  page.tape.moveTo(frame);
  $('strip').scrollIntoView({ block: 'nearest' });
}

function partName(part) {
  if (part.kind === 'block') return `block ${part.number}`;
  return part.jump === null ? 'read-in part' : `read-in part, jmp ${octal(part.jump)}`;
}

function showParts(parts, counted) {
  const body = $('parts').tBodies[0];
  body.replaceChildren();
  for (const part of parts) {
    const row = body.insertRow();
    cells(row, [partName(part)]);
    row.insertCell().append(frameButton(part.first_frame,
      `${part.first_frame}–${Math.max(part.end_frame - 1, part.first_frame)}`));
    cells(row, [part.words === 0 ? '–' : `${octal(part.first_address)}–${octal(part.last_address)}`]);
    cells(row, [part.complete ? String(part.words) : `${part.words}, cut short`], 'number');
    if (part.kind === 'block' && part.complete) {
      cells(row, [octal(part.checksum_punched, 6), octal(part.checksum_computed, 6)], 'octal');
      if (!part.checksum_good) {
        row.className = 'damage';
        row.cells[4].textContent += ' ✕';
        row.cells[4].setAttribute('aria-label', `${row.cells[4].textContent}, wrong`);
      }
    } else {
      cells(row, ['–', '–'], 'octal');
    }
  }
  if (counted > parts.length) {
    cells(body.insertRow(), [`and ${counted - parts.length} parts more`]).cells[0].colSpan = 6;
  }
  labelCells($('parts'));
  const bad = framesOf(parts.filter((part) => part.kind === 'block' && part.complete &&
    !part.checksum_good).map((part) => part.checksum_frame));
  $('bad-checksums').hidden = bad.length === 0;
  $('next-bad-checksum').disabled = bad.length === 0;
  $('mend-checksums').disabled = bad.length === 0;
  $('checksum-step').textContent = '';
  page.badChecksums = bad;
}

function showFaults(faults, counted) {
  const list = $('faults');
  list.replaceChildren();
  if (faults.length === 0) {
    const item = document.createElement('li');
    item.textContent = 'None: the tape reads as a program should.';
    list.append(item);
  }
  for (const fault of faults) {
    const item = document.createElement('li');
    item.className = 'damage';
    item.append(frameButton(fault.frame, 'Show'), ` ${fault.text}`);
    list.append(item);
  }
  if (counted > faults.length) {
    const item = document.createElement('li');
    item.textContent = `and ${counted - faults.length} faults more`;
    list.append(item);
  }
}

// One row for each address loaded: a field holds at most 4096. Field 0's
// addresses take the four digits of 7777, so that its column lines up; the
// other fields' are as long as the simulator's examine shows them, five
// digits from 10000, six from 100000.
export function showMemory({ addresses, words }) {
  const body = $('memory').tBodies[0];
  body.replaceChildren();
  addresses.forEach((address, i) => {
    const row = cells(body.insertRow(), [octal(address, 4), octal(words[i], 6), tapewise.instruction(words[i])]);
    row.dataset.address = String(address);
  });
  if (addresses.length === 0) cells(body.insertRow(), ['Nothing is loaded.']).cells[0].colSpan = 3;
}

// The verdict, as tapewise-report's result: intact, or damaged, with the
// first fault on the tape in the library's words; a tape that no jmp
// starts is damaged though it has no fault.
function verdictOf(program, counted) {
  if (counted === 0) return program.start === null ? 'damaged: no jmp starts the program' : 'intact';
  const first = program.faults.reduce((a, b) => (b.frame < a.frame ? b : a));
  return `damaged: ${plural(counted, 'fault')}; the first: ${first.text}`;
}

// The judgement of the tape's kind from its start, as tapewise-report's
// "judged:" line rests it: how sure, and on what.
function judgedText(judged) {
  if (!judged) return '';
  const how = judged.evidence === '' ? judged.sure : `${judged.sure}, from ${judged.evidence}`;
  return `Judged from its start: ${judged.text} (${how}).`;
}

// The verdict pane while the tape is read, or hidden with the panel.
export function showVerdictPane(label) {
  const pane = $('verdict-pane');
  pane.hidden = label === null;
  $('drop').classList.toggle('program-view', label !== null);
  if (label === null) return;
  $('verdict-heading').textContent = `Verdict on ${label}`;
  const verdict = $('verdict');
  verdict.textContent = 'Reading…';
  verdict.className = '';
  for (const id of ['judged', 'loads-start']) $(id).textContent = '';
  $('faults').replaceChildren();
}

// Shows what program says a tape loads, or hides the panel for null.
export function showProgram(program, counts = page.result && page.result.counts) {
  const panel = $('loads');
  panel.hidden = !program;
  page.badChecksums = [];
  if (!program) {
    showVerdictPane(null);
    $('next-bad-checksum').disabled = true;
    $('mend-checksums').disabled = true;
    return;
  }
  const { parts, faults, start, knownStart, memory } = program;
  const loaded = memory.addresses.length;
  const faultsCounted = counts ? counts.faults : faults.length;
  const verdict = $('verdict');
  verdict.textContent = verdictOf(program, faultsCounted);
  verdict.className = verdict.textContent === 'intact' ? 'intact' : 'damage';
  $('judged').textContent = judgedText(program.judged);
  let startText = start === null ? '' : `It starts at ${octal(start)}.`;
  if (start === null) {
    startText = 'Nothing starts it: no jmp that starts the program was read.';
  } else if (knownStart === null) {
    startText = 'Where it starts is not known: the tape ends before the program\'s jmp, ' +
      `and the last jmp read, ${octal(start)}, is not it.`;
  } else if (knownStart !== undefined && knownStart !== start) {
    startText = `It starts at ${octal(knownStart)}, and goes on with another program.`;
  }
  $('loads-start').textContent = `${startText} It loads ${plural(loaded, 'word')}` +
    ` in ${plural(parts.length, 'part')}` +
    (counts && counts.faults > 0 ? `, with ${plural(counts.faults, 'fault')}.` : '.');
  showParts(parts, counts ? counts.parts : parts.length);
  showFaults(faults, faultsCounted);
  showMemory(memory);
}

// The words a program tape stores, by the program reader's meanings.
const storedWord = (id) => id === 'read_in_word' || id === 'block_word';
// And the words that name an address, where they store or jump; the rest
// (checksums, words passed over or after the end, words cut short) carry
// address 0, which names nothing.
const namingWord = (id) => storedWord(id) || ['read_in_dio', 'read_in_jmp', 'block_first',
  'block_end', 'start'].includes(id);

// A memory row, tied to the frames of the word that stored it: the last
// on the tape, whose word memory holds.
function framesStoring(address) {
  const frames = page.tape.frames;
  const program = frames === null ? null : frames.program;
  if (program === null) return null;
  const ids = tapewise.programFrameMeaningIds;
  for (let i = program.address.length - 1; i >= 0; --i) {
    if (program.address[i] === address && program.place[i] === 0 && storedWord(ids[program.meaning[i]])) {
      return { from: i, to: i + 3 };
    }
  }
  return null;
}

// The frame pointed at or gone to on a program tape: the memory row of the
// address its word stores at or names is marked, and shown.
export function markMemoryOf(i) {
  const frames = page.tape.frames;
  const program = frames === null ? null : frames.program;
  for (const row of $('memory').querySelectorAll('tr.linked')) row.classList.remove('linked');
  if (program === null || i < 0 || i >= program.address.length || program.place[i] === 255) return;
  if (!namingWord(tapewise.programFrameMeaningIds[program.meaning[i]])) return;
  const row = $('memory').querySelector(`tr[data-address="${program.address[i]}"]`);
  if (row === null) return;
  row.classList.add('linked');
  const box = row.closest('.memory-box');
  const top = row.offsetTop - box.querySelector('thead').offsetHeight;
  if (top < box.scrollTop || row.offsetTop + row.offsetHeight > box.scrollTop + box.clientHeight) {
    box.scrollTop = Math.max(0, top - box.clientHeight / 3);
  }
}

export function wireProgramPanel() {
  const memory = $('memory');
  memory.addEventListener('mouseover', (event) => {
    const row = event.target.closest('tr[data-address]');
    if (row !== null && page.result !== null && page.result.job === 'load') {
      page.tape.link(framesStoring(Number(row.dataset.address)));
    }
  });
  memory.addEventListener('mouseleave', () => page.tape.link(null));
  $('next-bad-checksum').addEventListener('click', () => {
    if (page.tape.count === 0) return;
    page.tape.stepToFrames(page.badChecksums, $('checksum-step'));
    $('strip').scrollIntoView({ block: 'nearest' });
  });
}
