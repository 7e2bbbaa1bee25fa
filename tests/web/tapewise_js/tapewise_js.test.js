// tapewise.js under node's test runner: the four jobs give the program's
// bytes, whole and cut anywhere, with every kernel the module runs; each
// frame's meaning agrees with the text and the listing; errors; memory
// given back; and a clear refusal where WebAssembly or its SIMD is missing.
//
//   TAPEWISE_JS=build/wasm/web/tapewise.js TAPEWISE_PROGRAM=build/default/tapewise \
//     node --test tests/web/tapewise_js/
//
// TAPEWISE_PROGRAM is the command that runs the program (split at spaces;
// "node build/wasm/tapewise.js" runs the one built with Emscripten).
'use strict';

const { test, before } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { spawnSync } = require('node:child_process');

const root = path.resolve(__dirname, '../../..');
const script = path.resolve(process.env.TAPEWISE_JS || path.join(root, 'build/wasm/web/tapewise.js'));
const program = (process.env.TAPEWISE_PROGRAM || path.join(root, 'build/default/tapewise')).split(' ');
const examples = path.join(root, 'examples');

const tapewise = require(script);
before(() => tapewise.ready);

const hex = (bytes) => Buffer.from(bytes).toString('hex');

// Equal bytes; where they differ, the first place and a few bytes of each
// around it, not the whole of two long outputs.
function sameBytes(actual, expected, what) {
  const a = Buffer.from(actual);
  const b = Buffer.from(expected);
  if (a.equals(b)) return;
  let at = 0;
  while (at < a.length && at < b.length && a[at] === b[at]) ++at;
  const around = (x) => x.subarray(Math.max(at - 8, 0), at + 8).toString('hex');
  assert.fail(`${what}: ${a.length} bytes, expected ${b.length}; first difference at ${at}: ` +
    `${around(a)} where ${around(b)}`);
}
const text = (bytes) => Buffer.from(bytes).toString('latin1');

// What the program writes for input with these arguments.
function run(args, input) {
  const env = { ...process.env };
  delete env.TAPEWISE_KERNEL;
  const result = spawnSync(program[0], [...program.slice(1), ...args],
    { input, env, maxBuffer: 1 << 30 });
  assert.equal(result.status, 0, `${program.join(' ')} ${args.join(' ')}: ${result.stderr}`);
  return new Uint8Array(result.stdout);
}

// The same bytes every time: a small linear congruential generator.
function randomBytes(size, seed, pick = (x) => x & 0xff) {
  const bytes = new Uint8Array(size);
  let x = seed >>> 0;
  for (let i = 0; i < size; ++i) {
    x = (Math.imul(x, 1664525) + 1013904223) >>> 0;
    bytes[i] = pick(x >>> 8);
  }
  return bytes;
}
// Text as it is typed: letters of both cases, digits, punctuation, line ends.
const kTyped = Buffer.from('abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,()+-*/=\n\t');
const typed = (size, seed) => randomBytes(size, seed, (x) => kTyped[x % kTyped.length]);

// Runs f once with each kernel the module runs, and goes back to the best.
function eachKernel(f) {
  const kernels = tapewise.kernels();
  try {
    for (const kernel of kernels) {
      tapewise.useKernel(kernel);
      f(kernel);
    }
  } finally {
    tapewise.useKernel(kernels[0]);
  }
}

// A tape's listing read back: a blank frame for each dot, and each word's
// three frames once it is whole (a word cut short at the end is not
// listed); skipped frames give nothing.
function listedBack(tape) {
  const frames = [];
  let word = [];
  for (const frame of tape) {
    if ((frame & 0x80) === 0) {
      frames.push(0x00);
    } else if ((frame & 0x40) === 0) {
      word.push(frame);
      if (word.length === 3) {
        frames.push(...word);
        word = [];
      }
    }
  }
  return Uint8Array.from(frames);
}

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

// Pieces cut at the given places.
function cut(bytes, places) {
  const pieces = [];
  let from = 0;
  for (const at of [...places, bytes.length]) {
    pieces.push(bytes.subarray(from, at));
    from = at;
  }
  return pieces;
}

// A stream fed pieces, its output joined, and its counts; into takes the
// output as views of the module's memory, copied at once.
function streamed(make, pieces, { into = false } = {}) {
  const stream = make();
  const outputs = [];
  const take = (view) => outputs.push(Buffer.from(view));
  for (const piece of pieces) {
    if (into) assert.equal(stream.write(piece, take), undefined);
    else outputs.push(stream.write(piece));
  }
  if (into) stream.close(take);
  else outputs.push(stream.close());
  return { output: Buffer.concat(outputs), counts: stream.counts() };
}

