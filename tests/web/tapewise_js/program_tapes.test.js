// Program tapes through tapewise.js: what small read-in and block tapes
// load, written out; the same read a piece at a time; punched and read
// back; what each frame is to the reader; what a tape looks like; and
// arguments refused in words.
//
//   TAPEWISE_JS=build/wasm/web/tapewise.js node --test tests/web/tapewise_js/
'use strict';

const { test, before } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { root, script, examples, tapewise, hex, cut } = require('./support.js');

before(() => tapewise.ready);

// Words as the reader takes them: three frames each, 0x80 and six bits,
// the highest first; a number in blank(n) is n blank frames.
const blank = (n) => ({ blank: n });
const tapeOf = (...words) => Uint8Array.from(words.flatMap((w) => (typeof w === 'object'
  ? new Array(w.blank).fill(0)
  : [0x80 | (w >> 12), 0x80 | ((w >> 6) & 0o77), 0x80 | (w & 0o77)])));

// The words of the tapes below, by name.
const dio100 = 0o320100;
const dio101 = 0o320101;
const dio102 = 0o320102;
const lio120 = 0o220120; // lio 120
const tyo = 0o730003; // tyo i
const jmp100 = 0o600100;
const dio7751 = 0o327751;
const jmp7751 = 0o607751;
// The one's-complement sum of dio 100, dio 102, lio 120 and tyo i.
const checksum = 0o010327;

// A read-in tape that loads lio 120 at 100 and tyo i at 101, and starts
// at 100; a block tape whose read-in part loads 0 at 7751 and jumps there,
// whose block loads the same two words, and whose jmp starts them.
const readIn = [dio100, lio120, dio101, tyo, jmp100];
const blocks = (sum) => [dio7751, 0, jmp7751, dio100, dio102, lio120, tyo, sum, jmp100];

const part = (fields) => ({
  kind: 'read_in', number: 0, program: 0, first_frame: 0, end_frame: 0, words: 0, first_address: 0,
  last_address: 0, checksum_punched: 0, checksum_computed: 0, checksum_frame: 0,
  checksum_good: true, complete: true, jump: null, ...fields,
});
const fault = (fields) => ({
  part_kind: 'read_in', part: 0, word: 0, expected: 0, count: 0, in_step_frame: 0, ...fields,
});
const counts = (fields) => ({
  input_frames: 0, words: 0, skipped_frames: 0, partial_word_frames: 0, loaded_words: 0,
  parts: 0, faults: 0, missing_frames: 0, stray_frames: 0, ...fields,
});
const memory = (pairs) => ({
  addresses: Uint32Array.from(pairs.map(([a]) => a)), words: Uint32Array.from(pairs.map(([, w]) => w)),
});

