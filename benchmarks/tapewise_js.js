// tapewise.js under node: each job on the benchmark's inputs with the wasm
// kernel and with the plain one, streamed in pieces of 4 MiB as a page
// reads a file, against the native program on the same files. Called by
// benchmarks/run.sh; on its own:
//
//   node benchmarks/tapewise_js.js TAPEWISE_JS INPUTS PROGRAM RUNS [take]
//
// INPUTS is a folder of run.sh's inputs (text.txt, text.tape, binary.tape,
// random.bin, binary.list); PROGRAM the native program, run with
// TAPEWISE_KERNEL=avx2 where this processor has it. Times are the least of
// RUNS runs; nothing is asserted. With take, each piece's output goes to a
// take that only counts it, as the page's worker takes it (without, each
// call returns its output, copied out of the module).
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const [script, inputs, program, runsArgument, how] = process.argv.slice(2);
const taken = how === 'take';
const runs = Number(runsArgument || 5);
const tapewise = require(path.resolve(script));
const kPiece = 4 << 20;

const jobs = [
  { name: 'encode', file: 'text.txt', args: ['-f'], make: () => new tapewise.Encoder() },
  { name: 'decode', file: 'text.tape', args: ['-a'], make: () => new tapewise.Decoder() },
  { name: 'list-binary', file: 'binary.tape', args: [], make: () => new tapewise.Lister() },
  { name: 'list-random', file: 'random.bin', args: [], make: () => new tapewise.Lister() },
  { name: 'unlist', file: 'binary.list', args: null, make: () => new tapewise.Unlister() },
];

// Seconds for the whole input through a fresh stream, its output dropped.
function streamed(make, input) {
  const start = process.hrtime.bigint();
  const stream = make();
  let bytes = 0;
  if (taken) {
    const take = (view) => { bytes += view.length; };
    for (let at = 0; at < input.length; at += kPiece) stream.write(input.subarray(at, at + kPiece), take);
    stream.close(take);
  } else {
    for (let at = 0; at < input.length; at += kPiece) {
      bytes += stream.write(input.subarray(at, at + kPiece)).length;
    }
    bytes += stream.close().length;
  }
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  return { seconds, bytes };
}

function least(f) {
  let best = Infinity;
  for (let i = 0; i < runs; ++i) best = Math.min(best, f());
  return best;
}

// The native program reading the file and writing to /dev/null.
function native(args, file, kernel) {
  const input = fs.openSync(file, 'r');
  const output = fs.openSync('/dev/null', 'w');
  try {
    const start = process.hrtime.bigint();
    const result = spawnSync(program, args, {
      stdio: [input, output, 'inherit'],
      env: { ...process.env, TAPEWISE_KERNEL: kernel },
    });
    if (result.status !== 0) throw new Error(`${program} ${args.join(' ')} failed`);
    return Number(process.hrtime.bigint() - start) / 1e9;
  } finally {
    fs.closeSync(input);
    fs.closeSync(output);
  }
}

(async () => {
  await tapewise.ready;
  const kernels = tapewise.kernels();
  const nativeKernels = spawnSync(path.join(path.dirname(program), 'tools/tapewise_kernels'))
    .stdout?.toString().trim().split(/\s+/) ?? [];
  const nativeKernel = nativeKernels.includes('avx2') ? 'avx2' : nativeKernels[0] || '';
  console.log(`tapewise.js ${tapewise.version} under node ${process.version}; kernels ${kernels.join(', ')}; ` +
    `native program with ${nativeKernel || 'its best kernel'}; least of ${runs} runs, in pieces of 4 MiB${taken ? ', output to take' : ''}`);
  const rows = [['job', 'MiB', 'wasm s', 'plain s', 'wasm/plain', `native s`, 'wasm/native']];
  for (const job of jobs) {
    const file = path.join(inputs, job.file);
    if (!fs.existsSync(file)) continue;
    const input = fs.readFileSync(file);
    const times = {};
    for (const kernel of ['wasm', 'plain']) {
      if (!kernels.includes(kernel)) continue;
      tapewise.useKernel(kernel);
      times[kernel] = least(() => streamed(job.make, input).seconds);
    }
    tapewise.useKernel(kernels[0]);
    // tapewise has no option for it: the program's listing read back is
    // tapewise-unlist, which run.sh times on its own.
    const nativeSeconds = job.args ? least(() => native(job.args, file, nativeKernel)) : NaN;
    const f = (x) => (Number.isFinite(x) ? x.toFixed(3) : '-');
    const r = (x) => (Number.isFinite(x) ? `${x.toFixed(2)}x` : '-');
    rows.push([job.name, (input.length / 2 ** 20).toFixed(0), f(times.wasm), f(times.plain),
      r(times.plain / times.wasm), f(nativeSeconds), r(times.wasm / nativeSeconds)]);
  }
  const widths = rows[0].map((_, i) => Math.max(...rows.map((row) => row[i].length)));
  for (const row of rows) console.log(row.map((cell, i) => cell.padStart(widths[i])).join('  '));
  console.log('goals: wasm/plain at least 2x for encode and decode; decode wasm/native ' +
    '(native avx2) within 3x');
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
