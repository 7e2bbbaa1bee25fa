// What the page's tests share: Debian's chromium driven through
// playwright-core, the page opened from disk, and the program and the
// library to hold the page to.
//
//   TAPEWISE_PAGE=build/wasm/web/index.html TAPEWISE_PROGRAM=build/default/tapewise \
//     node --test tests/web/page/
//
// Expected bytes come from the program (TAPEWISE_PROGRAM, with
// tapewise-unlist beside it) or the library (tapewise.js beside the page,
// under node); expected words, places and counts are written out in the
// tests.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { chromium } = require('playwright-core');

const root = path.join(__dirname, '..', '..', '..');
const pagePath = path.resolve(process.env.TAPEWISE_PAGE || path.join(root, 'build/wasm/web/index.html'));
const program = path.resolve(process.env.TAPEWISE_PROGRAM || path.join(root, 'build/default/tapewise'));
const unlistProgram = path.join(path.dirname(program), 'tapewise-unlist');
const webDir = path.dirname(pagePath);
const tapewise = require(path.join(webDir, 'tapewise.js'));
const example = (name) => path.join(root, 'examples', name);
// Users' browsers may be elsewhere; Debian's is here.
const browserPath = process.env.TAPEWISE_CHROMIUM || '/usr/bin/chromium';

const run = (args, input) => execFileSync(program, args, { input, maxBuffer: 1 << 30 });
const unlist = (input) => execFileSync(unlistProgram, [], { input, maxBuffer: 1 << 30 });

// The page's own files: all it may ask for, besides the Blobs it makes.
const ownFiles = () => fs.readdirSync(webDir).filter((name) => /\.(html|css|js)$/.test(name))
  .map((name) => pathToFileURL(path.join(webDir, name)).href);

let browser = null;
let scratchDir = null;
async function start() {
  if (browser === null) {
    await tapewise.ready;
    browser = await chromium.launch({ executablePath: browserPath, args: ['--no-sandbox'] });
  }
}
async function stop() {
  if (browser !== null) await browser.close();
  if (scratchDir !== null) fs.rmSync(scratchDir, { recursive: true, force: true });
  browser = null;
  scratchDir = null;
}
// A file of the test's, in a folder that goes when the tests end.
function scratch(name, bytes) {
  if (scratchDir === null) scratchDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tapewise-page-'));
  const file = path.join(scratchDir, name);
  if (bytes !== undefined) fs.writeFileSync(file, bytes);
  return file;
}

// A fresh page from disk, with every request it makes kept, and every
// error it throws: after the test, it has asked for nothing but its own
// files, and thrown nothing.
async function openPage(t, { viewport = { width: 1280, height: 800 }, before: init } = {}) {
  await start();
  const context = await browser.newContext({ viewport, acceptDownloads: true });
  const page = await context.newPage();
  if (init) await page.addInitScript(init);
  page.requests = [];
  page.errors = [];
  page.on('request', (request) => page.requests.push(request.url()));
  // What the page's policy stops never leaves it.
  page.on('requestfailed', (request) => {
    if (request.failure().errorText === 'csp') {
      page.requests.splice(page.requests.indexOf(request.url()), 1);
    }
  });
  page.on('pageerror', (error) => page.errors.push(error.message));
  // Every worker the page starts, counted.
  page.workersStarted = 0;
  page.on('worker', () => { page.workersStarted += 1; });
  // Waiting on the page ends at its first error.
  page.failed = new Promise((resolve, reject) => page.on('pageerror', reject));
  page.failed.catch(() => {});
  t.after(async () => {
    const own = ownFiles();
    for (const url of page.requests) {
      assert.ok(own.includes(url) || url.startsWith('blob:'), `the page asked for ${url}`);
    }
    assert.deepEqual(page.errors, []);
    await context.close();
  });
  await page.goto(pathToFileURL(pagePath).href);
  return page;
}

const ready = (page) => page.waitForSelector('body[data-ready=yes]');

const status = (page) => page.textContent('#status');

// Waits until the job in hand is done, or stopped.
async function settled(page) {
  await Promise.race([page.failed, page.waitForFunction(() =>
    /^(Done|Stopped)/.test(document.getElementById('status').textContent))]);
}

// Waits until the status changes from what it is, and the job settles.
async function settledAfter(page, change) {
  await page.evaluate(() => { document.getElementById('status').textContent = ''; });
  await change();
  await settled(page);
}

