// The page in headless Chromium, opened from disk as a user opens it: each
// job run by the page's own worker on a File the browser reads from disk,
// against two floors, each the same read and a Blob of the same output size
// kept, with nothing converted, which page_floors_worker.js adds to the
// page's worker: the floor, the fastest the browser offers (the job
// 'floor', reading as the page's jobs do), and the floor before (the job
// 'floor-slices': 4 MiB slices, the Blobs made in the one worker, as the
// page did before), and against the native program on the same
// file; then the time from choosing a tape of the full size to the first
// screen of its picture, and the editor's, from a keystroke in a listing of
// 1 MiB to the picture of its tape drawn anew.
// Called by benchmarks/run.sh; on its own:
//
//   node benchmarks/page_in_chromium.js WEB_DIR INPUTS PROGRAM_DIR RUNS
//
// WEB_DIR is the built page (build/wasm/web), INPUTS a folder of run.sh's
// inputs, PROGRAM_DIR the native build (build/release: tapewise and
// tapewise-unlist). Times are the least of RUNS runs, and nothing is
// asserted of them; a job that fails, or whose output is not as long as the
// program's, fails the script.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn, spawnSync } = require('node:child_process');
const { chromium } = require(path.join(__dirname, '..', 'node_modules', 'playwright-core'));

const [webDir, inputs, programDir, runsArgument] = process.argv.slice(2);
if (!webDir || !inputs || !programDir) {
  console.error('usage: node benchmarks/page_in_chromium.js WEB_DIR INPUTS PROGRAM_DIR RUNS');
  process.exit(2);
}
const runs = Math.max(1, Number(runsArgument || 5));
const program = path.resolve(programDir, 'tapewise');
const unlist = path.resolve(programDir, 'tapewise-unlist');

// goal: the most the worker may take, in times the floor; and in times the
// floor before, kBeforeGoal.
const jobs = [
  { name: 'text to tape', job: 'encode', file: 'text.txt', native: [program, '-f'], goal: 1.5 },
  { name: 'tape to text', job: 'decode', file: 'text.tape', native: [program, '-a'], goal: 1.5 },
  { name: 'listing, binary tape', job: 'list', file: 'binary.tape', native: [program, '8', '1'],
    goal: 3 },
  { name: 'listing, random bytes', job: 'list', file: 'random.bin', native: [program, '8', '1'],
    goal: 3 },
  { name: 'listing to tape', job: 'unlist', file: 'binary.list', native: [unlist], goal: 3 },
];
const kFirstScreenGoal = 0.5;
const kBeforeGoal = 0.7;
const kEditorListingBytes = 1 << 20;

function processor() {
  const text = fs.readFileSync('/proc/cpuinfo', 'utf8');
  const field = (name) => (text.match(new RegExp(`^${name}\\s*:\\s*(.*)$`, 'm')) || [])[1] || '?';
  return `${field('model name')}, family ${field('cpu family')} model ${field('model')}`;
}

function nativeKernel() {
  const tool = path.resolve(programDir, 'tools', 'tapewise_kernels');
  const chosen = spawnSync(tool, ['--chosen']);
  return chosen.status === 0 ? chosen.stdout.toString().trim() : 'unknown';
}

function least(times) {
  return Math.min(...times);
}

// The native program on the file, its output to /dev/null, in seconds.
function nativeSeconds([command, ...args], file) {
  const input = fs.openSync(file, 'r');
  const output = fs.openSync('/dev/null', 'w');
  try {
    const start = process.hrtime.bigint();
    const result = spawnSync(command, args, { stdio: [input, output, 'inherit'] });
    if (result.status !== 0) throw new Error(`${command} ${args.join(' ')} <${file} failed`);
    return Number(process.hrtime.bigint() - start) / 1e9;
  } finally {
    fs.closeSync(input);
    fs.closeSync(output);
  }
}

// How many bytes the native program writes for the file: what the page's
// output must match.
function nativeOutputSize([command, ...args], file) {
  return new Promise((resolve, reject) => {
    const input = fs.openSync(file, 'r');
    const child = spawn(command, args, { stdio: [input, 'pipe', 'inherit'] });
    fs.closeSync(input);
    let bytes = 0;
    child.stdout.on('data', (chunk) => { bytes += chunk.length; });
    child.on('error', reject);
    child.on('close', (status) => {
      if (status === 0) resolve(bytes);
      else reject(new Error(`${command} ${args.join(' ')} <${file} failed`));
    });
  });
}