const kTapes = [
  {
    name: 'a read-in tape with leader',
    tape: tapeOf(blank(2), ...readIn),
    parts: [part({ first_frame: 2, end_frame: 17, words: 2, first_address: 0o100, last_address: 0o101, jump: 0o100 })],
    faults: [],
    start: 0o100,
    memory: [[0o100, lio120], [0o101, tyo]],
    counts: { input_frames: 17, words: 5, skipped_frames: 2, loaded_words: 2, parts: 1 },
  },
  {
    name: 'the read-in tape loaded into field 2',
    field: 2,
    tape: tapeOf(...readIn),
    parts: [part({ end_frame: 15, words: 2, first_address: 0o20100, last_address: 0o20101, jump: 0o20100 })],
    faults: [],
    start: 0o20100,
    memory: [[0o20100, lio120], [0o20101, tyo]],
    counts: { input_frames: 15, words: 5, loaded_words: 2, parts: 1 },
  },
  {
    name: 'a block tape',
    tape: tapeOf(...blocks(checksum)),
    parts: [
      part({ end_frame: 9, words: 1, first_address: 0o7751, last_address: 0o7751, jump: 0o7751 }),
      part({ kind: 'block', number: 1, first_frame: 9, end_frame: 24, words: 2, first_address: 0o100,
        last_address: 0o101, checksum_punched: checksum, checksum_computed: checksum, checksum_frame: 21 }),
    ],
    faults: [],
    start: 0o100,
    memory: [[0o100, lio120], [0o101, tyo], [0o7751, 0]],
    counts: { input_frames: 27, words: 9, loaded_words: 3, parts: 2 },
  },
  {
    name: 'a block tape with a bad checksum',
    tape: tapeOf(...blocks(0o010326)),
    parts: [
      part({ end_frame: 9, words: 1, first_address: 0o7751, last_address: 0o7751, jump: 0o7751 }),
      part({ kind: 'block', number: 1, first_frame: 9, end_frame: 24, words: 2, first_address: 0o100,
        last_address: 0o101, checksum_punched: 0o010326, checksum_computed: checksum,
        checksum_frame: 21, checksum_good: false }),
    ],
    faults: [fault({ kind: 'bad_checksum', frame: 21, part_kind: 'block', part: 1, word: 0o010326,
      expected: checksum, text: 'frame 21: block 1: checksum 010326 punched, 010327 computed' })],
    start: 0o100,
    memory: [[0o100, lio120], [0o101, tyo], [0o7751, 0]],
    counts: { input_frames: 27, words: 9, loaded_words: 3, parts: 2, faults: 1 },
  },
  {
    // Frame 16, the second of lio 120 (92 81 90), dropped: the words after
    // it are a frame back until one is put in there, as the block's sum
    // says, and the block ends a frame early.
    name: 'a block tape with a frame lost, read back into step',
    tape: Uint8Array.from(tapeOf(...blocks(checksum)).filter((_, i) => i !== 16)),
    parts: [
      part({ end_frame: 9, words: 1, first_address: 0o7751, last_address: 0o7751, jump: 0o7751 }),
      part({ kind: 'block', number: 1, first_frame: 9, end_frame: 23, words: 2, first_address: 0o100,
        last_address: 0o101, checksum_punched: checksum, checksum_computed: checksum, checksum_frame: 20 }),
    ],
    faults: [fault({ kind: 'frame_missing', frame: 16, part_kind: 'block', part: 1, word: lio120,
      text: 'frame 16: block 1: a frame seems to be missing here: the words after it are in step ' +
        'again if one is added' })],
    start: 0o100,
    memory: [[0o100, lio120], [0o101, tyo], [0o7751, 0]],
    counts: { input_frames: 26, words: 9, loaded_words: 3, parts: 2, faults: 1, missing_frames: 1 },
  },
  {
    // The last jmp read starts the loader: where the program starts is not
    // known.
    name: 'a block tape cut before its jmp',
    tape: tapeOf(...blocks(checksum)).slice(0, 24),
    parts: [
      part({ end_frame: 9, words: 1, first_address: 0o7751, last_address: 0o7751, jump: 0o7751 }),
      part({ kind: 'block', number: 1, first_frame: 9, end_frame: 24, words: 2, first_address: 0o100,
        last_address: 0o101, checksum_punched: checksum, checksum_computed: checksum, checksum_frame: 21 }),
    ],
    faults: [fault({ kind: 'cut_short', frame: 24, part_kind: 'block', part: 2,
      text: 'frame 24: the tape ends where block 2 or the jmp that starts the program must stand' })],
    start: 0o7751,
    knownStart: null,
    memory: [[0o100, lio120], [0o101, tyo], [0o7751, 0]],
    counts: { input_frames: 24, words: 8, loaded_words: 3, parts: 2, faults: 1 },
  },
  {
    name: 'a word where a dio must stand',
    tape: tapeOf(0o123456, ...readIn),
    parts: [part({ end_frame: 18, words: 2, first_address: 0o100, last_address: 0o101, jump: 0o100 })],
    faults: [fault({ kind: 'not_dio', frame: 0, word: 0o123456, count: 1,
      text: 'frame 0: read-in part: 123456 where a dio or jmp must stand' })],
    start: 0o100,
    memory: [[0o100, lio120], [0o101, tyo]],
    counts: { input_frames: 18, words: 6, loaded_words: 2, parts: 1, faults: 1 },
  },
  {
    name: 'a read-in tape cut short inside a word',
    tape: Uint8Array.from([...tapeOf(dio100, lio120, dio101), 0xbb]),
    parts: [part({ end_frame: 10, words: 1, first_address: 0o100, last_address: 0o100, complete: false })],
    faults: [fault({ kind: 'cut_short', frame: 10, word: 1, count: 1,
      text: 'frame 10: the tape ends inside the read-in part, after 1 word loaded, before its jmp, ' +
        'inside a word (1 of its 3 frames)' })],
    start: null,
    memory: [[0o100, lio120]],
    counts: { input_frames: 10, words: 3, partial_word_frames: 1, loaded_words: 1, parts: 1, faults: 1 },
  },
  {
    name: 'a word after the jmp',
    tape: tapeOf(...readIn, 0o123456, blank(1)),
    parts: [part({ end_frame: 15, words: 2, first_address: 0o100, last_address: 0o101, jump: 0o100 })],
    faults: [fault({ kind: 'after_end', frame: 15, count: 3,
      text: 'frame 15: 3 binary frames after the jmp that starts the program' })],
    start: 0o100,
    memory: [[0o100, lio120], [0o101, tyo]],
    counts: { input_frames: 19, words: 6, skipped_frames: 1, loaded_words: 2, parts: 1, faults: 1 },
  },
];

