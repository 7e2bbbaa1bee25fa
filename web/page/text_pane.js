// The pane beside the picture: the box of text (the text or listing typed
// or opened, to punch, or the text a tape gave), or, for a program tape,
// the panel of what it loads; with a heading and a note that say which.
import { $, page } from './page_state.js';
import { hideSourceOfTape } from './tape_source.js';
import { showVerdictPane } from './program_panel.js';

// holds: 'input' for a text to punch, 'result' for what a tape gave.
export function showTextInBox(text, { editable, heading, note, holds = 'input' }) {
  page.boxHolds = holds;
  hideSourceOfTape();
  // On a phone, the input comes first: the box to type in, or the tape.
  $('drop').classList.toggle('text-first', holds === 'input');
  $('text-box').hidden = false;
  $('loads').hidden = true;
  showVerdictPane(null);
  $('text-heading').textContent = heading;
  $('text-note').textContent = note;
  page.text.setText(text, { editable });
}

// label: how the page names the tape, for its verdict.
export function showPanelInBox(heading, label, note = '') {
  hideSourceOfTape();
  $('drop').classList.remove('text-first');
  showVerdictPane(label);
  $('text-box').hidden = true;
  $('text-error').hidden = true;
  $('loads').hidden = false;
  $('text-heading').textContent = heading;
  $('text-note').textContent = 'Its parts and the memory it loads, as the reader of program tapes reads it.' + note;
}

// The box as the page starts: empty, to type into.
export function showEmptyBox() {
  showTextInBox('', {
    editable: true,
    heading: 'Text or listing',
    note: 'Type or paste text or a listing here, or open a file: it is punched as you type.',
  });
  // On a phone, what the page does and its examples come first.
  $('drop').classList.remove('text-first');
}
