// tapewise.js in bounded memory: whatever a call makes, and however big
// its input, the module's memory grows by no more than a few MiB (it never
// shrinks once grown); output that one Uint8Array cannot be given is
// refused in words that say to take it in pieces, and output taken in
// pieces comes in pieces of at most 4 MiB.
//
//   TAPEWISE_JS=build/wasm/web/tapewise.js TAPEWISE_PROGRAM=build/default/tapewise \
//     node --test tests/web/tapewise_js/
'use strict';

const { test, before } = require('node:test');
const assert = require('node:assert/strict');
const { tapewise, hex, sameBytes, run, randomBytes, typed, cut } = require('./support.js');

// The module's size before any test here, which each holds it to.
let startSize = 0;
before(async () => {
  await tapewise.ready;
  startSize = tapewise.memory().size;
});
const kFewMiB = 8 << 20;
const kMostPiece = 4 << 20;
function grewLittle(what) {
  const grown = tapewise.memory().size - startSize;
  assert.ok(grown <= kFewMiB, `${what}: the module grew by ${grown} bytes`);
}

// Runs f with tapewise.outputLimit at limit.
function withLimit(limit, f) {
  const was = tapewise.outputLimit;
  tapewise.outputLimit = limit;
  try {
    f();
  } finally {
    tapewise.outputLimit = was;
  }
}

test('a leader of a terabyte, taken in pieces: each of at most 4 MiB, all blank', () => {
  const encoder = new tapewise.Encoder({ leader: 1e12 });
  const enough = new Error('enough');
  let taken = 0;
  let most = 0;
  let punched = 0;
  const take = (view) => {
    taken += view.length;
    most = Math.max(most, view.length);
    punched += view.filter((frame) => frame !== 0).length;
    if (taken >= 10 << 20) throw enough;
  };
  // A take that throws stops the stream there, which throws it again.
  assert.throws(() => encoder.write('Hi', take), (error) => error === enough);
  assert.ok(taken >= 10 << 20, `${taken} bytes taken`);
  assert.ok(most <= kMostPiece, `a piece of ${most} bytes`);
  assert.equal(punched, 0);
  assert.throws(() => encoder.close(), (error) => error === enough);
  grewLittle('a leader of a terabyte');
});

test('output known to pass outputLimit is refused up front, and the stream is left as it was', () => {
  assert.throws(() => tapewise.encode('a', { leader: 1e12 }),
    { name: 'RangeError', message: /1000000000001 bytes .*tapewise\.Encoder .*write\(piece, take\)/ });
  withLimit(1 << 20, () => {
    // The least the job makes: the leader, the closing frame, the trailer.
    assert.throws(() => tapewise.encode('Hi', { leader: 2 << 20, trailer: 5 }),
      { name: 'RangeError', message: /makes 2097158 bytes or more/ });
    // A stream's write() is refused its leader, and then takes it.
    const encoder = new tapewise.Encoder({ leader: 2 << 20 });
    assert.throws(() => encoder.write('Hi'), { name: 'RangeError', message: /makes 2097152 bytes or more/ });
    const pieces = [];
    encoder.write('Hi', (view) => pieces.push(Buffer.from(view)));
    const tape = Buffer.concat(pieces);
    assert.equal(tape.length, (2 << 20) + 4);
    assert.ok(tape.subarray(0, 2 << 20).every((frame) => frame === 0));
    assert.equal(hex(tape.subarray(2 << 20)), 'bc38bab9');
    assert.equal(hex(encoder.close()), '0b');
    // And close() its trailer.
    const trailed = new tapewise.Encoder({ trailer: 2 << 20 });
    assert.equal(hex(trailed.write('Hi')), 'bc38bab9');
    assert.throws(() => trailed.close(), { name: 'RangeError', message: /makes 2097153 bytes or more/ });
    let closing = 0;
    trailed.close((view) => { closing += view.length; });
    assert.equal(closing, (2 << 20) + 1);
  });
  grewLittle('output refused up front');
});

test('output collected past outputLimit is refused in words, and the stream throws it again', () => {
  withLimit(1 << 20, () => {
    const tape = randomBytes(1 << 20, 31);
    assert.throws(() => tapewise.list(tape), { name: 'RangeError', message: /tapewise\.Lister .*take/ });
    const lister = new tapewise.Lister();
    let thrown = null;
    assert.throws(() => lister.write(tape), (error) => { thrown = error; return error instanceof RangeError; });
    assert.match(thrown.message, /write\(piece, take\)/);
    assert.throws(() => lister.write('x'), (error) => error === thrown);
    assert.throws(() => lister.close(), (error) => error === thrown);
    // What fits is given as before.
    assert.equal(tapewise.list(tape.subarray(0, 1000)).length <= 1 << 20, true);
  });
  grewLittle('output collected past the limit');
});