test('what small program tapes load, written out', () => {
  for (const { name, field, tape, parts, faults, start, knownStart, memory: loaded, counts: counted } of kTapes) {
    const read = tapewise.readProgram(tape, { field });
    assert.deepEqual(read, {
      parts, faults, start, knownStart: knownStart === undefined ? start : knownStart,
      memory: memory(loaded), counts: counts(counted),
    }, name);
  }
});

test('read a piece at a time, cut anywhere, a program tape gives the same', () => {
  for (const { name, field, tape, parts, faults, start, memory: loaded, counts: counted } of kTapes) {
    for (let at = 0; at <= tape.length; ++at) {
      const reader = new tapewise.ProgramReader({ field });
      const found = { parts: [], faults: [] };
      const places = [at, at + 1, at + 2].map((place) => Math.min(place, tape.length));
      for (const piece of cut(tape, places)) {
        const some = reader.write(piece);
        found.parts.push(...some.parts);
        found.faults.push(...some.faults);
      }
      const rest = reader.close();
      found.parts.push(...rest.parts);
      found.faults.push(...rest.faults);
      assert.deepEqual(found, { parts, faults }, `${name}, cut at ${at}`);
      // Still there once it is closed.
      assert.equal(reader.start(), start, name);
      assert.deepEqual(reader.memory(), memory(loaded), name);
      assert.deepEqual(reader.counts(), counts(counted), name);
      // Each memory() is the caller's own.
      const given = reader.memory();
      given.addresses.fill(0o7777);
      given.words.fill(0o777777);
      assert.deepEqual(reader.memory(), memory(loaded), name);
      reader.dispose();
    }
  }
  // Each part is told of once it is sure: the read-in part once blank
  // tape after its jmp says the jmp is one.
  const reader = new tapewise.ProgramReader();
  assert.deepEqual(reader.write(tapeOf(dio100, lio120)), { parts: [], faults: [] });
  assert.deepEqual(reader.write(tapeOf(jmp100)).parts, []);
  assert.deepEqual(reader.write(tapeOf(blank(1))).parts.map((p) => p.kind), ['read_in']);
  assert.deepEqual(reader.counts(), counts({ input_frames: 10, words: 3, skipped_frames: 1, loaded_words: 1, parts: 1 }));
  assert.equal(reader.start(), 0o100);
  reader.close();
  // Closed again, it finds nothing more, as the library's reader does; a
  // write after close, which the library drops, is refused.
  assert.deepEqual(reader.close(), { parts: [], faults: [] });
  assert.equal(reader.start(), 0o100);
  assert.throws(() => reader.write(tapeOf(jmp100)), /this ProgramReader is closed/);
});

