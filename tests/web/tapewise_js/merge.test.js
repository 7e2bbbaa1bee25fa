// Reads of one tape merged through tapewise.js: a frame misread in one of
// three reads outvoted, two reads of a text tape that disagree undecided,
// two of spacewar.rim decided by a block's checksum, and reads refused.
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
// Leader of four blank frames, 24 frames 81 to 98, trailer of four.
const tape = Uint8Array.from([0, 0, 0, 0, ...Array.from({ length: 24 }, (_, k) => 0x81 + k), 0, 0, 0, 0]);

function misread(bytes, frame, value) {
  const read = Uint8Array.from(bytes);
  read[frame] = value;
  return read;
}

test('a frame misread in one read of three is outvoted', () => {
  const merged = tapewise.mergeReads([tape, misread(tape, 7, 0xa4), tape.buffer]);
  assert.deepEqual([...merged.tape], [...tape]);
  assert.equal(merged.decided, true);
  assert.equal(merged.places.length, 1);
  const [place] = merged.places;
  assert.equal(place.region, 'body');
  assert.equal(place.frame, 7);
  assert.equal(place.decision, 'majority');
  assert.deepEqual([...place.taken], [0x84]);
  assert.deepEqual(place.reads.map((read) => [read.has, [...read.frames]]),
    [['frames', [0x84]], ['frames', [0xa4]], ['frames', [0x84]]]);
  assert.equal(place.text, 'frame 7: reads 1,3 have 0x84, read 2 has 0xa4: took 0x84 (2 of 3)');
});

test('two reads of a text tape that disagree are undecided, read 1 taken', () => {
  const merged = tapewise.mergeReads([misread(tape, 7, 0xa4), tape]);
  assert.deepEqual([...merged.tape], [...misread(tape, 7, 0xa4)]);
  assert.equal(merged.decided, false);
  assert.equal(merged.undecided, 1);
  assert.equal(merged.places[0].text,
    "frame 7: read 1 has 0xa4, read 2 has 0x84: took 0xa4 (undecided: read 1's)");
});

test("two reads of spacewar.rim are decided by block 5's checksum", () => {
  // Frame 800, 0x81, is in block 5.
  assert.equal(spacewar[800], 0x81);
  const merged = tapewise.mergeReads([misread(spacewar, 800, 0x83), spacewar]);
  assert.deepEqual(Buffer.from(merged.tape), spacewar);
  assert.equal(merged.places.length, 1);
  assert.equal(merged.places[0].decision, 'checksum');
  assert.equal(merged.places[0].block, 5);
  assert.equal(merged.places[0].chosenRead, 1);
});

test('reads that are not an array of bytes are refused', () => {
  assert.throws(() => tapewise.mergeReads(tape), TypeError);
  assert.throws(() => tapewise.mergeReads([tape, 7]), TypeError);
});
