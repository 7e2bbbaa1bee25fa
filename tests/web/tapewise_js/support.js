// What the tests of tapewise.js share: the module, loaded once from
// TAPEWISE_JS; the program to hold it to, from TAPEWISE_PROGRAM (split at
// spaces; "node build/wasm/tapewise.js" runs the one built with
// Emscripten); inputs that are the same every run; and streams fed in
// pieces.
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const root = path.resolve(__dirname, '../../..');
const script = path.resolve(process.env.TAPEWISE_JS || path.join(root, 'build/wasm/web/tapewise.js'));
const program = (process.env.TAPEWISE_PROGRAM || path.join(root, 'build/default/tapewise')).split(' ');
const examples = path.join(root, 'examples');

const tapewise = require(script);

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

// Each job with the options its stream, its whole-buffer call and its
// Places are made with.
const kJobs = [
  { name: 'encode', options: { leader: 3, trailer: 2 },
    make: () => new tapewise.Encoder({ leader: 3, trailer: 2 }),
    whole: (input, counts) => tapewise.encode(input, { leader: 3, trailer: 2, counts }),
    input: () => typed(700, 8) },
  { name: 'decode', options: {}, make: () => new tapewise.Decoder(),
    whole: (input, counts) => tapewise.decode(input, { counts }),
    input: () => randomBytes(700, 9, (x) => (x % 7 === 0 ? x & 0xff : [0xbc, 0xba, 0x38, 0xbf, 0x61][x % 5])) },
  { name: 'list', options: { perline: 2, gap: 1 }, make: () => new tapewise.Lister({ perline: 2, gap: 1 }),
    whole: (input, counts) => tapewise.list(input, { perline: 2, gap: 1, counts }),
    input: () => randomBytes(700, 10, (x) => [0x00, 0x81, 0xbf, 0xc5, 0x85][x % 5]) },
  { name: 'unlist', options: {}, make: () => new tapewise.Unlister(),
    whole: (input, counts) => tapewise.unlist(input, { counts }),
    input: () => tapewise.list(randomBytes(300, 11), { perline: 3, gap: 1 }) },
];

module.exports = {
  root, script, examples, tapewise, hex, sameBytes, text, run, randomBytes, kTyped, typed,
  eachKernel, listedBack, cut, streamed, kJobs,
};