async function openFile(page, file) {
  await ready(page);
  await settledAfter(page, () => page.setInputFiles('#file', file));
}

// A download of a big output takes the browser a while to write, longer on
// a machine the rest of the suite keeps busy: timeout is in milliseconds.
async function download(page, selector = '#download', timeout = 30000) {
  const [saved] = await Promise.all([page.waitForEvent('download', { timeout }), page.click(selector)]);
  return { name: saved.suggestedFilename(), bytes: fs.readFileSync(await saved.path()) };
}

const problem = (page) => page.$eval('#problem', (p) => (p.hidden ? '' : p.textContent));
const frameText = (page) => page.textContent('#frame');
const text = (page) => page.inputValue('#text');

// The frame the mouse points at, by its row in the picture's view.
async function pointAt(page, row) {
  const box = await page.$eval('#strip', (strip) => {
    const r = strip.getBoundingClientRect();
    return { x: r.x, y: r.y };
  });
  // The columns' names take the first row; frames are 20 pixels high.
  await page.mouse.move(box.x + 100, box.y + 1 + 20 + row * 20 + 10);
}

// The mouse on character k of the box, found by where the page itself
// draws a mark of one character there.
async function pointAtChar(page, line, column) {
  const at = await page.$eval('#text', (area, [l, c]) => {
    const style = getComputedStyle(area);
    const g = document.createElement('canvas').getContext('2d');
    g.font = `${style.fontSize} ${style.fontFamily}`;
    const width = g.measureText('0'.repeat(100)).width / 100;
    const r = area.getBoundingClientRect();
    return {
      x: r.x + parseFloat(style.paddingLeft) + (c - 1 + 0.5) * width - area.scrollLeft,
      y: r.y + parseFloat(style.paddingTop) + (l - 1 + 0.5) * parseFloat(style.lineHeight) - area.scrollTop,
    };
  }, [line, column]);
  await page.mouse.move(at.x, at.y);
}

// The marks the page draws in the box, of a kind ('linked' or 'error'):
// where each starts (line and column from 1) and the characters it covers.
async function marks(page, kind) {
  return page.$$eval(`#text-marks .mark.${kind}`, (all) => all.map((mark) => {
    const text = document.getElementById('text').value;
    return {
      line: Number(mark.dataset.line),
      column: Number(mark.dataset.column),
      text: text.slice(Number(mark.dataset.from), Number(mark.dataset.to)),
    };
  }));
}

// The frames the picture marks for the text, as { from, to }, or null.
const linkedFrames = (page) => page.evaluate(() => page.tape.linked);

// The colour of the tape's own paper beside a row's holes, as drawn.
async function paperAt(page, row) {
  return page.$eval('#canvas', (canvas, r) => {
    const ratio = window.devicePixelRatio || 1;
    const left = Number(canvas.dataset.paperLeft) + 2;
    const pixel = canvas.getContext('2d')
      .getImageData(Math.round(left * ratio), Math.round((20 + r * 20 + 2) * ratio), 1, 1).data;
    return [...pixel.slice(0, 3)];
  }, row);
}

// The report's counts, as { name: number }, by the library's names.
async function counts(page) {
  return page.$$eval('#counts tr', (rows) => Object.fromEntries(rows.map((row) =>
    [row.dataset.count, Number(row.cells[1].textContent.replace(/,/g, ''))])));
}

// Whether every worker of the page has ended, within ten seconds (a
// worker ended goes from the list a moment later, longer on a busy
// machine).
async function workersGone(page) {
  for (let i = 0; i < 200 && page.workers().length > 0; ++i) await page.waitForTimeout(50);
  return page.workers().length === 0;
}

// Whether what change does starts no worker, and so no job.
async function noJobFrom(page, change) {
  const before = page.workersStarted;
  await change();
  await page.waitForTimeout(300);
  return page.workersStarted === before;
}

// Words as the reader of program tapes takes them: three frames each, 0x80
// and six bits, the highest first.
const tapeOf = (...words) => Buffer.from(words.flatMap((w) => [0x80 | (w >> 12), 0x80 | ((w >> 6) & 0o77), 0x80 | (w & 0o77)]));

module.exports = {
  assert, fs, path, root, tapewise, example, run, unlist, openPage, ready, status, settled,
  settledAfter, openFile, download, problem, frameText, text, pointAt, pointAtChar, marks,
  linkedFrames, paperAt, counts, tapeOf, scratch, stop, start, program, noJobFrom, workersGone,
};