test('a long tape read in pieces takes no more of the module\'s memory as it goes', () => {
  // Blocks with bad checksums, each loading what the last loaded.
  const block = [dio100, dio102, lio120, tyo, 0o010326];
  const piece = tapeOf(...Array.from({ length: 4000 }, () => block).flat());
  const reader = new tapewise.ProgramReader();
  reader.write(tapeOf(dio7751, 0, jmp7751));
  reader.write(piece);
  const after = tapewise.memory().in_use;
  let faults = 0;
  for (let i = 0; i < 100; ++i) faults += reader.write(piece).faults.length;
  // A bad checksum, and words loaded twice, in each block.
  assert.equal(faults, 100 * 4000 * 2);
  assert.equal(tapewise.memory().in_use, after);
  reader.dispose();
});

test('punched and read back: a read-in tape and loader blocks', () => {
  const words = new Map([[0o100, lio120], [0o101, tyo], [0o102, 0o760400], [0o120, 0o70]]);
  // Written out: two blank frames, dio 100, lio 120, ..., jmp 100, one blank frame.
  const punched = tapewise.punchReadIn(words, 0o100, { leader: 2, trailer: 1 });
  assert.equal(hex(punched), `0000${hex(tapeOf(dio100, lio120, dio101, tyo, dio102, 0o760400,
    0o320120, 0o70, jmp100))}00`);
  assert.equal(hex(punched).slice(0, 16), '00009a8180928190');
  // The same memory given as pairs, or as a reader gives it.
  const asPairs = tapewise.punchReadIn([...words], 0o100, { leader: 2, trailer: 1 });
  assert.deepEqual(asPairs, punched);
  const read = tapewise.readProgram(punched);
  assert.deepEqual(tapewise.punchReadIn(read.memory, read.start, { leader: 2, trailer: 1 }), punched);
  assert.deepEqual(read.memory, memory([...words]));
  assert.equal(read.start, 0o100);

  // Blocks of at most two words after a loader: 100-101, 102, 120.
  const loader = tapewise.punchReadIn([[0o7751, 0]], 0o7751);
  assert.equal(hex(loader), hex(tapeOf(dio7751, 0, jmp7751)));
  const tape = tapewise.punchBlocks(loader, words, 0o100, { blockWords: 2, trailer: 3 });
  const back = tapewise.readProgram(tape);
  assert.deepEqual(back.faults, []);
  assert.equal(back.start, 0o100);
  assert.deepEqual(back.parts.map((p) => [p.kind, p.first_address, p.last_address]),
    [['read_in', 0o7751, 0o7751], ['block', 0o100, 0o101], ['block', 0o102, 0o102], ['block', 0o120, 0o120]]);
  assert.deepEqual(back.memory, memory([...words, [0o7751, 0]]));
  // The first block written out, with its checksum.
  assert.equal(hex(tape.subarray(9, 27)), hex(tapeOf(dio100, dio102, lio120, tyo, checksum, dio102)));
  assert.equal(hex(tape.subarray(-3)), '000000');
  // Blocks of the default 64 words: one block for 100-102.
  assert.equal(tapewise.blockWordsDefault, 64);
  // tapewise-asm's blank frames before and after a tape, --rim's too.
  assert.deepEqual([tapewise.tapeLeaderDefault, tapewise.tapeTrailerDefault], [240, 240]);
  assert.equal(tapewise.readProgram(tapewise.punchBlocks(loader, words, 0o100)).parts.length, 3);
  // Memory of field 3, read back in field 3.
  const high = tapewise.punchReadIn(new Map([[0o30100, tyo]]), 0o30100);
  assert.equal(hex(high), hex(tapeOf(dio100, tyo, jmp100)));
  const again = tapewise.readProgram(high, { field: 3 });
  assert.deepEqual([again.memory, again.start], [memory([[0o30100, tyo]]), 0o30100]);
});

