// How the page names its jobs, counts and sizes in its messages.

export const jobNames = {
  encode: 'text to tape',
  decode: 'tape to text',
  list: 'the listing',
  unlist: 'listing to tape',
  load: 'what the tape loads',
  assemble: 'MACRO source to tape',
};

// A sentence's first word.
export const capitalised = (words) => words.charAt(0).toUpperCase() + words.slice(1);

// "1 word", "2 words", "12,345 frames".
export function plural(count, one, many = `${one}s`) {
  return `${count.toLocaleString('en')} ${count === 1 ? one : many}`;
}

// A size in the unit that suits it, the same way everywhere: "85 bytes",
// "128 KiB", "61.1 MiB".
export function sizeInWords(bytes) {
  if (bytes < 1024) return plural(bytes, 'byte');
  const units = ['KiB', 'MiB', 'GiB', 'TiB'];
  let value = bytes / 1024;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    ++unit;
  }
  const shown = value.toFixed(1).replace(/\.0$/, '');
  return `${shown} ${units[unit]}`;
}

// The counts the library names, in words for the report; a count this page
// does not know yet is shown by its name.
const kCountLabels = {
  input_frames: 'frames read',
  input_bytes: 'bytes read',
  leader_frames: 'frames of leader',
  title_frames: 'frames of a title in the leader',
  text_frames: 'frames of text',
  trailer_frames: 'frames of trailer',
  after_closing_frames: 'frames after the closing frame',
  characters: 'characters written',
  shift_frames: 'case shifts',
  carriage_return_frames: 'carriage returns',
  closing_frames: 'closing frames',
  blank_frames: 'blank frames',
  bad_parity_frames: 'frames with bad parity',
  bit6_frames: 'frames with bit 6 punched',
  no_character_frames: 'frames with no character',
  dropped_bytes: 'bytes without a code',
  punched_frames: 'frames punched',
  words: 'words',
  dots: 'dots',
  skipped_frames: 'frames skipped',
  partial_word_frames: 'frames of a word cut short',
  loaded_words: 'words loaded',
  parts: 'parts',
  faults: 'faults',
};

export function countLabel(name) {
  return kCountLabels[name] || name.replace(/_/g, ' ');
}