// Put into the page: runs one job in a new worker made as the page makes
// its own, with the floors (floors, page_floors_worker.js's source) added
// to it, and times it from the request to the answer, the worker having
// loaded tapewise.js first (its start is timed on its own). Resolves with
// milliseconds and the output's size, or the worker's error.
function installRunner(floors) {
  function answer(worker) {
    return new Promise((resolve) => {
      worker.onmessage = ({ data }) => { if (data.type !== 'progress' && data.type !== 'first') resolve(data); };
      worker.onerror = (event) => resolve({ type: 'error', message: event.message });
    });
  }
  window.benchmarkRun = async ({ job, file, perline, gap, outputSize }) => {
    const files = [...document.getElementById('benchmark-files').files];
    const input = files.find((f) => f.name === file);
    if (input === undefined) return { type: 'error', message: `${file} is not in the page` };
    const started = performance.now();
    const url = URL.createObjectURL(
      new Blob([`const jobWorker = (${tapewiseWorker.toString()})();\n${floors}`], { type: 'text/javascript' }));
    const worker = new Worker(url);
    URL.revokeObjectURL(url);
    try {
      // An empty floor only waits for the module to be ready.
      let reply = answer(worker);
      worker.postMessage({ job: 'floor', input: new Blob([]), outputSize: 0 });
      let data = await reply;
      if (data.type !== 'done') return data;
      const ready = performance.now();
      reply = answer(worker);
      worker.postMessage({ job, input, perline, gap, outputSize });
      data = await reply;
      const ms = performance.now() - ready;
      if (data.type !== 'done') return { type: 'error', message: data.message };
      // A Blob the browser could not keep has its size but cannot be read;
      // an output kept in memory comes as its pieces.
      const { output } = data;
      if (output instanceof Blob) await output.slice(-1).arrayBuffer();
      const made = output instanceof Blob ? output.size
        : output.pieces.reduce((sum, piece) => sum + piece.byteLength, 0);
      return { type: 'done', ms, startMs: ready - started, outputSize: made };
    } finally {
      worker.terminate();
    }
  };
  // The browser keeps every output until the page lets go of its Blob,
  // which a page with so little on its own heap may not do for long: run
  // after run, the outputs would fill the browser's memory for Blobs, as no
  // page that runs one job at a time fills it. The browser frees them in
  // its own process, on the same cores: it gets a moment for that before
  // the next run.
  window.benchmarkCollect = (settleMs) => {
    gc();
    return new Promise((resolve) => setTimeout(resolve, settleMs));
  };
}

// Put into the page before #file is set: window.firstScreen resolves with
// the milliseconds from the change event, caught before the page's own
// handler, to the moment #strip says its first screen is drawn.
function awaitFirstScreen() {
  window.firstScreen = new Promise((resolve) => {
    let chosen = null;
    window.addEventListener('change', (event) => {
      if (event.target.id === 'file' && chosen === null) chosen = performance.now();
    }, { capture: true });
    const strip = document.getElementById('strip');
    new MutationObserver(() => {
      if (chosen !== null && strip.hasAttribute('data-drawn')) {
        resolve(performance.now() - chosen);
      }
    }).observe(strip, { attributes: true, attributeFilter: ['data-drawn'] });
    const problem = document.getElementById('problem');
    new MutationObserver(() => {
      if (!problem.hidden) resolve(`the page shows a problem: ${problem.textContent}`);
    }).observe(problem, { attributes: true, childList: true, subtree: true });
  });
}

