// Two tapes compared through tapewise.js: spacewar.rim against a copy with
// one word patched, two text tapes, a program against a text, and the
// options refused.
//
//   TAPEWISE_JS=build/wasm/web/tapewise.js node --test tests/web/tapewise_js/
'use strict';

const { test, before } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { root, tapewise } = require('./support.js');

before(() => tapewise.ready);

const spacewar = fs.readFileSync(path.join(root, 'tests/data/spacewar/spacewar.rim'));

test('spacewar.rim against a copy with the word at 101 patched names it', () => {
  // Frame 542 is the first of the word at 101, 422767 (sub 2767: A2 97
  // B7); A0 makes it 402767 (add 2767), its block's checksum mended.
  assert.deepEqual([...spacewar.subarray(542, 545)], [0xa2, 0x97, 0xb7]);
  const patched = Uint8Array.from(spacewar);
  patched[542] = 0xa0;
  const result = tapewise.compareTapes(spacewar, tapewise.mendChecksums(patched),
    { nameA: 'spacewar.rim', nameB: 'patched.rim' });
  assert.equal(result.kind, 'programs');
  assert.equal(result.same, false);
  assert.equal(result.unsure, false);
  assert.deepEqual(result.words, [{ address: 0o101, wordA: 0o422767, wordB: 0o402767,
    instructionA: 'SUB 2767', instructionB: 'ADD 2767' }]);
  assert.equal(result.programA.start, 4);
  assert.equal(result.programA.loaderWords, 21);
  assert.match(result.text, /^a: spacewar\.rim: a program tape\nb: patched\.rim: a program tape\n/);
  assert.match(result.text, /\nword: 101: A 422767 SUB 2767, B 402767 ADD 2767\nresult: different\n$/);
});

test('a damaged tape: its faults, and the sameness unsure', () => {
  // dio 100, 200101, dio 101, 600100, jmp 100 against the same program
  // behind a loader (777777 at 7700) in a block whose checksum is punched
  // 640405, not 640404.
  const pairs = Uint8Array.from([0x9a, 0x81, 0x80, 0x90, 0x81, 0x81, 0x9a, 0x81, 0x81,
    0xb0, 0x81, 0x80, 0xb0, 0x81, 0x80]);
  const blocks = Uint8Array.from([0x9a, 0xbf, 0x80, 0xbf, 0xbf, 0xbf, 0xb0, 0xbf, 0x80,
    0x9a, 0x81, 0x80, 0x9a, 0x81, 0x82, 0x90, 0x81, 0x81, 0xb0, 0x81, 0x80,
    0xb4, 0x84, 0x85, 0xb0, 0x81, 0x80]);
  const result = tapewise.compareTapes(pairs, blocks);
  assert.equal(result.same, true);
  assert.equal(result.unsure, true);
  assert.equal(result.kindB, 'damaged_program');
  assert.deepEqual(result.programB.faults, [{ kind: 'bad_checksum', frame: 21,
    text: 'frame 21: block 1: checksum 640405 punched, 640404 computed' }]);
  assert.equal(result.programB.loaderWords, 1);
});

test('two text tapes give the unified diff of their texts', () => {
  // "a\n" and "b\n" punched: 31 (a), 32 (b), BF the line feed, 0B the
  // closing frame.
  const result = tapewise.compareTapes(Uint8Array.from([0x31, 0xbf, 0x0b]),
    Uint8Array.from([0x32, 0xbf, 0x0b]));
  assert.equal(result.kind, 'texts');
  assert.equal(result.textDiff, '@@ -1,2 +1,2 @@\n-a\n+b\n @\n\\ No newline at end of file\n');
  assert.equal(result.coarse, false);
});

test('a program and a text are compared frame by frame, from frame 0', () => {
  // "a\n" punched against spacewar's first frames past its leader, 9A BF
  // A9 BB 80 82: its first read-in pair's dio 7751 and the word.
  assert.deepEqual([...spacewar.subarray(240, 246)], [0x9a, 0xbf, 0xa9, 0xbb, 0x80, 0x82]);
  const result = tapewise.compareTapes(Uint8Array.from([0x31, 0xbf, 0x0b]), spacewar.subarray(240, 246),
    { nameA: 'a "text"', nameB: 'b' });
  assert.equal(result.kind, 'frames');
  assert.deepEqual(result.frames, [{ frame: 0, frameA: 0x31, frameB: 0x9a },
    { frame: 2, frameA: 0x0b, frameB: 0xa9 }]);
  assert.equal(result.framesInB, 6);
  assert.match(result.text, /^a: a "text": a FIO-DEC text tape\n/);
});

test('the options are checked', () => {
  assert.throws(() => tapewise.compareTapes('', '', { readAs: 'program' }), RangeError);
  assert.throws(() => tapewise.compareTapes('', '', { field: 16 }), RangeError);
  assert.throws(() => tapewise.compareTapes('', '', { nameA: 1 }), TypeError);
  assert.equal(tapewise.compareTapes('', '', { readAs: 'texts' }).kind, 'texts');
  assert.equal(tapewise.compareTapes('', '', { field: 3 }).field, 3);
});
