// What each frame means to tape to text and to the listing, as
// tapewise.js gives it: written out, agreeing with the text and the listing
// the jobs give, and the ids a page tells meanings apart by.
//
//   TAPEWISE_JS=build/wasm/web/tapewise.js TAPEWISE_PROGRAM=build/default/tapewise \
//     node --test tests/web/tapewise_js/
'use strict';

const { test, before } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {
  root, script, examples, tapewise, hex, sameBytes, text, run, randomBytes, typed, eachKernel,
  listedBack, cut, streamed, kJobs,
} = require('./support.js');

before(() => tapewise.ready);

test('each frame\'s meaning, written out', () => {
  // "Hi!\n" punched, with a frame with bad parity and a blank one before
  // the closing frame.
  const hi = tapewise.frameMeanings(Uint8Array.from([0xbc, 0x38, 0xba, 0xb9, 0xbc, 0x89, 0xbf, 0x81,
    0x00, 0x0b]));
  assert.deepEqual([...hi.text].map((t) => tapewise.textMeanings[t]), ['shift to upper case',
    'character', 'shift to lower case', 'character', 'shift to upper case', 'character',
    'line end', 'bad parity, dropped', 'blank, dropped', 'closing frame']);
  assert.equal(String.fromCharCode(...hi.character.filter((c) => c !== 0)), 'Hi!\n@');
  // Two words with a dot and a skipped frame among the second's frames.
  const words = tapewise.frameMeanings(Uint8Array.from([0x81, 0x82, 0x83, 0xbf, 0x00, 0xbe, 0xc1,
    0xbd]));
  assert.deepEqual([...words.listing].map((l) => tapewise.listMeanings[l]), [
    'word, first frame (top six bits)', 'word, second frame', 'word, third frame',
    'word, first frame (top six bits)', 'dot', 'word, second frame', 'skipped',
    'word, third frame']);
  assert.deepEqual([...words.word], [0, 0, 0, 1, 1, 1, 1, 1]);
  assert.deepEqual([...words.bits], [0o01, 0o02, 0o03, 0o77, 0o00, 0o76, 0o01, 0o75]);
});