test('mendChecksums punches a bad checksum anew and leaves the rest', () => {
  const bad = tapeOf(blank(1), ...blocks(0o010326), blank(1));
  const mended = tapewise.mendChecksums(bad);
  assert.equal(hex(mended), hex(tapeOf(blank(1), ...blocks(checksum), blank(1))));
  assert.deepEqual(tapewise.readProgram(mended).faults, []);
  const good = tapeOf(...readIn);
  assert.deepEqual(tapewise.mendChecksums(good), good);
});

test('what each frame is to the reader', () => {
  const ids = (frames) => [...frames.meaning].map((m) => tapewise.programFrameMeaningIds[m]);
  const thrice = (id) => [id, id, id];
  // A bad checksum, and a blank frame inside the block's second word.
  const tape = tapeOf(...blocks(0o010326));
  const withBlank = Uint8Array.from([...tape.subarray(0, 19), 0, ...tape.subarray(19)]);
  const frames = tapewise.programFrames(withBlank);
  assert.deepEqual(ids(frames), [
    ...thrice('read_in_dio'), ...thrice('read_in_word'), ...thrice('read_in_jmp'),
    ...thrice('block_first'), ...thrice('block_end'), ...thrice('block_word'),
    'block_word', 'skipped', 'block_word', 'block_word',
    ...thrice('bad_checksum'), ...thrice('start')]);
  assert.deepEqual([...frames.place.subarray(15, 22)], [0, 1, 2, 0, 255, 1, 2]);
  assert.deepEqual([...frames.bits.subarray(15, 22)], [0o22, 0o01, 0o20, 0o73, 0, 0o00, 0o03]);
  assert.deepEqual([...frames.word.subarray(15, 22)], [lio120, lio120, lio120, tyo, 0, tyo, tyo]);
  // Where each word is stored, or what its dio or jmp names.
  assert.deepEqual([0, 3, 6, 9, 12, 15, 18, 25].map((i) => frames.address[i]),
    [0o7751, 0o7751, 0o7751, 0o100, 0o102, 0o100, 0o101, 0o100]);
  // Words passed over, after the end (a dio 200 among them), and a tape
  // cut short; in field 1. A word passed over or after the end names no
  // address, whatever its bits would name.
  const rest = tapewise.programFrames(Uint8Array.from([
    ...tapeOf(0o123456, dio100, lio120, jmp100, 0o320200, 0o777777), 0x80]), { field: 1 });
  assert.deepEqual(ids(rest), [...thrice('passed_over'), ...thrice('read_in_dio'),
    ...thrice('read_in_word'), ...thrice('read_in_jmp'), ...thrice('after_end'),
    ...thrice('after_end'), 'after_end']);
  assert.deepEqual([...rest.address], [0, 0, 0, ...thrice(0o10100), ...thrice(0o10100),
    ...thrice(0o10100), 0, 0, 0, 0, 0, 0, 0]);
  // The block tape in field 1, a dio 200 after its end: a checksum is
  // stored nowhere, and the dio names nothing.
  const high = tapewise.programFrames(tapeOf(...blocks(checksum), 0o320200), { field: 1 });
  assert.deepEqual(ids(high).slice(18), [...thrice('block_word'), ...thrice('checksum'), ...thrice('start'),
    ...thrice('after_end')]);
  assert.deepEqual([0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 28, 29].map((i) => high.address[i]),
    [0o17751, 0o17751, 0o17751, 0o10100, 0o10102, 0o10100, 0o10101, 0, 0o10100, 0, 0, 0]);
  // A word the end leaves unfinished, each of its frames marked, blank
  // frames among them or not, at the tape's start or further on.
  const short = tapewise.programFrames(Uint8Array.from([...tapeOf(dio7751, 0, jmp7751, dio100, dio102, lio120), 0x80]));
  assert.deepEqual(ids(short).slice(9), [...thrice('block_first'), ...thrice('block_end'),
    ...thrice('block_word'), 'unfinished']);
  const unfinished = [
    // dio 100, lio 120, then two frames of a word with a blank between.
    [[0x9a, 0x81, 0x80, 0x92, 0x81, 0x90, 0x80, 0x00, 0x81], [...thrice('read_in_dio'), ...thrice('read_in_word'),
      'unfinished', 'skipped', 'unfinished']],
    // Two blank frames, dio 100, then two frames of a word.
    [[0x00, 0x00, 0x9a, 0x81, 0x80, 0x9a, 0x81], ['skipped', 'skipped', ...thrice('read_in_dio'), 'unfinished',
      'unfinished']],
    // Only two frames of a word, a blank between.
    [[0x9a, 0x00, 0x81], ['unfinished', 'skipped', 'unfinished']],
  ];
  for (const [frames, meanings] of unfinished) {
    assert.deepEqual(ids(tapewise.programFrames(Uint8Array.from(frames))), meanings, hex(frames));
  }
  // Every meaning has its label.
  assert.deepEqual(tapewise.programFrameMeaningIds, ['read_in_dio', 'read_in_word', 'read_in_jmp',
    'block_first', 'block_end', 'block_word', 'checksum', 'start', 'passed_over', 'after_end',
    'bad_checksum', 'cut_short', 'unfinished', 'skipped']);
  assert.equal(tapewise.programFrameMeanings[tapewise.programFrameMeaningIds.indexOf('bad_checksum')],
    'a block\'s checksum, which its words do not match');
});

