// What tapewise-report says of a tape, through tapewise.js: the whole
// object of a small read-in tape written out, the memory hash of one
// program on two tapes, a text tape, and the options refused.
//
//   TAPEWISE_JS=build/wasm/web/tapewise.js node --test tests/web/tapewise_js/
'use strict';

const { test, before } = require('node:test');
const assert = require('node:assert/strict');
const { tapewise } = require('./support.js');

before(() => tapewise.ready);

// Words as frames, 0x80 and six bits each, the high bits first. Two frames
// of leader; dio 100, 200100 (lac 100); dio 101, 000005; jmp 100; a frame
// of trailer.
const readIn = Uint8Array.from([0x00, 0x00, 0x9a, 0x81, 0x80, 0x90, 0x81, 0x80,
  0x9a, 0x81, 0x81, 0x80, 0x80, 0x85, 0xb0, 0x81, 0x80, 0x00]);

test('a read-in tape: every field of its report', () => {
  assert.deepEqual(tapewise.reportTape(readIn), {
    bytes: 18,
    // By sha256sum, of the 18 bytes.
    sha256: 'd02ea1a650f3eaa60c6daa1284d6ca59660a180e089d6e7ac7790683004894e5',
    kind: 'program',
    tape: 'a program tape',
    judged: null,
    numbers: 'decimal; addresses, words and checksums in octal; frames count from 0',
    field: '0-7777',
    parts: [{ text: 'read-in: frames 2-16, 2 words, addresses 100-101, jmp 100', program: 1,
      kind: 'read_in', number: 0, first_frame: 2, last_frame: 16, words: 2, first_address: 0o100,
      last_address: 0o101, checksum_punched: null, checksum_computed: null, jump: 0o100,
      complete: true }],
    faults: [],
    start: '100',
    start_address: 0o100,
    input_frames: 18,
    words: 5,
    skipped_frames: 3,
    partial_word_frames: 0,
    loaded_words: 2,
    missing_frames: 0,
    stray_frames: 0,
    result: 'intact',
    // By sha256sum, of 00 00 40 01 00 40 00 00 41 00 00 05: each address
    // and its word, three bytes each.
    memory_sha256: '223859866d2b1ec2483d6560b53a81bddf36e811cbcd9f87b6ea0cb63997fac9',
    program_words: 2,
    load: 'load',
  });
});

test('one program behind a loader and as read-in pairs: one memory hash', () => {
  // 1, 2, 3 at 100-102, started at 100: behind a loader of 777777 at 7700
  // in the block dio 100, dio 103, the words, checksum 640211; and as pairs.
  const blocks = Uint8Array.from([0x9a, 0xbf, 0x80, 0xbf, 0xbf, 0xbf, 0xb0, 0xbf, 0x80,
    0x9a, 0x81, 0x80, 0x9a, 0x81, 0x83, 0x80, 0x80, 0x81, 0x80, 0x80, 0x82, 0x80, 0x80, 0x83,
    0xb4, 0x82, 0x89, 0xb0, 0x81, 0x80]);
  const pairs = Uint8Array.from([0x9a, 0x81, 0x80, 0x80, 0x80, 0x81, 0x9a, 0x81, 0x81,
    0x80, 0x80, 0x82, 0x9a, 0x81, 0x82, 0x80, 0x80, 0x83, 0xb0, 0x81, 0x80]);
  const a = tapewise.reportTape(blocks);
  const b = tapewise.reportTape(pairs);
  // By sha256sum, of 00 00 40 00 00 01 00 00 41 00 00 02 00 00 42 00 00 03.
  const hash = '89272a07703f2efe3faaebdb0b5fec21b09cf6986e469781e422d641f3e9ab58';
  assert.equal(a.memory_sha256, hash);
  assert.equal(b.memory_sha256, hash);
  assert.equal(a.load, 'load -b');
  assert.equal(b.load, 'load');
  assert.equal(a.loaded_words, 4);
  assert.equal(a.program_words, 3);
});

test('a text tape, and a tape read as asked', () => {
  // "Hi" and the closing frame.
  const text = tapewise.reportTape(Uint8Array.from([0xbc, 0x38, 0xba, 0xb9, 0x0b]));
  assert.equal(text.kind, 'text');
  assert.equal(text.text, 'frames 0-4, closing frame 4');
  assert.equal(text.characters, 3); // H, i and the closing frame's @
  assert.deepEqual(text.bad_parity_frame, []);
  assert.equal(text.load, null);
  assert.equal(text.memory_sha256, null);
  const asText = tapewise.reportTape(readIn, { readAs: 'text' });
  assert.equal(asText.tape, 'read as a FIO-DEC text tape, as --text asks');
  assert.equal(tapewise.reportTape(readIn, { field: 3 }).start_address, 0o30100);
  assert.equal(tapewise.reportTape('').kind, 'empty');
});

test('the options are checked', () => {
  assert.throws(() => tapewise.reportTape(readIn, { readAs: 'programs' }), RangeError);
  assert.throws(() => tapewise.reportTape(readIn, { field: 16 }), RangeError);
  assert.throws(() => tapewise.reportTape(42), TypeError);
});
