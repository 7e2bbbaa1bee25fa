// A program tape given back as MACRO source through tapewise.js: a small
// tape's whole source written out, memory's source, the suite's program
// tapes assembled back to their programs, and arguments refused.
//
//   TAPEWISE_JS=build/wasm/web/tapewise.js node --test tests/web/tapewise_js/
'use strict';

const { test, before } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { root, examples, tapewise } = require('./support.js');

before(() => tapewise.ready);

// Words as the reader takes them: three frames each, 0x80 and six bits,
// the highest first.
const tapeOf = (...words) => Uint8Array.from(words.flatMap((w) =>
  [0x80 | (w >> 12), 0x80 | ((w >> 6) & 0o77), 0x80 | (w & 0o77)]));

// dio 100, lac 100; dio 101, 5; jmp 100: the machine runs lac 100 and
// stops at 5.
const small = tapeOf(0o320100, 0o200100, 0o320101, 0o000005, 0o600100);

const howWritten =
  '/ The words the program reaches from its start are written as instructions,\n' +
  '/ each address they refer to with a name. They are followed through jumps,\n' +
  '/ both ways of a skip, calls and the word after them, and the word an xct\n' +
  '/ runs; through an indirect word only where the tape loads it and no\n' +
  '/ instruction run stores into it; and from 3, where a break goes, once an esm\n' +
  '/ turns the sequence break on. The other words are octal, each with what it\n' +
  '/ plainly is in a comment.\n';

test('a small tape\'s source, written out', () => {
  assert.equal(tapewise.programSource(small, { name: 'tapes/small.rim' }),
    'source of small.rim\n' +
    '/ The program of the tape small.rim, given back as MACRO source by tapewise.\n' +
    '/ The tape is read-in pairs only, with no loader: they store the program, 2\n' +
    '/ words, and their jmp starts it at 100.\n' +
    '/ Assemble it with tapewise-asm --rim, which punches read-in pairs again.\n' +
    howWritten +
    '/ Faults: none.\n' +
    '100/\n' +
    'j0100,\tlac j0100\n' +
    '\t5\n' +
    '/ Cross-reference: each name, its address, and the lines that refer to it.\n' +
    '/ j0100\t0100\t15 start\n' +
    'start j0100\n');
});

test('read into a field, the source says so and is otherwise the same', () => {
  const field0 = tapewise.programSource(small);
  const field3 = tapewise.programSource(small, { field: 3 });
  const line = '/ The tape was read into field 3 (30000-37777): the addresses here are the\n' +
    '/ field\'s own, as a program\'s are, and the words are the same in every field.\n';
  // The two lines move the one that refers to j0100 from 16 to 18.
  assert.equal(field3.replace(line, '').replace('\t18 start', '\t16 start'), field0);
  assert.ok(field3.includes(line), field3);
  assert.match(field0, /\t16 start\n/);
});

test('memory given back as source', () => {
  assert.equal(tapewise.memorySource(new Map([[0o100, 0o600100]]), 0o100, { title: 'loop' }),
    'loop\n' +
    '/ A program of 1 word, which starts at 100.\n' +
    howWritten +
    '/ Faults: none.\n' +
    '100/\n' +
    'j0100,\tjmp j0100\n' +
    '/ Cross-reference: each name, its address, and the lines that refer to it.\n' +
    '/ j0100\t0100\t12 start\n' +
    'start j0100\n');
  assert.match(tapewise.memorySource(new Map([[0o100, 0o600100]])), /\nstart\n$/);
});

const pairs = ({ addresses, words }, leaveOut) =>
  Array.from(addresses, (a, i) => [a, words[i]]).filter(([a]) => !leaveOut(a));

test('the source of each program tape assembles into its program, and the start', () => {
  // The example's read-in pairs are its program; Spacewar!'s read-in part
  // is its loader, at 7751-7775.
  for (const [file, start, loader] of [[path.join(examples, 'program.rim'), 0o100, () => false],
    [path.join(root, 'tests/data/spacewar/spacewar.rim'), 4, (a) => a >= 0o7751 && a <= 0o7775]]) {
    const tape = fs.readFileSync(file);
    const result = tapewise.assemble(tapewise.programSource(tape, { name: file }));
    assert.equal(result.ok, true, result.messages.map((m) => m.formatted).join('\n'));
    assert.equal(result.start, start);
    assert.deepEqual(pairs(result.memory, () => false), pairs(tapewise.readProgram(tape).memory, loader));
  }
});

test('arguments refused in words', () => {
  assert.throws(() => tapewise.programSource(small, { name: 7 }), /name must be a string/);
  assert.throws(() => tapewise.programSource(small, { field: 16 }), /field must be/);
  assert.throws(() => tapewise.memorySource(new Map(), 0, { title: 1 }), /title must be a string/);
});

test('memory a line an address, as --memory and --disassemble print it', () => {
  const memory = new Map([[0o101, 0o600100], [0o100, 0o200100], [0o7777, 7]]);
  assert.equal(tapewise.memoryLines(memory), '100:\t200100\n101:\t600100\n7777:\t000007\n');
  assert.equal(tapewise.memoryLines(memory, { instructions: true }),
    '100:\tLAC 100\n101:\tJMP 100\n7777:\t000007\n');
  // Read into field 3, as the reader gives it: addresses and references in
  // that field.
  const { memory: read } = tapewise.readProgram(small, { field: 3 });
  assert.equal(tapewise.memoryLines(read, { instructions: true }), '30100:\tLAC 30100\n30101:\t000005\n');
  assert.equal(tapewise.memoryLines(new Map()), '');
  assert.throws(() => tapewise.memoryLines(memory, { instructions: 1 }), /instructions must be true or false/);
});
