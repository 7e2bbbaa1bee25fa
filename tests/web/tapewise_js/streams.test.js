// tapewise.js's streams, cut anywhere, give what the whole input gives,
// with the same counts, and big inputs in uneven pieces go through whole
// vector blocks.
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

test('close() again makes nothing more, as the library\'s does; write() after close() is refused', () => {
  for (const job of kJobs) {
    const input = job.input();
    const stream = job.make();
    stream.write(input);
    stream.close();
    const counts = stream.counts();
    const again = stream.close();
    assert.ok(again instanceof Uint8Array && again.length === 0, job.name);
    let handed = 0;
    assert.equal(stream.close(() => { handed += 1; }), undefined, job.name);
    assert.equal(handed, 0, job.name);
    // The library drops such a write; here it is a mistake said in words.
    assert.throws(() => stream.write(input), new RegExp(`this ${job.name} stream is closed`));
    assert.deepEqual(stream.counts(), counts, job.name);
  }
});

test('take is handed the output and never an empty view', () => {
  const handed = [];
  const take = (view) => handed.push(hex(view));
  const decoder = new tapewise.Decoder();
  // A shift frame gives no character, and the end of a tape nothing.
  assert.equal(decoder.write(Uint8Array.of(0xbc), take), undefined);
  decoder.write(Uint8Array.of(0x38), take);
  decoder.close(take);
  const encoder = new tapewise.Encoder();
  encoder.write('', take);
  encoder.close(take);
  assert.deepEqual(handed, ['48', '0b']);
});
