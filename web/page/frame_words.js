// A frame in words: in a few characters beside its holes, and in full in
// the line under the picture. The library names each frame's meaning by
// an id, which decides how it is shown here, and a label, which is shown:
// a label reworded changes the words, never what the page does.
/* global tapewise */
/* exported frameLabel, frameMarked, frameDescription, digits */
'use strict';

// To tape to text: the sign before each meaning's label, and the frames
// the decoder drops, which are marked in red.
const kTextSigns = {
  line_end: '↵',
  shift_up: '↑',
  shift_down: '↓',
  blank: '✕',
  bad_parity: '✕',
  bit6: '✕',
  no_character: '✕',
};
const kDropped = new Set(['blank', 'bad_parity', 'bit6', 'no_character']);
// To the listing: each of a word's frames, by its place among the word's
// three; skipped frames are marked.
const kWordPlaces = { word_first: 0, word_second: 1, word_third: 2 };

const textMeaning = (frame) => ({
  id: tapewise.textMeaningIds[frame.text],
  label: tapewise.textMeanings[frame.text],
});
const listMeaning = (frame) => ({
  id: tapewise.listMeaningIds[frame.listing],
  label: tapewise.listMeanings[frame.listing],
});

// A number in a base, with as many digits as its widest value has.
function digits(value, base, width) {
  return value.toString(base).padStart(width, '0');
}

function shown(code) {
  if (code === 0x0a) return '↵';
  if (code === 0x20) return '␣';
  if (code === 0x09) return '⇥';
  if (code === 0x08) return '⌫';
  return String.fromCharCode(code);
}

// Whether a frame is marked, as the picture labels it ('text' or 'list').
function frameMarked(frame, labels) {
  return labels === 'list' ? listMeaning(frame).id === 'skipped' : kDropped.has(textMeaning(frame).id);
}

// What a frame means, in a few characters: the character it gives, or
// its word's two digits in their place among the word's six.
function frameLabel(frame, labels) {
  if (labels === 'list') {
    const { id, label } = listMeaning(frame);
    const place = kWordPlaces[id];
    if (place === undefined) return id === 'dot' ? '.' : `✕ ${label}`;
    return `${'··'.repeat(place)}${digits(frame.bits, 8, 2)}${'··'.repeat(2 - place)}  word ${frame.word}`;
  }
  const { id, label } = textMeaning(frame);
  if (id === 'character') return shown(frame.character);
  if (id === 'closing') return `${shown(frame.character)} ${label}`;
  return id in kTextSigns ? `${kTextSigns[id]} ${label}` : label;
}

// Everything frame i means: its byte three ways, and to each job.
function frameDescription(i, frame) {
  const b = frame.byte;
  const gives = frame.character !== 0 ? ` "${shown(frame.character)}"` : '';
  const listing = listMeaning(frame);
  const word = listing.id in kWordPlaces
    ? ` of word ${frame.word}, digits ${digits(frame.bits, 8, 2)}` : '';
  return `Frame ${i}: byte 0x${digits(b, 16, 2)}, ` +
    `octal ${digits(b, 8, 3)}, binary ${digits(b, 2, 8)}. ` +
    `Tape to text: ${textMeaning(frame).label}${gives}. Listing: ${listing.label}${word}.`;
}