test('big inputs, whole and streamed, give the program\'s bytes in bounded memory', () => {
  const text = typed(24 << 20, 32);
  const tape = randomBytes(12 << 20, 33);
  const cases = [
    { name: 'encode', input: text, expected: run(['-f'], text), whole: tapewise.encode,
      make: () => new tapewise.Encoder() },
    { name: 'decode', input: tape, expected: run(['-a'], tape), whole: tapewise.decode,
      make: () => new tapewise.Decoder() },
    { name: 'list', input: tape, expected: run([], tape), whole: tapewise.list,
      make: () => new tapewise.Lister() },
  ];
  for (const { name, input, expected, whole, make } of cases) {
    sameBytes(whole(input), expected, `${name}, whole`);
    const stream = make();
    const pieces = [];
    let most = 0;
    const take = (view) => {
      most = Math.max(most, view.length);
      pieces.push(Buffer.from(view));
    };
    stream.write(input, take);
    stream.close(take);
    sameBytes(Buffer.concat(pieces), expected, `${name}, taken`);
    assert.ok(most <= kMostPiece, `${name}: a piece of ${most} bytes`);
    grewLittle(name);
  }
});

test('a bad listing after more than 4 MiB of tape: the error has it all, or what take had not', () => {
  // Each word 000000 is the frames 80 80 80.
  const words = 1600000;
  const listing = `${'000000  '.repeat(words)}0x`;
  const tape = new Uint8Array(3 * words).fill(0x80);
  assert.throws(() => tapewise.unlist(listing), (error) => {
    sameBytes(error.output, tape, 'without take');
    return error.name === 'ListingError';
  });
  const pieces = [];
  const unlister = new tapewise.Unlister();
  assert.throws(() => unlister.write(listing, (view) => pieces.push(Buffer.from(view))), (error) => {
    assert.ok(pieces.length > 0);
    sameBytes(Buffer.concat([...pieces, error.output]), tape, 'with take');
    return error.name === 'ListingError';
  });
  grewLittle('a bad listing');
});

test('reading a tape of many MiB at once, for its frames, places or program, takes bounded memory', () => {
  const tape = randomBytes(6 << 20, 34);
  // In one call, and in uneven pieces, the same.
  const places = new tapewise.Places('decode');
  const ends = places.read(tape);
  places.dispose();
  const cutPlaces = new tapewise.Places('decode');
  const pieces = cut(tape, [1, 70000, 300001, 2 << 20]).map((piece) => cutPlaces.read(piece));
  cutPlaces.dispose();
  sameBytes(Buffer.concat(pieces.map((piece) => Buffer.from(piece.buffer))), Buffer.from(ends.buffer),
    'places in one call and in pieces');
  const skipper = new tapewise.Places('list');
  skipper.skip(new Uint8Array(64 << 20).fill(0x81));
  skipper.dispose();
  const meanings = tapewise.frameMeanings(tape);
  const reader = new tapewise.FrameReader();
  const read = cut(tape, [5, 262145, 3 << 20]).map((piece) => reader.read(piece));
  reader.dispose();
  for (const key of ['text', 'character', 'listing', 'word', 'bits']) {
    sameBytes(Buffer.concat(read.map((piece) => Buffer.from(piece[key].buffer))),
      Buffer.from(meanings[key].buffer), `frame meanings, ${key}`);
  }
  new tapewise.FrameReader().skip(tape);
  // Every piece of it read.
  assert.equal(tapewise.readProgram(new Uint8Array(48 << 20)).counts.input_frames, 48 << 20);
  // An lio 120 where a read-in part wants a dio, each a fault, before
  // each "dio 100" and its word: the faults a write finds in a tape of
  // some MiB are those it finds in small pieces.
  const pair = [0x92, 0x81, 0x90, 0x9a, 0x81, 0x80, 0x80, 0x80, 0x81];
  const faulty = Uint8Array.from({ length: 9 * 300000 }, (_, i) => pair[i % 9]);
  const whole = new tapewise.ProgramReader().write(faulty).faults;
  const inSmall = new tapewise.ProgramReader();
  const small = cut(faulty, Array.from({ length: 99 }, (_, i) => 27000 * (i + 1)))
    .flatMap((piece) => inSmall.write(piece).faults);
  assert.ok(whole.length > 100000, `${whole.length} faults`);
  assert.deepEqual(whole, small);
  grewLittle('reading many MiB');
});
