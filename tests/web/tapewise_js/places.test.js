// Places: where each byte of a job's input ends in its output. Written
// out for each job, and for every job the real conversion's, however the
// input is cut, skipped or cloned; a listing gone wrong stays where it
// went wrong.
//
//   TAPEWISE_JS=build/wasm/web/tapewise.js TAPEWISE_PROGRAM=build/default/tapewise \
//     node --test tests/web/tapewise_js/
'use strict';

const { test, before } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { root, tapewise, randomBytes, typed, eachKernel, cut, kJobs } = require('./support.js');

before(() => tapewise.ready);

const placesOf = (job, options, input) => {
  const places = new tapewise.Places(job, options);
  try {
    return [...places.read(input)];
  } finally {
    places.dispose();
  }
};

test('places, written out', () => {
  const cases = [
    // "Hi" punches BC 38 BA B9: H gives a shift up and its own frame, i a
    // shift down and its own.
    { job: 'encode', input: 'Hi', first: 0, ends: [2, 4] },
    // The leader's three blank frames come before H's.
    { job: 'encode', options: { leader: 3, trailer: 9 }, input: 'Hi', first: 3, ends: [5, 7] },
    // A byte without a code gives nothing: "H~i" punches BC 38 BA B9 too.
    { job: 'encode', input: 'H\x7fi', first: 0, ends: [2, 2, 4] },
    // Shifts give no character; BC 38 BA B9 reads "Hi".
    { job: 'decode', input: Uint8Array.of(0xbc, 0x38, 0xba, 0xb9), first: 0, ends: [0, 1, 1, 2] },
    // A word is listed at its third frame, "010203  "; a dot then starts a
    // line of its own, after "\n" and the gap's blank line: "\n\n.".
    { job: 'list', options: { perline: 8, gap: 1 }, input: Uint8Array.of(0x81, 0x82, 0x83, 0x00),
      first: 0, ends: [0, 0, 8, 11] },
    // The space after a word's six digits gives its three frames 81 82 83;
    // a dot gives 00 at once.
    { job: 'unlist', input: '010203  .', first: 0, ends: [0, 0, 0, 0, 0, 0, 3, 3, 4] },
  ];
  for (const { job, options, input, first, ends } of cases) {
    const places = new tapewise.Places(job, options);
    assert.equal(places.offset(), first, `${job} ${JSON.stringify(options)} before ${input}`);
    assert.deepEqual([...places.read(input)], ends, `${job} ${JSON.stringify(options)} ${input}`);
    assert.equal(places.offset(), ends.at(-1));
    assert.equal(places.failed(), null);
    places.dispose();
  }
});

// The real conversion, fed a byte at a time: how long its output is after
// each byte.
function realEnds(job, input) {
  const stream = job.make();
  const ends = [];
  let made = 0;
  for (let i = 0; i < input.length; ++i) {
    made += stream.write(input.subarray(i, i + 1)).length;
    ends.push(made);
  }
  stream.dispose();
  return ends;
}

test('every job\'s places are its real output\'s, however the input is cut', () => {
  for (const job of kJobs) {
    const input = job.input();
    eachKernel((kernel) => {
      const what = `${job.name} ${kernel}`;
      const ends = placesOf(job.name, job.options, input);
      assert.deepEqual(ends, realEnds(job, input), what);
      // All that write() returns, before close adds its part.
      const stream = job.make();
      assert.equal(ends.at(-1), stream.write(input).length, what);
      stream.dispose();
      // Cut into two anywhere, and into many.
      for (let at = 0; at <= input.length; at += 7) {
        const places = new tapewise.Places(job.name, job.options);
        const pieces = cut(input, [at]).flatMap((piece) => [...places.read(piece)]);
        places.dispose();
        assert.deepEqual(pieces, ends, `${what} cut at ${at}`);
      }
      const places = new tapewise.Places(job.name, job.options);
      const many = cut(input, [1, 2, 3, 100, 101, 350, 699]).flatMap((piece) => [...places.read(piece)]);
      places.dispose();
      assert.deepEqual(many, ends, `${what} cut in many`);
    });
  }
});