test('what a tape looks like', () => {
  const cases = [
    [new Uint8Array(0), undefined, 'empty', 'an empty file'],
    [new Uint8Array(40), undefined, 'blank', 'blank tape'],
    [tapeOf(blank(2), ...readIn), undefined, 'program', 'a program tape'],
    // "Hi!\n" punched.
    [Uint8Array.from([0xbc, 0x38, 0xba, 0xb9, 0xbc, 0x89, 0xbf, 0x0b]), undefined, 'text', 'a FIO-DEC text tape'],
    [Uint8Array.from([0x81, 0x02, 0xc3, 0x44, 0x85, 0x06, 0xc7, 0x48, 0x89, 0x4a]), undefined, 'other',
      'neither a program nor FIO-DEC text: binary or random bytes'],
    // The start of a read-in tape, cut before its jmp: eight clean pairs
    // make a program only when more follows.
    [tapeOf(...Array.from({ length: 8 }, (_, i) => [dio100 + i, tyo]).flat()), { whole: false }, 'program', 'a program tape'],
    // One dac pair and its jmp, then two words, nearly every frame a
    // FIO-DEC character: as a whole tape, whose words after the jmp are a
    // fault, text; as the start of one, a program.
    ...[[true, 'text', 'a FIO-DEC text tape'], [false, 'program', 'a program tape']].map(([whole, kind, text]) => [
      tapeOf(0o242206, 0o502263, 0o603071, 0o410547, 0o215627), { whole }, kind, text]),
    // Without whole, the tape is whole.
    [tapeOf(0o242206, 0o502263, 0o603071, 0o410547, 0o215627), undefined, 'text', 'a FIO-DEC text tape'],
  ];
  for (const [tape, options, kind, text] of cases) {
    assert.deepEqual(tapewise.tapeKind(tape, options), { kind, text }, `${hex(tape)} ${kind}`);
  }
});