test('each frame\'s meaning agrees with the text and the listing', () => {
  // No closing frame among the random bytes: all of them are text.
  const random = randomBytes(5000, 16).map((b) => (b === 0x0b ? 0x8b : b));
  const tape = Buffer.concat([random, run(['-f'], typed(5000, 17))]);
  const m = tapewise.frameMeanings(tape);
  const name = (i) => tapewise.textMeanings[m.text[i]];
  // The characters of the frames that give one are the text; past the
  // closing frame, frames still give theirs.
  const closing = tape.indexOf(0x0b);
  const textEnd = closing < 0 ? tape.length : closing + 1;
  let fromMeanings = '';
  for (let i = 0; i < tape.length; ++i) {
    const gives = ['character', 'line end', 'closing frame'].includes(name(i));
    if (i < textEnd) assert.equal(m.character[i] !== 0, gives, `frame ${i}: ${name(i)}`);
    else assert.equal(name(i), tape[i] === 0 ? 'trailer, blank tape after the closing frame' : 'after the closing frame');
    if (m.character[i] !== 0) fromMeanings += String.fromCharCode(m.character[i]);
  }
  assert.equal(fromMeanings, text(tapewise.decode(tape)));
  // Up to the closing frame, the counts of each meaning are the decoder's
  // there, blank frames before the first with holes being leader.
  const counts = {};
  tapewise.decode(tape.subarray(0, textEnd), { counts });
  const howMany = (meaning) => m.text.subarray(0, textEnd).filter((t) => tapewise.textMeanings[t] === meaning).length;
  assert.equal(howMany('shift to upper case') + howMany('shift to lower case'), counts.shift_frames);
  assert.equal(howMany('bad parity, dropped'), counts.bad_parity_frames);
  assert.equal(howMany('bit 6 punched, dropped'), counts.bit6_frames);
  assert.equal(howMany('blank, dropped') + howMany('leader, blank tape before the text'),
    counts.blank_frames);
  assert.equal(howMany('no character, dropped'), counts.no_character_frames);
  // The words put together from their frames' bits, and the dots, are the
  // listing's, in its order.
  const items = [];
  const words = new Map();
  for (let i = 0; i < tape.length; ++i) {
    const meaning = tapewise.listMeanings[m.listing[i]];
    if (meaning === 'dot') items.push('.');
    if (!meaning.startsWith('word')) continue;
    const digits = (words.get(m.word[i]) || '') + m.bits[i].toString(8).padStart(2, '0');
    words.set(m.word[i], digits);
    if (meaning === 'word, third frame') items.push(digits);
  }
  const listed = text(tapewise.list(tape, { perline: 1, gap: 0 })).split(/\s+/).filter((item) => item !== '')
    .flatMap((item) => (item.startsWith('.') ? [...item] : [item]));
  assert.deepEqual(items, listed);
  // Read a piece at a time, the meanings are the same.
  const reader = new tapewise.FrameReader();
  // A clone taken at each cut reads on from there, as a page reads the
  // middle of a long tape from the nearest place it kept.
  const clones = [];
  const pieces = cut(tape, [1, 100, 4097, 9000]).map((piece) => {
    clones.push(reader.clone());
    return reader.read(piece);
  });
  reader.dispose();
  const again = cut(tape, [1, 100, 4097, 9000]).reverse().map((piece, i) => {
    const clone = clones[clones.length - 1 - i];
    const read = clone.read(piece);
    clone.dispose();
    return read;
  }).reverse();
  // Skipped past, a piece leaves the reader where reading it does, in
  // either case and anywhere in a word.
  const skipped = [];
  for (let at = 1; at < tape.length; at += 499) {
    const skipper = new tapewise.FrameReader();
    skipper.skip(tape.subarray(0, at));
    skipped.push([at, skipper.read(tape.subarray(at))]);
    skipper.dispose();
  }
  for (const key of ['text', 'character', 'listing', 'bits', 'word']) {
    const joined = pieces.flatMap((piece) => [...piece[key]]);
    assert.deepEqual(joined, [...m[key]], key);
    assert.deepEqual(again.flatMap((piece) => [...piece[key]]), [...m[key]], `${key}, cloned`);
    for (const [at, rest] of skipped) {
      assert.deepEqual([...rest[key]], [...m[key]].slice(at), `${key}, after skipping ${at}`);
    }
  }
});

// The ids a page tests, which stay as they are whatever the labels say.
test('each frame meaning\'s id, written out', () => {
  assert.deepEqual(tapewise.textMeaningIds, ['character', 'line_end', 'closing', 'shift_up',
    'shift_down', 'blank', 'bad_parity', 'bit6', 'no_character', 'leader', 'leader_title',
    'trailer', 'after_closing']);
  assert.deepEqual(tapewise.listMeaningIds, ['dot', 'word_first', 'word_second', 'word_third',
    'skipped']);
  // Each id beside its label, by the same number.
  assert.equal(tapewise.textMeanings.length, tapewise.textMeaningIds.length);
  assert.equal(tapewise.listMeanings.length, tapewise.listMeaningIds.length);
  assert.equal(tapewise.textMeanings[tapewise.textMeaningIds.indexOf('bad_parity')],
    'bad parity, dropped');
  assert.equal(tapewise.listMeanings[tapewise.listMeaningIds.indexOf('word_first')],
    'word, first frame (top six bits)');
  // "Hi!\n" punched, with a frame with bad parity and a blank one before
  // the closing frame; two words with a dot and a skipped frame among the
  // second's frames.
  const hi = tapewise.frameMeanings(Uint8Array.from([0xbc, 0x38, 0xba, 0xb9, 0xbc, 0x89, 0xbf,
    0x81, 0x00, 0x0b]));
  assert.deepEqual([...hi.text].map((t) => tapewise.textMeaningIds[t]), ['shift_up', 'character',
    'shift_down', 'character', 'shift_up', 'character', 'line_end', 'bad_parity', 'blank',
    'closing']);
  const words = tapewise.frameMeanings(Uint8Array.from([0x81, 0x82, 0x83, 0xbf, 0x00, 0xbe, 0xc1,
    0xbd]));
  assert.deepEqual([...words.listing].map((l) => tapewise.listMeaningIds[l]), ['word_first',
    'word_second', 'word_third', 'word_first', 'dot', 'word_second', 'skipped', 'word_third']);
});