// A job of 64 MiB takes about a second here: one that has not answered in
// two minutes never will, and the script says so rather than waiting on.
function within(promise, what, ms = 120000) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: no answer in ${ms / 1000} s`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

function ready(page) {
  return page.waitForSelector('body[data-ready="yes"]', { state: 'attached', timeout: 30000 });
}

async function openPage(browser, url) {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.goto(url);
  await ready(page);
  return { page, problems };
}

// Put into the page: a listing typed into the box, and for every keydown
// in it from then on, the milliseconds to the picture drawn after it and
// to the frame after that, in window.keyLog.
function typeListing(bytes) {
  const line = '123456  234567  345670  456701  567012  670123  701234  012345  123456  \n\n';
  const area = document.getElementById('text');
  area.focus();
  area.value = line.repeat(Math.floor(bytes / line.length));
  area.dispatchEvent(new Event('input'));
  window.keyLog = [];
  let t0 = 0;
  area.addEventListener('keydown', () => { t0 = performance.now(); }, { capture: true });
  new MutationObserver(() => {
    if (t0 === 0) return;
    const start = t0;
    t0 = 0;
    const drawn = performance.now() - start;
    requestAnimationFrame(() => window.keyLog.push([drawn, performance.now() - start]));
  }).observe(document.getElementById('strip'), { attributes: true, attributeFilter: ['data-pictures'] });
}

// Types over digits in the middle of the listing, count times: each
// keystroke replaces a digit chosen just before it, so that the listing
// stays one and its tape keeps its size.
async function measureEditor(page, count) {
  await page.evaluate(typeListing, kEditorListingBytes);
  await page.waitForFunction(() => /^Done/.test(document.getElementById('status').textContent));
  for (let i = 0; i < count; ++i) {
    await page.evaluate((n) => {
      const starts = page.text.lineStarts();
      const at = starts[Math.floor(starts.length / 2) + 2 * (n % 50)] + 3;
      page.text.select(at, at + 1);
    }, i);
    await page.keyboard.press(String(i % 8));
    await page.waitForFunction((n) => window.keyLog.length > n, i);
  }
  const log = await page.evaluate(() => window.keyLog);
  const median = (values) => values.slice().sort((a, b) => a - b)[values.length >> 1] / 1000;
  if (!/^Done/.test(await page.textContent('#status'))) throw new Error('the listing typed over stopped');
  return {
    drawn: median(log.map(([drawn]) => drawn)),
    shown: median(log.map(([, shown]) => shown)),
    slowest: Math.max(...log.map(([, shown]) => shown)) / 1000,
    count: log.length,
  };
}

function table(rows) {
  const widths = rows[0].map((_, i) => Math.max(...rows.map((row) => row[i].length)));
  const padded = (cell, i) => (i === 0 ? cell.padEnd(widths[i]) : cell.padStart(widths[i]));
  return rows.map((row) => row.map(padded).join('  ')).join('\n');
}

(async () => {
  const present = jobs.filter((job) => fs.existsSync(path.join(inputs, job.file)));
  const failures = [];

  // The native program first, alone on the machine.
  for (const job of present) {
    const file = path.join(inputs, job.file);
    job.inputSize = fs.statSync(file).size;
    job.outputSize = await nativeOutputSize(job.native, file);
    job.nativeSeconds = least(Array.from({ length: runs }, () => nativeSeconds(job.native, file)));
  }

  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--js-flags=--expose-gc'],
  });
  try {
    const url = `file://${path.resolve(webDir, 'index.html')}`;
    const { page, problems } = await openPage(browser, url);
    await page.evaluate(() => {
      const files = document.createElement('input');
      files.type = 'file';
      files.multiple = true;
      files.id = 'benchmark-files';
      files.hidden = true;
      document.body.append(files);
    });
    // Paths, not bytes: the browser gets Files backed by the files on disk.
    await page.setInputFiles('#benchmark-files',
      present.map((job) => path.resolve(inputs, job.file)));
    await page.evaluate(installRunner, fs.readFileSync(path.join(__dirname, 'page_floors_worker.js'), 'utf8'));

    const starts = [];
    for (const job of present) {
      const { file, outputSize } = job;
      const request = { job: job.job, file, perline: 8, gap: 1, outputSize };
      const settleMs = job.outputSize >= 16 << 20 ? 250 : 0;
      const worker = [];
      const floor = [];
      const before = [];
      // In turn, so that whatever slows the machine slows both alike.
      for (let i = 0; i < runs; ++i) {
        const ran = await within(page.evaluate((r) => window.benchmarkRun(r), request),
          `${job.name} on ${job.file}`);
        await page.evaluate((ms) => window.benchmarkCollect(ms), settleMs);
        if (ran.type !== 'done') {
          failures.push(`${job.name} on ${job.file}: the worker reported an error: ${ran.message}`);
          break;
        }
        if (ran.outputSize !== job.outputSize) {
          failures.push(`${job.name} on ${job.file}: the page made ${ran.outputSize} bytes, ` +
            `the native program ${job.outputSize}`);
          break;
        }
        worker.push(ran.ms / 1000);
        starts.push(ran.startMs / 1000);
        const floored = await within(
          page.evaluate((r) => window.benchmarkRun({ ...r, job: 'floor' }), request),
          `the floor for ${job.name} on ${job.file}`);
        await page.evaluate((ms) => window.benchmarkCollect(ms), settleMs);
        if (floored.type !== 'done' || floored.outputSize !== job.outputSize) {
          failures.push(`the floor for ${job.name} on ${job.file} failed: ` +
            `${floored.message || `${floored.outputSize} bytes`}`);
          break;
        }
        floor.push(floored.ms / 1000);
        const old = await within(
          page.evaluate((r) => window.benchmarkRun({ ...r, job: 'floor-slices' }), request),
          `the floor before for ${job.name} on ${job.file}`);
        await page.evaluate((ms) => window.benchmarkCollect(ms), settleMs);
        if (old.type !== 'done' || old.outputSize !== job.outputSize) {
          failures.push(`the floor before for ${job.name} on ${job.file} failed: ` +
            `${old.message || `${old.outputSize} bytes`}`);
          break;
        }
        before.push(old.ms / 1000);
      }
      job.workerSeconds = worker.length === runs ? least(worker) : NaN;
      job.floorSeconds = floor.length === runs ? least(floor) : NaN;
      job.beforeSeconds = before.length === runs ? least(before) : NaN;
    }

    // The first screen of a tape of the full size, the page loaded afresh
    // each time, while its worker decodes the whole tape beside it.
    const tape = path.resolve(inputs, 'text.tape');
    const screens = [];
    for (let i = 0; i < runs && fs.existsSync(tape); ++i) {
      await page.reload();
      await ready(page);
      await page.evaluate(awaitFirstScreen);
      await page.setInputFiles('#file', tape);
      const ms = await within(page.evaluate(() => window.firstScreen),
        'the first screen of text.tape');
      if (typeof ms !== 'number') {
        failures.push(`opening text.tape: ${ms}`);
        break;
      }
      screens.push(ms / 1000);
    }
    // The editor: a listing of 1 MiB typed in, a digit of a word in its
    // middle chosen and typed over, again and again; from each keydown to
    // the frame after the picture of the new tape is drawn.
    await page.reload();
    await ready(page);
    const editor = await within(measureEditor(page, runs < 5 ? 9 : 41), 'the editor');
    if (problems.length > 0) failures.push(`the page threw: ${problems.join('; ')}`);
    await page.close();

    const f = (x) => (Number.isFinite(x) ? `${x.toFixed(3)} s` : '-');
    const mib = (bytes) => `${(bytes / 2 ** 20).toFixed(1)} MiB`;
    console.log(`The page in Chromium ${browser.version()}, headless, opened from file://; ` +
      `least of ${runs} runs, each in a new worker once tapewise.js is ready`);
    console.log(`processor: ${processor()} (${os.availableParallelism ? os.availableParallelism() : os.cpus().length} cores to run on); native program ` +
      `${path.relative(process.cwd(), program)}, kernel ${nativeKernel()}, output to /dev/null`);
    const rows = [['job', 'input', 'worker', 'floor', 'to floor', 'goal', 'floor before', 'to before',
      'goal', 'native', 'met']];
    const times = (x) => (Number.isFinite(x) ? `${x.toFixed(2)}x` : '-');
    for (const job of present) {
      const ratio = job.workerSeconds / job.floorSeconds;
      const toBefore = job.workerSeconds / job.beforeSeconds;
      const known = Number.isFinite(ratio) && Number.isFinite(toBefore);
      rows.push([`${job.name} (${job.file})`, mib(job.inputSize), f(job.workerSeconds),
        f(job.floorSeconds), times(ratio), `<= ${job.goal}x`, f(job.beforeSeconds), times(toBefore),
        `<= ${kBeforeGoal}x`, f(job.nativeSeconds),
        known ? (ratio <= job.goal && toBefore <= kBeforeGoal ? 'yes' : 'no') : '-']);
    }
    if (screens.length > 0) {
      const first = least(screens);
      rows.push(['first screen (text.tape)', mib(fs.statSync(tape).size), f(first), '', '',
        `<= ${kFirstScreenGoal} s`, '', '', '', '', first <= kFirstScreenGoal ? 'yes' : 'no']);
    }
    console.log(table(rows));
    console.log(`the editor, a listing of ${mib(kEditorListingBytes)}: from a keystroke to its tape ` +
      `drawn ${(editor.drawn * 1000).toFixed(1)} ms, on the screen ${(editor.shown * 1000).toFixed(1)} ms ` +
      `(median of ${editor.count} keystrokes; slowest on the screen ${(editor.slowest * 1000).toFixed(1)} ms)`);
    if (starts.length > 0) {
      console.log(`a worker's start, until tapewise.js is ready (not in the times above): ` +
        `${f(least(starts))} at least`);
    }
    console.log('the goals are for the 64 MiB inputs; on smaller ones the fixed costs weigh more');
  } finally {
    await browser.close();
  }
  if (failures.length > 0) {
    for (const failure of failures) console.error(`page_in_chromium: ${failure}`);
    process.exit(1);
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