test('a tape\'s kind judged as a person would', () => {
  // Twelve read-in pairs and their jmp, the seventh pair's dio made 120106
  // by a bit, a dio no more: 6 pairs, then 5 and the jmp.
  const pairs = Array.from({ length: 12 }, (_, i) => [dio100 + i, tyo]).flat();
  const broken = tapeOf(...pairs, jmp100);
  broken[6 * 6] ^= 0x10;
  const toText = '--text reads it as text';
  const judgement = (fields) => ({
    certainty: 'sure', evidence: '', otherwise: '', leaderFrames: 0, ...fields,
  });
  const cases = [
    [new Uint8Array(0), undefined, judgement({
      kind: 'empty', text: 'an empty file', sure: 'sure', judged: 'sure', reading: 'empty', judgedFrames: 0,
    })],
    // Blank frames the caller passed over count as the tape's own.
    [tapeOf(...readIn), { leaderFrames: 70000 }, judgement({
      kind: 'program', text: 'a program tape', sure: 'sure',
      evidence: '2 read-in pairs in a row and a jmp after them', otherwise: toText,
      judged: `sure, from 2 read-in pairs in a row and a jmp after them; ${toText}`,
      reading: 'program', leaderFrames: 70000, judgedFrames: 15,
    })],
    [Uint8Array.from([0, 0, 0, ...broken]), undefined, judgement({
      kind: 'damaged_program', text: 'a damaged program tape', certainty: 'likely', sure: 'likely',
      evidence: '6 read-in pairs in a row', otherwise: toText,
      judged: `likely, from 6 read-in pairs in a row; ${toText}`,
      reading: 'program', leaderFrames: 3, judgedFrames: 75,
    })],
    [tapeOf(...blocks(checksum + 1)), undefined, judgement({
      kind: 'damaged_program', text: 'a damaged program tape', certainty: 'guess', sure: 'a guess',
      evidence: '1 read-in pair and a jmp after it', otherwise: toText,
      judged: `a guess, from 1 read-in pair and a jmp after it; ${toText}`,
      reading: 'program', judgedFrames: 27,
    })],
    // "Hi!\n" punched, with a frame of bad parity (03) in it.
    [Uint8Array.from([0xbc, 0x38, 0x03, 0xba, 0xb9, 0xbc, 0x89, 0xbf, 0x0b]), undefined, judgement({
      kind: 'damaged_text', text: 'a damaged FIO-DEC text tape', certainty: 'likely', sure: 'likely',
      evidence: '8 of 9 frames with holes read as characters', otherwise: '--program reads it as a program',
      judged: 'likely, from 8 of 9 frames with holes read as characters; --program reads it as a program',
      reading: 'text', judgedFrames: 9,
    })],
    ['Hi!\n', undefined, judgement({
      kind: 'ascii', text: 'an ASCII text file', sure: 'sure', evidence: 'its bytes, all printable ASCII',
      otherwise: 'tapewise -f punches it',
      judged: 'sure, from its bytes, all printable ASCII; tapewise -f punches it', reading: 'ascii', judgedFrames: 4,
    })],
    [Uint8Array.from([0x81, 0x02, 0xc3, 0x44, 0x85, 0x06, 0xc7, 0x48, 0x89, 0x4a]), undefined, judgement({
      kind: 'other', text: 'neither a program nor FIO-DEC text: binary or random bytes', certainty: 'cannot_tell',
      sure: 'cannot tell', otherwise: '--program reads it as a program, --text as text',
      judged: 'cannot tell; --program reads it as a program, --text as text', reading: 'other', judgedFrames: 10,
    })],
  ];
  for (const [tape, options, expected] of cases) {
    assert.deepEqual(tapewise.judgeTape(tape, options), expected, expected.kind);
  }
  // tapeKind() keeps to its five kinds.
  assert.deepEqual(tapewise.tapeKind(broken), { kind: 'program', text: 'a program tape' });
  assert.deepEqual(tapewise.tapeKindIds, ['empty', 'blank', 'program', 'text', 'other',
    'damaged_program', 'damaged_text', 'ascii']);
});