// A made text tape: four blank frames of leader; a title, "HIT" drawn in
// holes a column to a frame (H as FF 88 88 FF, I as 81 FF 81, T as 80 80
// FF 80 80, whose 80s read as spaces), a blank frame between letters;
// sixteen blank frames; "Hi" and the closing frame; three blank frames, a
// "1" after the closing frame, one more blank frame.
const kTitled = Uint8Array.from([0, 0, 0, 0, 0xff, 0x88, 0x88, 0xff, 0, 0x81, 0xff, 0x81, 0,
  0x80, 0x80, 0xff, 0x80, 0x80, ...new Array(16).fill(0), 0xbc, 0x38, 0xba, 0xb9, 0x0b, 0, 0, 0,
  0x01, 0]);

test('a text tape\'s ends: leader, title, trailer and what follows the closing frame', () => {
  assert.deepEqual(tapewise.textTitle(kTitled), { first: 4, end: 18 });
  assert.equal(tapewise.textTitle(Uint8Array.from([0, 0xbc, 0x38, 0x0b])), null);
  const m = tapewise.frameMeanings(kTitled);
  const ids = [...m.text].map((t) => tapewise.textMeaningIds[t]);
  assert.deepEqual(ids, [...new Array(4).fill('leader'), ...new Array(14).fill('leader_title'),
    ...new Array(16).fill('leader'), 'shift_up', 'character', 'shift_down', 'character', 'closing',
    'trailer', 'trailer', 'trailer', 'after_closing', 'trailer']);
  // The title's 80s are no spaces; the "1" after the closing frame is read.
  assert.equal(String.fromCharCode(...m.character.filter((c) => c !== 0)), 'Hi@1');
  // A reader told no title reads the title's 80s as the text's first frames.
  const untold = new tapewise.FrameReader();
  assert.equal(tapewise.textMeaningIds[untold.read(kTitled).text[13]], 'character');
  untold.dispose();
  assert.throws(() => new tapewise.FrameReader({ first: 5, end: 4 }), RangeError);

  const read = tapewise.readTextTape(kTitled);
  assert.deepEqual(read.counts, {
    input_frames: 44, leader_frames: 34, title_frames: 14, text_frames: 5, trailer_frames: 4,
    after_closing_frames: 1, characters: 3, shift_frames: 2, carriage_return_frames: 0,
    closing_frames: 1, blank_frames: 0, bad_parity_frames: 0, bit6_frames: 0,
    no_character_frames: 0,
  });
  assert.deepEqual(read.title, { first: 4, end: 18 });
  assert.equal(read.textFirstFrame, 34);
  assert.equal(read.closingFrame, 38);
  assert.deepEqual(read.firstFrames, { bad_parity: [], bit6: [], no_character: [], after_closing: [42] });
  assert.equal(read.intact, false);
  // "Hi" after two blank frames, cut short by a frame of bad parity (B1)
  // and no closing frame.
  const cut = tapewise.readTextTape(Uint8Array.from([0, 0, 0xbc, 0x38, 0xba, 0xb9, 0xb1]));
  assert.equal(cut.closingFrame, null);
  assert.equal(cut.intact, false);
  assert.deepEqual(cut.firstFrames.bad_parity, [6]);
  assert.equal(cut.counts.leader_frames, 2);
  // In pieces, one frame at a time, the same.
  const pieces = new tapewise.TextTapeReader();
  for (const frame of kTitled) pieces.write(Uint8Array.of(frame));
  pieces.close();
  assert.deepEqual(pieces.read(), read);
  pieces.dispose();
  // The example tape, hello.txt punched: intact, 85 frames of text.
  const hello = tapewise.readTextTape(fs.readFileSync(path.join(examples, 'hello.tape')));
  assert.equal(hello.intact, true);
  assert.equal(hello.counts.text_frames, 85);
  assert.equal(hello.closingFrame, 84);
});