const kJobs = [
  { name: 'encode', make: () => new tapewise.Encoder({ leader: 3, trailer: 2 }),
    whole: (input, counts) => tapewise.encode(input, { leader: 3, trailer: 2, counts }),
    input: () => typed(700, 8) },
  { name: 'decode', make: () => new tapewise.Decoder(),
    whole: (input, counts) => tapewise.decode(input, { counts }),
    input: () => randomBytes(700, 9, (x) => (x % 7 === 0 ? x & 0xff : [0xbc, 0xba, 0x38, 0xbf, 0x61][x % 5])) },
  { name: 'list', make: () => new tapewise.Lister({ perline: 2, gap: 1 }),
    whole: (input, counts) => tapewise.list(input, { perline: 2, gap: 1, counts }),
    input: () => randomBytes(700, 10, (x) => [0x00, 0x81, 0xbf, 0xc5, 0x85][x % 5]) },
  { name: 'unlist', make: () => new tapewise.Unlister(),
    whole: (input, counts) => tapewise.unlist(input, { counts }),
    input: () => tapewise.list(randomBytes(300, 11), { perline: 3, gap: 1 }) },
];

test('streams cut anywhere give what the whole input gives, and the same counts', () => {
  for (const job of kJobs) {
    const input = job.input();
    eachKernel((kernel) => {
      const counts = {};
      const whole = job.whole(input, counts);
      // Every cut into two pieces, and into three around each place.
      for (let at = 0; at <= input.length; ++at) {
        const two = streamed(job.make, cut(input, [at]));
        sameBytes(two.output, whole, `${job.name} ${kernel} cut at ${at}`);
        assert.deepEqual(two.counts, counts, `${job.name} ${kernel} cut at ${at}`);
        const three = streamed(job.make, cut(input, [Math.max(at - 1, 0), at]));
        sameBytes(three.output, whole, `${job.name} ${kernel} cut at ${at - 1} and ${at}`);
      }
      // A byte at a time.
      const bytes = streamed(job.make, cut(input, [...input.keys()].slice(1)));
      sameBytes(bytes.output, whole, `${job.name} ${kernel} a byte at a time`);
    });
  }
});

