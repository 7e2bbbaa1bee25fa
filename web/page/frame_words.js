// A frame in words: in a few characters beside its holes, and in full in
// the line under the picture. The library names each frame's meaning by
// an id, which decides how it is shown here, and a label, which is shown:
// a label reworded changes the words, never what the page does.

// To tape to text: the sign before each meaning's label; the frames the
// decoder drops, and those after the closing frame, which are marked in
// red; and the tape's ends, blank leader and trailer and a title punched
// in the leader, which are drawn quietly, each in a colour of its own.
const kTextSigns = {
  line_end: '↵',
  shift_up: '↑',
  shift_down: '↓',
  blank: '✕',
  bad_parity: '✕',
  bit6: '✕',
  no_character: '✕',
  after_closing: '✕',
};
const kDropped = new Set(['blank', 'bad_parity', 'bit6', 'no_character', 'after_closing']);
const kEnds = { leader: 'end', trailer: 'end', leader_title: 'title' };
// To the listing: each of a word's frames, by its place among the word's
// three; skipped frames are marked.
const kWordPlaces = { word_first: 0, word_second: 1, word_third: 2 };
// To the program reader: what a word is for, in a few words, beside its
// digits; the dio and jmp words are shown as the instructions they are.
// The words of no use to the load are marked. Compact, for a narrow
// picture, the same in fewer characters.
const kProgramWords = {
  read_in_word: (p, compact) => `${compact ? '' : 'the word '}for ${digits(p.address, 8, 1)}`,
  block_word: (p, compact) => `${compact ? '' : 'the word '}for ${digits(p.address, 8, 1)}`,
  checksum: (p, compact) => (compact ? 'checksum' : 'the checksum'),
  bad_checksum: (p, compact) => (compact ? '✕ checksum' : '✕ the checksum, wrong'),
  start: (p, compact) => `${tapewise.instruction(p.word).toLowerCase()}${compact ? '' : ', the start'}`,
  passed_over: () => '✕ passed over',
  after_end: () => '✕ after the end',
  cut_short: () => '✕ cut short',
  unfinished: () => '✕ unfinished',
};
const kProgramMarked = new Set(['bad_checksum', 'passed_over', 'after_end', 'cut_short', 'unfinished']);
const kNoPlace = 255;

const textMeaning = (frame) => ({
  id: tapewise.textMeaningIds[frame.text],
  label: tapewise.textMeanings[frame.text],
});
const programMeaning = (p) => ({
  id: tapewise.programFrameMeaningIds[p.meaning],
  label: tapewise.programFrameMeanings[p.meaning],
});
export const listMeaning = (frame) => ({
  id: tapewise.listMeaningIds[frame.listing],
  label: tapewise.listMeanings[frame.listing],
});

// A number in a base, with as many digits as its widest value has.
export function digits(value, base, width) {
  return value.toString(base).padStart(width, '0');
}

function shown(code) {
  if (code === 0x0a) return '↵';
  if (code === 0x20) return '␣';
  if (code === 0x09) return '⇥';
  if (code === 0x08) return '⌫';
  return String.fromCharCode(code);
}

// Whether a frame is marked, as the picture labels it ('text', 'list' or
// 'program'; a tape too long to read as a program is labelled as the
// listing reads it).
export function frameMarked(frame, labels) {
  if (labels === 'program' && frame.program !== null) {
    return kProgramMarked.has(programMeaning(frame.program).id);
  }
  if (labels === 'list' || labels === 'program') return listMeaning(frame).id === 'skipped';
  return kDropped.has(textMeaning(frame).id);
}

// How a frame is drawn: 'marked' (in red), 'end' (leader or trailer),
// 'title' (a title in the leader), or 'plain'.
export function frameLook(frame, labels) {
  if (frameMarked(frame, labels)) return 'marked';
  if (labels !== 'text') return 'plain';
  return kEnds[textMeaning(frame).id] || 'plain';
}

// A word in octal, and as an instruction where it reads as one.
function instructionOf(word) {
  const shown = tapewise.instruction(word);
  const octal = digits(word, 8, 6);
  return shown === octal ? octal : `${octal}, ${shown}`;
}

// A frame of a program tape: its word's two digits in their place, and
// what the word is for; compact, what the word is for alone.
function programLabel(p, compact) {
  const { id } = programMeaning(p);
  if (p.place === kNoPlace) return '·';
  const shown = `${'··'.repeat(p.place)}${digits(p.bits, 8, 2)}${'··'.repeat(2 - p.place)}`;
  const what = id in kProgramWords ? kProgramWords[id](p, compact)
    : tapewise.instruction(p.word).toLowerCase();
  return compact ? what : `${shown}  ${what}`;
}

// What a frame means, in a few characters: the character it gives, or
// its word's two digits in their place among the word's six. The labels
// come longest first, each shorter one for a narrower picture: a
// program's word says only what it is for, a listing's word only its
// digits, and a meaning only what comes before its comma ("bad parity"
// for "bad parity, dropped"), the red of the frame saying the rest.
export function frameLabels(frame, labels) {
  if (labels === 'program' && frame.program !== null) {
    return [programLabel(frame.program, false), programLabel(frame.program, true)];
  }
  if (labels === 'list' || labels === 'program') {
    const { id, label } = listMeaning(frame);
    const place = kWordPlaces[id];
    if (place === undefined) return id === 'dot' ? ['.'] : [`✕ ${label}`, `✕ ${label.split(',')[0]}`];
    const word = `${'··'.repeat(place)}${digits(frame.bits, 8, 2)}${'··'.repeat(2 - place)}`;
    return [`${word}  word ${frame.word}`, word];
  }
  const { id, label } = textMeaning(frame);
  if (id === 'character') return [shown(frame.character)];
  if (id === 'closing') return [`${shown(frame.character)} ${label}`, shown(frame.character)];
  const sign = id in kTextSigns ? `${kTextSigns[id]} ` : '';
  return [`${sign}${label}`, `${sign}${label.split(',')[0]}`];
}

// Everything frame i means: its byte three ways, and to each job.
export function frameDescription(i, frame) {
  const b = frame.byte;
  const gives = frame.character !== 0 ? ` "${shown(frame.character)}"` : '';
  const listing = listMeaning(frame);
  const word = listing.id in kWordPlaces
    ? ` of word ${frame.word}, digits ${digits(frame.bits, 8, 2)}` : '';
  const p = frame.program;
  const program = p === null ? '' : ` Program: ${programMeaning(p).label}` +
    (p.place === kNoPlace ? '.' : `, word ${instructionOf(p.word)}.`);
  return `Frame ${i}: byte 0x${digits(b, 16, 2)}, ` +
    `octal ${digits(b, 8, 3)}, binary ${digits(b, 2, 8)}. ` +
    `Tape to text: ${textMeaning(frame).label}${gives}. Listing: ${listing.label}${word}.${program}`;
}