test('skip then read gives what read gives, on big inputs through whole vector blocks', () => {
  const inputs = {
    encode: typed(200000, 21),
    decode: tapewise.encode(typed(150000, 22)),
    list: randomBytes(200000, 23, (x) => [0x00, 0x81, 0xbf, 0xc5, 0x85, x & 0xff][x % 6]),
    unlist: tapewise.list(randomBytes(60000, 24), { perline: 5, gap: 2 }),
  };
  for (const job of kJobs) {
    const input = inputs[job.name];
    eachKernel((kernel) => {
      const ends = placesOf(job.name, job.options, input);
      for (let at = 1; at < input.length; at += 1 + (at * 7919) % 40000) {
        const places = new tapewise.Places(job.name, job.options);
        places.skip(input.subarray(0, at));
        const what = `${job.name} ${kernel} skipped to ${at}`;
        assert.equal(places.offset(), ends[at - 1], what);
        const rest = places.read(input.subarray(at));
        places.dispose();
        // Compared as bytes, much faster than number by number.
        assert.ok(Buffer.from(rest.buffer).equals(Buffer.from(Float64Array.from(ends.slice(at)).buffer)), what);
      }
    });
  }
});

test('a clone reads on from its place, whatever the one it was cloned from reads', () => {
  for (const job of kJobs) {
    const input = job.input();
    const ends = placesOf(job.name, job.options, input);
    const places = new tapewise.Places(job.name, job.options);
    places.read(input.subarray(0, 300));
    const clone = places.clone();
    // The first reads something else.
    places.read(input.subarray(0, 200));
    assert.equal(clone.offset(), ends[299], job.name);
    assert.deepEqual([...clone.read(input.subarray(300))], ends.slice(300), job.name);
    clone.dispose();
    places.dispose();
  }
});

test('a listing gone wrong: its places stay where they were, and failed() says where', () => {
  // "x" on line 2, column 5, cannot be read: what is after it makes
  // nothing, as the word before it made 81 82 83.
  const listing = '010203  \n0102x3  777777  ..';
  const bad = listing.indexOf('x');
  const expected = [...listing].map((_, i) => (i < 8 ? [0, 0, 0, 0, 0, 0, 3, 3][i] : 3));
  const failure = { line: 2, column: 5, reason: "byte 0x78 ('x') has no place in a listing" };
  const read = new tapewise.Places('unlist');
  assert.deepEqual([...read.read(listing.slice(0, bad))], expected.slice(0, bad));
  assert.equal(read.failed(), null);
  assert.deepEqual([...read.read(listing.slice(bad))], expected.slice(bad));
  assert.deepEqual(read.failed(), failure);
  // Skipped past, the same; and the unlister says the same.
  const skipped = new tapewise.Places('unlist');
  skipped.skip(listing);
  assert.equal(skipped.offset(), 3);
  assert.deepEqual(skipped.failed(), failure);
  assert.deepEqual([...skipped.read('010203  ')], [3, 3, 3, 3, 3, 3, 3, 3]);
  assert.throws(() => tapewise.unlist(listing), { line: failure.line, column: failure.column,
    reason: failure.reason });
  read.dispose();
  skipped.dispose();
});

test('Places refuses what it cannot read, in words', () => {
  assert.throws(() => new tapewise.Places('punch'), /'encode', 'decode', 'list' or 'unlist'/);
  assert.throws(() => new tapewise.Places('toString'), TypeError);
  assert.throws(() => new tapewise.Places('list', { perline: 1.5 }), RangeError);
  assert.throws(() => new tapewise.Places('encode', { leader: -1 }), RangeError);
  assert.throws(() => new tapewise.Places('decode', 8), TypeError);
  const places = new tapewise.Places('decode');
  places.dispose();
  assert.throws(() => places.read('x'), /disposed/);
});

test('the places shown in docs/tapewise-js.md are what Places gives', () => {
  const doc = fs.readFileSync(path.join(root, 'docs', 'tapewise-js.md'), 'utf8');
  const block = /```js\n(new tapewise\.Places[\s\S]*?)```/.exec(doc);
  assert.ok(block, 'docs/tapewise-js.md shows Places');
  const lines = block[1].trim().split('\n');
  for (const line of lines) {
    const [, call, shown] = /^(.*?);\s*\/\/ (\[[^\]]*\])/.exec(line);
    // eslint-disable-next-line no-new-func
    const ends = new Function('tapewise', `return ${call};`)(tapewise);
    assert.deepEqual([...ends], JSON.parse(shown), line);
  }
  assert.equal(lines.length, 4);
});