test('streams of big inputs in uneven pieces take whole vector blocks', () => {
  const inputs = { encode: typed(1 << 20, 12), decode: run(['-f'], typed(1 << 20, 13)),
    list: randomBytes(1 << 20, 14), unlist: run([], randomBytes(1 << 18, 15)) };
  for (const job of kJobs) {
    const input = inputs[job.name];
    const places = [];
    for (let at = 1; at < input.length; at += 1 + (at * 7919) % 300000) places.push(at);
    eachKernel((kernel) => {
      const counts = {};
      const whole = job.whole(input, counts);
      for (const into of [false, true]) {
        const pieces = streamed(job.make, cut(input, places), { into });
        sameBytes(pieces.output, whole, `${job.name} ${kernel}${into ? ', into views' : ''}`);
        assert.deepEqual(pieces.counts, counts, `${job.name} ${kernel}`);
      }
    });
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

test('each frame\'s meaning, written out', () => {
  // "Hi!\n" punched, then a frame with bad parity and a blank one.
  const hi = tapewise.frameMeanings(Uint8Array.from([0xbc, 0x38, 0xba, 0xb9, 0xbc, 0x89, 0xbf, 0x0b,
    0x81, 0x00]));
  assert.deepEqual([...hi.text].map((t) => tapewise.textMeanings[t]), ['shift to upper case',
    'character', 'shift to lower case', 'character', 'shift to upper case', 'character',
    'line end', 'closing frame', 'bad parity, dropped', 'blank, dropped']);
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
  const tape = Buffer.concat([randomBytes(5000, 16), run(['-f'], typed(5000, 17))]);
  const m = tapewise.frameMeanings(tape);
  const name = (i) => tapewise.textMeanings[m.text[i]];
  // The characters of the frames that give one are the text.
  let fromMeanings = '';
  for (let i = 0; i < tape.length; ++i) {
    const gives = ['character', 'line end', 'closing frame'].includes(name(i));
    assert.equal(m.character[i] !== 0, gives, `frame ${i}: ${name(i)}`);
    if (gives) fromMeanings += String.fromCharCode(m.character[i]);
  }
  assert.equal(fromMeanings, text(tapewise.decode(tape)));
  // The counts of each meaning are the decoder's.
  const counts = {};
  tapewise.decode(tape, { counts });
  const howMany = (meaning) => m.text.filter((t) => tapewise.textMeanings[t] === meaning).length;
  assert.equal(howMany('shift to upper case') + howMany('shift to lower case'), counts.shift_frames);
  assert.equal(howMany('bad parity, dropped'), counts.bad_parity_frames);
  assert.equal(howMany('bit 6 punched, dropped'), counts.bit6_frames);
  assert.equal(howMany('blank, dropped'), counts.blank_frames);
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

test('a bad listing throws an Error with its line and column, and the stream stays failed', () => {
  assert.throws(() => tapewise.unlist('010203  777777\n0102x3  '),
    { name: 'ListingError', line: 2, column: 5, message: /^line 2, column 5: / });
  // What the piece made before the error comes with it, as the program
  // writes it before it stops.
  assert.throws(() => tapewise.unlist('..010203  777777\n0102x3  '),
    (error) => { assert.deepEqual([...error.output], [0, 0, 0x81, 0x82, 0x83, 0xbf, 0xbf, 0xbf]); return true; });
  const unlister = new tapewise.Unlister();
  unlister.write('010203  \n');
  assert.throws(() => unlister.write('12345678'), { line: 2, column: 7 });
  assert.throws(() => unlister.write('010203'), { line: 2, column: 7 });
  assert.throws(() => unlister.close(), { line: 2, column: 7 });
  assert.throws(() => tapewise.unlist('0102'), { line: 1, message: /^line 1, column 5: / });
});

test('output too big for the module\'s memory is an Error in words, and the module goes on', () => {
  // Three billion blank frames of leader, kept for the one call that
  // returns them all: more than WebAssembly's 2 GiB of memory.
  assert.throws(() => tapewise.encode('x', { leader: 3e9 }), /ran out of memory in encode/);
  assert.equal(hex(tapewise.encode('Hi!\n')), 'bc38bab9bc89bf0b');
});

test('bad arguments are refused in words', () => {
  assert.throws(() => tapewise.list(new Uint8Array(3), { perline: 1.5 }), RangeError);
  assert.throws(() => tapewise.list(new Uint8Array(3), { perline: 8, gap: 2 ** 31 }), RangeError);
  assert.throws(() => tapewise.encode('x', { leader: -1 }), RangeError);
  assert.throws(() => tapewise.decode(42), TypeError);
  assert.throws(() => tapewise.useKernel('avx1024'), /no kernel "avx1024"/);
  const encoder = new tapewise.Encoder();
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

// The ids a page tests, which stay as they are whatever the labels say.
test('each frame meaning\'s id, written out', () => {
  assert.deepEqual(tapewise.textMeaningIds, ['character', 'line_end', 'closing', 'shift_up',
    'shift_down', 'blank', 'bad_parity', 'bit6', 'no_character']);
  assert.deepEqual(tapewise.listMeaningIds, ['dot', 'word_first', 'word_second', 'word_third',
    'skipped']);
  // Each id beside its label, by the same number.
  assert.equal(tapewise.textMeanings.length, tapewise.textMeaningIds.length);
  assert.equal(tapewise.listMeanings.length, tapewise.listMeaningIds.length);
  assert.equal(tapewise.textMeanings[tapewise.textMeaningIds.indexOf('bad_parity')],
    'bad parity, dropped');
  assert.equal(tapewise.listMeanings[tapewise.listMeaningIds.indexOf('word_first')],
    'word, first frame (top six bits)');
  // "Hi!\n" punched, then a frame with bad parity and a blank one; two
  // words with a dot and a skipped frame among the second's frames.
  const hi = tapewise.frameMeanings(Uint8Array.from([0xbc, 0x38, 0xba, 0xb9, 0xbc, 0x89, 0xbf,
    0x0b, 0x81, 0x00]));
  assert.deepEqual([...hi.text].map((t) => tapewise.textMeaningIds[t]), ['shift_up', 'character',
    'shift_down', 'character', 'shift_up', 'character', 'line_end', 'closing', 'bad_parity',
    'blank']);
  const words = tapewise.frameMeanings(Uint8Array.from([0x81, 0x82, 0x83, 0xbf, 0x00, 0xbe, 0xc1,
    0xbd]));
  assert.deepEqual([...words.listing].map((l) => tapewise.listMeaningIds[l]), ['word_first',
    'word_second', 'word_third', 'word_first', 'dot', 'word_second', 'skipped', 'word_third']);
  // The name it had before frameMeanings still works.
  assert.deepEqual(tapewise.meanings(Uint8Array.from([0x40])), tapewise.frameMeanings(Uint8Array.from([0x40])));
});

test('the kernels, the version and the defaults', () => {
  const kernels = tapewise.kernels();
  assert.equal(kernels.at(-1), 'plain');
  assert.equal(tapewise.kernel(), kernels[0]);
  tapewise.useKernel('plain');
  assert.equal(tapewise.kernel(), 'plain');
  tapewise.useKernel(kernels[0]);
  const cmake = fs.readFileSync(path.join(root, 'CMakeLists.txt'), 'latin1');
  assert.equal(tapewise.version, /project\(tapewise VERSION ([0-9.]+)/.exec(cmake)[1]);
  assert.equal(tapewise.perlineDefault, 8);
  assert.equal(tapewise.gapDefault, 1);
});

test('a thousand calls leave the module\'s memory where it was', () => {
  const tape = run(['-f'], typed(3000, 18));
  const listing = tapewise.list(randomBytes(3000, 19));
  const calls = () => {
    tapewise.encode(typed(3000, 20));
    tapewise.decode(tape, { counts: {} });
    tapewise.list(tape, { perline: 4, gap: 2 });
    tapewise.unlist(listing);
    tapewise.frameMeanings(tape);
    assert.throws(() => tapewise.unlist('x'));
    new tapewise.Decoder().dispose();
  };
  calls();
  const before = tapewise.memory();
  for (let i = 0; i < 1000; ++i) calls();
  assert.deepEqual(tapewise.memory(), before);
});

// tapewise.js run as a page runs it, in a context of its own, with the
// engine's WebAssembly as given.
function loadWith(webAssembly) {
  const context = { WebAssembly: webAssembly, TextEncoder, TextDecoder, console, setTimeout,
    clearTimeout, Uint8Array, Promise };
  context.self = context;
  context.window = context;
  vm.createContext(context);
  vm.runInContext(fs.readFileSync(script, 'latin1'), context);
  return context.tapewise;
}

test('where WebAssembly or its SIMD is missing, ready fails saying so', async () => {
  await assert.rejects(loadWith(undefined).ready, /no WebAssembly/);
  const withoutSimd = { ...WebAssembly, validate: () => false };
  await assert.rejects(loadWith(withoutSimd).ready, /without SIMD/);
  // The check itself: this engine has SIMD, and the same script loads.
  assert.equal((await loadWith(WebAssembly).ready).version, tapewise.version);
});

// The README's examples, as they are shown.
function readmeBlock(language, firstLine) {
  const readme = fs.readFileSync(path.join(root, 'README.md'), 'utf8');
  const blocks = [...readme.matchAll(/```(\w+)\n([\s\S]*?)```/g)];
  const found = blocks.find(([, lang, body]) => lang === language && body.startsWith(firstLine));
  assert.ok(found, `README.md has a ${language} block that starts with ${firstLine}`);
  return found[2];
}

test('the README\'s node example punches hello.tape', () => {
  const folder = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'tapewise-js-'));
  try {
    fs.copyFileSync(script, path.join(folder, 'tapewise.js'));
    fs.writeFileSync(path.join(folder, 'punch.js'), readmeBlock('js', '// punch.js'));
    const result = spawnSync(process.execPath, ['punch.js'],
      { cwd: folder, input: fs.readFileSync(path.join(examples, 'hello.txt')) });
    assert.equal(result.status, 0, String(result.stderr));
    sameBytes(result.stdout, fs.readFileSync(path.join(examples, 'hello.tape')), 'punch.js');
  } finally {
    fs.rmSync(folder, { recursive: true });
  }
});

test('the README\'s page example logs what it says', async () => {
  const page = readmeBlock('html', '<script src="tapewise.js"></script>');
  const code = /<script>\n([\s\S]*?)<\/script>/.exec(page)[1];
  const logged = [];
  const context = loadWith(WebAssembly);
  const pageContext = vm.createContext({ tapewise: context, TextDecoder,
    console: { log: (line) => logged.push(line) } });
  vm.runInContext(code, pageContext);
  await context.ready;
  await new Promise((resolve) => setImmediate(resolve));
  assert.deepEqual(logged, ['Hello\n@']);
});
