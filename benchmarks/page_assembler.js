// The page's assembler in headless Chromium, opened from disk as a user
// opens it: from a keystroke in spacewar.mac, in the box, to its tape
// drawn anew (the source assembled in the page's worker) and to the frame
// on the screen after it; and from choosing spacewar.rim to its program
// shown as source in the box (read by the worker's program reader and
// written as source). Called by benchmarks/run.sh; on its own:
//
//   node benchmarks/page_assembler.js WEB_DIR RUNS
//
// WEB_DIR is the built page (build/wasm/web). The keystroke is the median
// of RUNS * 8 + 1 keystrokes, the opening the least of RUNS, the page
// loaded afresh for each; nothing is asserted of the times, and a page
// that shows a problem or throws fails the script.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require(path.join(__dirname, '..', 'node_modules', 'playwright-core'));

const [webDir, runsArgument] = process.argv.slice(2);
if (!webDir) {
  console.error('usage: node benchmarks/page_assembler.js WEB_DIR RUNS');
  process.exit(2);
}
const runs = Math.max(1, Number(runsArgument || 5));
const spacewar = path.join(__dirname, '..', 'tests', 'data', 'spacewar');
const kKeystrokeGoalMs = 100;
const kSourceGoalMs = 500;

function processor() {
  const text = fs.readFileSync('/proc/cpuinfo', 'utf8');
  const field = (name) => (text.match(new RegExp(`^${name}\\s*:\\s*(.*)$`, 'm')) || [])[1] || '?';
  return `${field('model name')}, family ${field('cpu family')} model ${field('model')}`;
}

function within(promise, what, ms = 60000) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: no answer in ${ms / 1000} s`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

async function freshPage(page, url) {
  await page.goto(url);
  await page.waitForSelector('body[data-ready="yes"]', { state: 'attached', timeout: 30000 });
}

// Put into the page: for every keydown in the box from then on, the
// milliseconds to the picture of a new tape drawn after it, and to the
// frame after that, in window.keyLog. A picture drawn again of the same
// tape (the caret's frames marked) is not the new tape.
function logKeystrokes() {
  window.keyLog = [];
  let t0 = 0;
  let frames = page.tape.frames;
  document.getElementById('text').addEventListener('keydown', () => { t0 = performance.now(); }, { capture: true });
  new MutationObserver(() => {
    if (t0 === 0 || page.tape.frames === frames) return;
    frames = page.tape.frames;
    const start = t0;
    t0 = 0;
    const drawn = performance.now() - start;
    requestAnimationFrame(() => window.keyLog.push([drawn, performance.now() - start]));
  }).observe(document.getElementById('strip'), { attributes: true, attributeFilter: ['data-pictures'] });
}

// Types over the last digit of "law i 41" (line 75, the number of
// torpedoes), 0 to 7 in turn: each keystroke a new word, and a new tape
// of the same size.
async function measureKeystrokes(page, count) {
  await page.setInputFiles('#file', path.join(spacewar, 'spacewar.mac'));
  await page.waitForFunction(() => /^Done/.test(document.getElementById('status').textContent));
  await page.evaluate(logKeystrokes);
  for (let i = 0; i < count; ++i) {
    await page.evaluate(() => {
      const at = page.text.lineStarts()[74] + 'tno,6,\tlaw i 4'.length;
      page.text.select(at, at + 1);
    });
    await page.keyboard.press(String((i + 2) % 8));
    await page.waitForFunction((n) => window.keyLog.length > n, i);
  }
  if (!/^Done/.test(await page.textContent('#status'))) throw new Error('spacewar.mac typed in did not assemble');
  const log = await page.evaluate(() => window.keyLog);
  const median = (values) => values.slice().sort((a, b) => a - b)[values.length >> 1];
  return {
    drawn: median(log.map(([drawn]) => drawn)),
    shown: median(log.map(([, shown]) => shown)),
    slowest: Math.max(...log.map(([, shown]) => shown)),
    count: log.length,
  };
}

// Put into the page before #file is set: window.sourceShown resolves with
// the milliseconds from the change event to the source in the box, and
// offered for download.
function awaitSource() {
  window.sourceShown = new Promise((resolve) => {
    let chosen = null;
    window.addEventListener('change', (event) => {
      if (event.target.id === 'file' && chosen === null) chosen = performance.now();
    }, { capture: true });
    const controls = document.getElementById('source-controls');
    new MutationObserver(() => {
      if (chosen !== null && !controls.hidden && page.text.value.startsWith('source of spacewar.rim')) {
        resolve(performance.now() - chosen);
      }
    }).observe(controls, { attributes: true, attributeFilter: ['hidden'] });
  });
}

(async () => {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
  const problems = [];
  let keystrokes;
  const openings = [];
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    page.on('pageerror', (error) => problems.push(error.message));
    const url = `file://${path.resolve(webDir, 'index.html')}`;
    await freshPage(page, url);
    keystrokes = await within(measureKeystrokes(page, runs * 8 + 1), 'typing in spacewar.mac');
    for (let i = 0; i < runs; ++i) {
      await freshPage(page, url);
      await page.evaluate(awaitSource);
      await page.setInputFiles('#file', path.join(spacewar, 'spacewar.rim'));
      openings.push(await within(page.evaluate(() => window.sourceShown), 'spacewar.rim as source'));
    }
    const problem = await page.$eval('#problem', (p) => (p.hidden ? '' : p.textContent));
    if (problem !== '') problems.push(problem);
  } finally {
    await browser.close();
  }
  const cores = os.availableParallelism ? os.availableParallelism() : os.cpus().length;
  console.log(`The page's assembler in Chromium, headless, opened from file://; processor: ${processor()} ` +
    `(${cores} cores to run on)`);
  const ms = (x) => `${x.toFixed(1)} ms`;
  const sourceMs = Math.min(...openings);
  console.log(`a keystroke in spacewar.mac to its tape drawn anew: ${ms(keystrokes.drawn)}, on the screen ` +
    `${ms(keystrokes.shown)} (goal <= ${kKeystrokeGoalMs} ms: ${keystrokes.shown <= kKeystrokeGoalMs ? 'met' : 'not met'}; ` +
    `median of ${keystrokes.count} keystrokes, slowest ${ms(keystrokes.slowest)})`);
  console.log(`spacewar.rim chosen to its source shown: ${ms(sourceMs)} (goal <= ${kSourceGoalMs} ms: ` +
    `${sourceMs <= kSourceGoalMs ? 'met' : 'not met'}; least of ${openings.length})`);
  if (problems.length > 0) {
    for (const problem of problems) console.error(`page_assembler: ${problem}`);
    process.exit(1);
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
