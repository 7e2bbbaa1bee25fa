// tapewise.js's four jobs give the program's bytes, on the examples, on
// cases written out and on random inputs, with every kernel the module
// runs; and their counts add up as the library says.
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

test('the examples: hello.txt punches hello.tape, words.tape lists as words.list, and back', () => {
  const hello = fs.readFileSync(path.join(examples, 'hello.txt'));
  const helloTape = fs.readFileSync(path.join(examples, 'hello.tape'));
  const words = fs.readFileSync(path.join(examples, 'words.tape'));
  const wordsList = fs.readFileSync(path.join(examples, 'words.list'));
  eachKernel((kernel) => {
    sameBytes(tapewise.encode(hello), helloTape, kernel);
    assert.equal(text(tapewise.decode(helloTape)), `${text(hello)}@`, kernel);
    assert.equal(text(tapewise.list(words)), text(wordsList), kernel);
    sameBytes(tapewise.unlist(wordsList), listedBack(words), kernel);
  });
});

test('small cases, written out', () => {
  assert.equal(hex(tapewise.encode('Hi!\n')), 'bc38bab9bc89bf0b');
  assert.equal(hex(tapewise.encode('Hi!\n', { leader: 2, trailer: 1 })), '0000bc38bab9bc89bf0b00');
  const tape = Uint8Array.from([0xbc, 0x38, 0xba, 0xb9, 0x9b, 0x80, 0x98, 0x26, 0x94, 0xbf, 0x0b]);
  assert.equal(text(tapewise.decode(tape)), 'Hi, you\n@');
  const fourWords = Uint8Array.from([0x81, 0x82, 0x83, 0x80, 0x80, 0x80, 0xbf, 0xbf, 0xbf, 0x80,
    0x80, 0x80, 0x00, 0x00, 0x81, 0x82, 0x83]);
  assert.equal(text(tapewise.list(fourWords, { perline: 2, gap: 0 })),
    '010203  000000  777777\n000000  \n..\n010203  ');
  // perline and gap as the library takes them, negative ones too: a line
  // ends after every word, with no blank line.
  assert.equal(text(tapewise.list(fourWords.subarray(0, 6), { perline: -1, gap: -5 })),
    '010203\n000000\n');
  assert.equal(hex(tapewise.unlist('010203  777777\n\n..')), '818283bfbfbf0000');
});

test('random inputs: every job gives the program\'s bytes, with every kernel', () => {
  const cases = [
    { job: 'encode', args: ['-f'], input: typed(50000, 1) },
    { job: 'encode', args: ['-f'], input: randomBytes(20000, 2) },
    { job: 'decode', args: ['-a'], input: randomBytes(50000, 3) },
    { job: 'decode', args: ['-a'], input: run(['-f'], typed(40000, 4)) },
    { job: 'list', args: [], input: randomBytes(30000, 5) },
    { job: 'list', args: ['3', '2'], options: { perline: 3, gap: 2 },
      input: randomBytes(30000, 6, (x) => (x & 0x3f) | 0x80) },
    { job: 'list', args: ['2', '0'], options: { perline: 2, gap: 0 }, input: randomBytes(3000, 7) },
  ];
  for (const { job, args, options, input } of cases) {
    const expected = run(args, input);
    eachKernel((kernel) => {
      sameBytes(tapewise[job](input, options), expected, `${job} ${args} ${kernel}`);
    });
    if (job === 'list') sameBytes(tapewise.unlist(expected), listedBack(input), 'unlist');
  }
});

test('counts add up as the library says', () => {
  const counts = {};
  tapewise.decode(Uint8Array.from([0xbc, 0x38, 0x00, 0x03, 0x40, 0xbf, 0x0b, 0xba]), { counts });
  assert.deepEqual(counts, { input_frames: 8, characters: 3, shift_frames: 2, carriage_return_frames: 1,
    closing_frames: 1, blank_frames: 1, bad_parity_frames: 1, bit6_frames: 1,
    no_character_frames: 0 });
  const listed = {};
  tapewise.list(Uint8Array.from([0x81, 0x82, 0x83, 0x00, 0xc0, 0x81]), { perline: 8, gap: 1, counts: listed });
  assert.deepEqual(listed, { input_frames: 6, words: 1, dots: 1, skipped_frames: 1, partial_word_frames: 1 });
});
