// The assembler through tapewise.js: spacewar's source into the memory its
// tape loads, the tape that loads itself read back, a source's errors, a
// memory listing, and punchLoaderTape refusing a program with no room.
//
//   TAPEWISE_JS=build/wasm/web/tapewise.js node --test tests/web/tapewise_js/
'use strict';

const { test, before } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { root, tapewise, hex } = require('./support.js');

before(() => tapewise.ready);

const spacewar = path.join(root, 'tests/data/spacewar');
// spacewar.rim's own loader, which its read-in part loads: not the program.
const spacewarLoader = (address) => address >= 0o7751 && address <= 0o7775;
// tapewise's loader, 29 words ending at 7775.
const ourLoader = (address) => address >= 0o7741 && address <= 0o7775;

const pairs = ({ addresses, words }, leaveOut) =>
  Array.from(addresses, (a, i) => [a, words[i]]).filter(([a]) => !leaveOut(a));

test('spacewar.mac gives the memory spacewar.rim loads, and a tape that loads it again', () => {
  const source = fs.readFileSync(path.join(spacewar, 'spacewar.mac'));
  const result = tapewise.assemble(source, { name: 'spacewar.mac' });
  assert.equal(result.ok, true, result.messages.map((m) => m.formatted).join('\n'));
  assert.equal(result.start, 4);
  const rim = tapewise.readProgram(fs.readFileSync(path.join(spacewar, 'spacewar.rim')));
  const program = pairs(rim.memory, spacewarLoader);
  assert.deepEqual(pairs(result.memory, () => false), program);
  assert.equal(result.tapeError, null);
  const again = tapewise.readProgram(result.tape);
  assert.equal(again.faults.length, 0);
  assert.equal(again.start, 4);
  assert.equal(again.parts[0].first_address, 0o7741);
  assert.equal(again.parts[0].words, 29);
  assert.deepEqual(pairs(again.memory, ourLoader), program);
});

test('files are read one after another, and each word is listed with its line', () => {
  const result = tapewise.assemble([['a.mac', 'two files\n100/\n\tlaw 5\n'],
    { name: 'b.mac', text: '\thlt\n\tstart 100\n' }]);
  assert.equal(result.ok, true);
  assert.deepEqual(pairs(result.memory, () => false), [[0o100, 0o700005], [0o101, 0o760400]]);
  assert.deepEqual(result.listing.filter((l) => l.word !== null).map((l) => [l.file, l.location, l.word, l.text]),
    [['a.mac', 0o100, 0o700005, '\tlaw 5'], ['b.mac', 0o101, 0o760400, '\thlt']]);
  // The block: dio 100, dio 102, 700005, 760400 and the checksum 320100 +
  // 320102 + 700005 + 760400 = 2520607, folded 520611; jmp 100; 240 blank
  // frames.
  assert.equal(hex(result.tape.subarray(result.tape.length - 258, result.tape.length - 240)),
    '9a81809a8182b88085be8480aa8689b08180');
});

test('a source with errors gives them, and no tape', () => {
  const result = tapewise.assemble('bad\n100/\n\tlac x\n\tstart 100\n', { name: 'bad.mac' });
  assert.equal(result.ok, false);
  assert.equal(result.tape, null);
  assert.equal(result.tapeError, 'the source has errors');
  const errors = result.messages.filter((m) => m.severity === 'error');
  assert.equal(errors.length, 1);
  assert.deepEqual([errors[0].file, errors[0].line, errors[0].column], ['bad.mac', 3, 6]);
  assert.match(errors[0].formatted, /^bad\.mac:3:6: error: /);
});

test('symbols have their values and kinds', () => {
  const result = tapewise.assemble('syms\n100/\nb,\tlaw a\na,\thlt\nc=7\n\tstart b\n');
  assert.deepEqual(result.symbols.map((s) => [s.name, s.value, s.kind]),
    [['a', 0o101, 'tag'], ['b', 0o100, 'tag'], ['c', 7, 'parameter']]);
});

test('a memory listing reads back, with its errors', () => {
  const result = tapewise.readMemoryListing('100:\t700005\n101:\t760400\n102 1\n', { name: 'dump' });
  assert.equal(result.ok, false);
  assert.equal(result.start, null);
  assert.deepEqual(pairs(result.memory, () => false), [[0o100, 0o700005], [0o101, 0o760400]]);
  assert.deepEqual(result.messages.map((m) => m.formatted),
    ["dump:3:4: error: expected ':' after the address, found ' '"]);
});

test('punchLoaderTape punches any memory, and refuses one that leaves no room', () => {
  // dio 100, dio 101, 760400, the checksum 320100 + 320101 + 760400 =
  // 1620601, folded 620602; jmp 100.
  const tape = tapewise.punchLoaderTape(new Map([[0o100, 0o760400]]), 0o100, { leader: 0, trailer: 0 });
  assert.equal(hex(tape.subarray(tape.length - 15)), '9a81809a8181be8480b28682b08180');
  const full = new Map();
  for (let a = 0; a < 0o10000; a += 0o20) full.set(a, 0);
  assert.throws(() => tapewise.punchLoaderTape(full, 0),
    /^RangeError: tapewise: the program leaves no 29 free addresses together for the loader: it loads 7760 of/);
  assert.throws(() => tapewise.assemble(5), TypeError);
});