test('arguments refused in words, and the module as it was after them', () => {
  const loader = tapeOf(dio7751, 0, jmp7751);
  const two = new Map([[0o100, 1]]);
  const before = tapewise.memory().in_use;
  const cases = [
    [() => tapewise.readProgram(tapeOf(...readIn), { field: 16 }), RangeError, /^tapewise: field must be a whole number from 0 to 15$/],
    [() => new tapewise.ProgramReader({ field: -1 }), RangeError, /field must be a whole number/],
    [() => tapewise.readProgram(tapeOf(...readIn), 3), TypeError, /options must be an object/],
    [() => tapewise.punchReadIn(new Map([[0o200000, 1]]), 0), RangeError, /an address must be a whole number from 0 to 177777 \(octal\)/],
    [() => tapewise.punchReadIn([[1, 0o1000000]], 0), RangeError, /the word at 1 must be a whole number from 0 to 777777 \(octal\)/],
    [() => tapewise.punchReadIn([[1, 2], [1, 3]], 0), RangeError, /address 1 is given twice/],
    [() => tapewise.punchReadIn([[0o1000, 1], [0o21000, 1]], 0o1000), RangeError, /addresses 1000 and 21000 are in different fields/],
    [() => tapewise.punchReadIn(two, 0o20100), RangeError, /start 20100 is not in the field that memory is in \(0 to 7777\)/],
    [() => tapewise.punchReadIn(two), TypeError, /a start address is needed/],
    [() => tapewise.punchReadIn('100 1', 0), TypeError, /memory must be a Map of address to word/],
    [() => tapewise.punchReadIn([[1]], 0), TypeError, /pairs must be \[address, word\]/],
    [() => tapewise.punchReadIn({ addresses: [1, 2], words: [1] }, 0), TypeError, /the same length/],
    [() => tapewise.punchReadIn(two, 0o100, { leader: -1 }), RangeError, /leader must be a whole number of frames/],
    [() => tapewise.punchBlocks(loader, two, 0o100, { blockWords: 0 }), RangeError, /^tapewise: blocks of 0 words$/],
    [() => tapewise.punchBlocks(loader, [[0o7777, 1]], 0), RangeError, /^tapewise: address 7777 is loaded, and no block can load it/],
    [() => tapewise.punchBlocks(tapewise.encode('hi\n'), two, 0o100), RangeError,
      /^tapewise: the read-in part is not a whole read-in part that ends with its jmp$/],
    [() => tapewise.tapeKind(loader, { whole: 'yes' }), TypeError, /whole must be true or false/],
    [() => tapewise.judgeTape(loader, { whole: 1 }), TypeError, /whole must be true or false/],
    [() => tapewise.judgeTape(loader, { leaderFrames: -1 }), RangeError, /leaderFrames must be a whole number of frames/],
    [() => tapewise.programFrames(loader, { field: 1.5 }), RangeError, /field must be a whole number/],
  ];
  for (const [call, type, message] of cases) {
    assert.throws(call, (error) => error instanceof type && message.test(error.message), message.source);
  }
  assert.equal(tapewise.memory().in_use, before);
  // And it still works.
  assert.equal(tapewise.readProgram(tapeOf(...readIn)).start, 0o100);
});

test('each word as an instruction, as the simulator shows it', () => {
  const cases = [
    [lio120, 'LIO 120'], [tyo, 'TYO I'], [0o760400, 'HLT'], [jmp100, 'JMP 100'], [dio100, 'DIO 100'],
    [0o70, '000070'], [checksum, '010327'],
  ];
  for (const [word, shown] of cases) assert.equal(tapewise.instruction(word), shown, word.toString(8));
  assert.throws(() => tapewise.instruction(0o1000000), /^RangeError: tapewise: a word must be a whole number from 0 to 777777 \(octal\)$/);
  assert.throws(() => tapewise.instruction(), TypeError);
});

test('the example in docs/tapewise-js.md prints what it shows', () => {
  const doc = fs.readFileSync(path.join(root, 'docs', 'tapewise-js.md'), 'utf8');
  const example = /```js\n(\/\/ loads\.js[\s\S]*?)```\n\nprints\n\n```text\n([\s\S]*?)```/.exec(doc);
  assert.ok(example, 'docs/tapewise-js.md has loads.js and what it prints');
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tapewise-js-'));
  try {
    fs.copyFileSync(script, path.join(folder, 'tapewise.js'));
    fs.writeFileSync(path.join(folder, 'loads.js'), example[1]);
    const result = spawnSync(process.execPath, ['loads.js'],
      { cwd: folder, input: fs.readFileSync(path.join(examples, 'program.rim')) });
    assert.equal(result.status, 0, String(result.stderr));
    assert.equal(String(result.stdout), example[2]);
  } finally {
    fs.rmSync(folder, { recursive: true });
  }
});
