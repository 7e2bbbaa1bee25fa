// tapewise.js refuses in words what it cannot do: a bad listing, output
// too big for the module's memory, and arguments and options out of their
// range or of the wrong kind.
//
//   TAPEWISE_JS=build/wasm/web/tapewise.js TAPEWISE_PROGRAM=build/default/tapewise \
//     node --test tests/web/tapewise_js/
'use strict';

const { test, before } = require('node:test');
const assert = require('node:assert/strict');
const {
  root, script, examples, tapewise, hex, sameBytes, text, run, randomBytes, typed, eachKernel,
  listedBack, cut, streamed, kJobs,
} = require('./support.js');

before(() => tapewise.ready);

test('a bad listing throws an Error with its line and column, and the stream stays failed', () => {
  assert.throws(() => tapewise.unlist('010203  777777\n0102x3  '),
    { name: 'ListingError', line: 2, column: 5, reason: "byte 0x78 ('x') has no place in a listing",
      message: "line 2, column 5: byte 0x78 ('x') has no place in a listing" });
  // What the piece made before the error comes with it, as the program
  // writes it before it stops.
  assert.throws(() => tapewise.unlist('..010203  777777\n0102x3  '),
    (error) => { assert.deepEqual([...error.output], [0, 0, 0x81, 0x82, 0x83, 0xbf, 0xbf, 0xbf]); return true; });
  const unlister = new tapewise.Unlister();
  unlister.write('010203  \n');
  assert.throws(() => unlister.write('12345678'), { line: 2, column: 7 });
  assert.throws(() => unlister.write('010203'), { line: 2, column: 7 });
  assert.throws(() => unlister.close(), { line: 2, column: 7 });
  assert.throws(() => unlister.close(), { line: 2, column: 7, reason: 'a word of more than 6 digits' });
  assert.throws(() => tapewise.unlist('0102'),
    { line: 1, reason: 'a word of 4 digits; a word has 6', message: /^line 1, column 5: / });
});

test('output too big for one Uint8Array is a RangeError in words, and the module goes on', () => {
  // Three billion blank frames of leader, for the one call that returns
  // them all: more than one Uint8Array is given.
  assert.throws(() => tapewise.encode('x', { leader: 3e9 }), { name: 'RangeError', message: /take/ });
  assert.equal(hex(tapewise.encode('Hi!\n')), 'bc38bab9bc89bf0b');
  assert.throws(() => { tapewise.outputLimit = -1; }, RangeError);
  assert.throws(() => { tapewise.outputLimit = 0.5; }, RangeError);
});

test('bad arguments are refused in words', () => {
  assert.throws(() => tapewise.list(new Uint8Array(3), { perline: 1.5 }), RangeError);
  assert.throws(() => tapewise.list(new Uint8Array(3), { perline: 8, gap: 2 ** 31 }), RangeError);
  assert.throws(() => tapewise.encode('x', { leader: -1 }), RangeError);
  assert.throws(() => tapewise.decode(42), TypeError);
  assert.throws(() => tapewise.useKernel('avx1024'), /no kernel "avx1024"/);
  const encoder = new tapewise.Encoder();
  assert.throws(() => encoder.write('x', 'take'), TypeError);
  encoder.close();
  assert.throws(() => encoder.write('x'), /closed/);
});

// Every integer option, at each bound of what it takes: the one inside is
// taken, the one past it refused, by the whole-buffer job and the stream
// alike. One word, listed, has no line between lines for a gap to fill.
test('integer options: the bounds of what each takes', () => {
  const oneWord = Uint8Array.from([0x81, 0x82, 0x83]);
  const cases = [
    { options: { perline: -(2 ** 31) - 1 }, refused: RangeError },
    { options: { perline: -(2 ** 31) }, listed: '010203\n\n' },
    { options: { perline: 2 ** 31 - 1 }, listed: '010203  ' },
    { options: { perline: 2 ** 31 }, refused: RangeError },
    { options: { gap: -(2 ** 31) - 1 }, refused: RangeError },
    { options: { gap: -(2 ** 31) }, listed: '010203  ' },
    { options: { gap: 2 ** 31 - 1 }, listed: '010203  ' },
    { options: { gap: 2 ** 31 }, refused: RangeError },
    { options: { leader: -1 }, refused: RangeError },
    { options: { leader: 0, trailer: 0 }, encoded: 'bc38bab9bc89bf0b' },
    { options: { leader: 2 ** 53 }, refused: RangeError },
    { options: { trailer: -1 }, refused: RangeError },
    { options: { trailer: 2 ** 53 }, refused: RangeError },
  ];
  for (const { options, refused, listed, encoded } of cases) {
    const what = JSON.stringify(options);
    const encoding = 'leader' in options || 'trailer' in options;
    const job = encoding ? () => tapewise.encode('Hi!\n', options) : () => tapewise.list(oneWord, options);
    const stream = encoding ? () => new tapewise.Encoder(options) : () => new tapewise.Lister(options);
    if (refused) {
      assert.throws(job, refused, what);
      assert.throws(stream, refused, what);
    } else if (encoding) {
      assert.equal(hex(job()), encoded, what);
      stream().dispose();
    } else {
      assert.equal(text(job()), listed, what);
      stream().dispose();
    }
  }
});

test('options are an object or nothing', () => {
  const tape = Uint8Array.from([0x81, 0x82, 0x83]);
  const jobs = [
    ['list', (options) => tapewise.list(tape, options)],
    ['Lister', (options) => new tapewise.Lister(options)],
    ['encode', (options) => tapewise.encode('x', options)],
    ['Encoder', (options) => new tapewise.Encoder(options)],
    ['decode', (options) => tapewise.decode(tape, options)],
    ['unlist', (options) => tapewise.unlist('010203', options)],
  ];
  for (const [name, job] of jobs) {
    // The arguments list() took before it took an object: refused, not
    // read as no options.
    for (const options of [8, null, 'perline', true]) {
      assert.throws(() => job(options), TypeError, `${name}(${JSON.stringify(options)})`);
    }
    const made = job(undefined);
    if (typeof made.dispose === 'function') made.dispose();
  }
  assert.equal(text(tapewise.list(tape)), '010203  ');
});
