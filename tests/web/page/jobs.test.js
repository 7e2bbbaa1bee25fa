// The page in a real browser, driven as a user drives it: Debian's
// chromium, opened from disk, through playwright-core.
//
//   TAPEWISE_PAGE=build/wasm/web/index.html TAPEWISE_PROGRAM=build/default/tapewise \
//     node --test tests/web/page/
//
// Expected bytes come from the program (TAPEWISE_PROGRAM) or the library
// (tapewise.js beside the page, under node); expected meanings and counts
// are written out. The test of the screenshot writes
// web/page/screenshot-hello.png afresh, which the README shows.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { chromium } = require('playwright-core');

const root = path.join(__dirname, '..', '..', '..');
const pagePath = path.resolve(process.env.TAPEWISE_PAGE || path.join(root, 'build/wasm/web/index.html'));
const program = path.resolve(process.env.TAPEWISE_PROGRAM || path.join(root, 'build/default/tapewise'));
const webDir = path.dirname(pagePath);
const tapewise = require(path.join(webDir, 'tapewise.js'));
const example = (name) => path.join(root, 'examples', name);

const run = (args, input) => execFileSync(program, args, { input, maxBuffer: 1 << 30 });

let browser;
let scratch;
before(async () => {
  await tapewise.ready;
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tapewise-page-'));
});
after(async () => {
  await browser.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

// The page's own scripts, which it loads beside tapewise.js.
const kPageScripts = ['page_state.js', 'words.js', 'problems.js', 'guess.js', 'opening.js',
  'running.js', 'result.js', 'damage_report.js', 'program_panel.js', 'tape_frames.js', 'frame_words.js',
  'tape_view.js', 'picture.js', 'wiring.js'];

// A fresh page from disk, with every request it makes kept, and every
// error it throws.
async function openPage(t, { viewport = { width: 1100, height: 900 }, before: init } = {}) {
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
  // Waiting on the page ends at its first error.
  page.failed = new Promise((resolve, reject) => page.on('pageerror', reject));
  page.failed.catch(() => {});
  t.after(async () => {
    // Nothing but the page's own files, and the Blobs it makes, is asked for.
    const own = ['index.html', 'page.css', 'tapewise.js', 'tapewise_worker.js', ...kPageScripts]
      .map((name) => pathToFileURL(path.join(webDir, name)).href);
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

// Waits until the job in hand is done, or stopped with a problem.
async function settled(page) {
  await Promise.race([page.failed, page.waitForFunction(() =>
    /^(Done|Stopped)/.test(document.getElementById('status').textContent))]);
}

async function openFile(page, file) {
  await ready(page);
  await page.setInputFiles('#file', file);
  await settled(page);
}

async function download(page) {
  const [saved] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  return { name: saved.suggestedFilename(), bytes: fs.readFileSync(await saved.path()) };
}

const problem = (page) => page.$eval('#problem', (p) => (p.hidden ? '' : p.textContent));
const frameText = (page) => page.textContent('#frame');

// The frame the mouse points at, by its row in the picture.
async function pointAt(page, frame) {
  const box = await page.$eval('#strip', (strip) => {
    strip.scrollIntoView();
    const r = strip.getBoundingClientRect();
    return { x: r.x, y: r.y };
  });
  // The columns' names take the first row; frames are 20 pixels high.
  await page.mouse.move(box.x + 100, box.y + 1 + 20 + frame * 20 + 10);
}

// The colour of the tape's own paper beside frame's holes, as drawn.
async function paperAt(page, frame) {
  return page.$eval('#canvas', (canvas, row) => {
    const ratio = window.devicePixelRatio || 1;
    const left = Number(canvas.dataset.paperLeft) + 2;
    const pixel = canvas.getContext('2d')
      .getImageData(Math.round(left * ratio), Math.round((20 + row * 20 + 2) * ratio), 1, 1).data;
    return [...pixel.slice(0, 3)];
  }, frame);
}

test('hello.tape opened through the file input: its text, its picture, a frame pointed at, the download', async (t) => {
  const page = await openPage(t);
  await openFile(page, example('hello.tape'));
  assert.match(await page.textContent('#guess'), /tape to text/);
  assert.equal(await page.$eval('#job', (job) => job.value), 'decode');
  const expected = run(['-a'], fs.readFileSync(example('hello.tape')));
  assert.equal(await page.textContent('#result'), expected.toString('latin1'));
  assert.match(expected.toString(), /^Hello from the PDP-1!\n/);
  await page.waitForSelector('#strip[data-drawn]');
  // The tape starts bc 38: a shift to upper case, then H.
  await pointAt(page, 1);
  assert.equal(await frameText(page), 'Frame 1: byte 0x38, octal 070, binary 00111000. ' +
    'Tape to text: character "H". Listing: dot.');
  await pointAt(page, 0);
  assert.match(await frameText(page), /^Frame 0: byte 0xbc, octal 274, binary 10111100\. Tape to text: shift to upper case\./);
  const saved = await download(page);
  assert.equal(saved.name, 'hello.txt');
  assert.deepEqual(saved.bytes, expected);
  assert.equal(await problem(page), '');
});

test('hello.tape dropped on the page gives the same', async (t) => {
  const page = await openPage(t);
  await ready(page);
  const bytes = [...fs.readFileSync(example('hello.tape'))];
  const dataTransfer = await page.evaluateHandle((tape) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(tape)], 'hello.tape'));
    return transfer;
  }, bytes);
  await page.dispatchEvent('#drop', 'drop', { dataTransfer });
  await settled(page);
  assert.equal(await page.textContent('#result'), run(['-a'], Buffer.from(bytes)).toString('latin1'));
  assert.equal((await download(page)).name, 'hello.txt');
});

test('words.tape: its words and skipped frame, other perline and gap, a word edited and read back', async (t) => {
  const page = await openPage(t);
  const tape = fs.readFileSync(example('words.tape'));
  await openFile(page, example('words.tape'));
  assert.equal(await page.$eval('#job', (job) => job.value), 'list');
  assert.equal(await page.textContent('#result'), run([], tape).toString('latin1'));
  assert.match(await page.textContent('#result'), /010203 {2}123456 {2}777777/);
  await page.waitForSelector('#strip[data-drawn]');

  // The skipped frame, 0xff, is drawn on paper of another colour, and the
  // report's Next moves to it.
  const skipped = tape.indexOf(0xff);
  assert.ok(skipped > 0);
  assert.notDeepEqual(await paperAt(page, skipped), await paperAt(page, skipped - 1));
  assert.deepEqual(await paperAt(page, skipped - 1), await paperAt(page, skipped - 2));
  await page.click('#counts tr:has-text("skipped") button');
  await page.waitForFunction((at) => document.getElementById('frame').textContent.startsWith(`Frame ${at}:`), skipped);
  assert.equal(await frameText(page), `Frame ${skipped}: byte 0xff, octal 377, binary 11111111. ` +
    'Tape to text: bad parity, dropped. Listing: skipped.');
  // The first word's frames, moved to with the keyboard.
  await page.focus('#strip');
  await page.keyboard.press('Home');
  const first = tape.indexOf(0x81);
  for (let i = 0; i < first + 1; ++i) await page.keyboard.press('ArrowDown');
  assert.match(await frameText(page), /^Frame \d+: byte 0x82, .* Listing: word, second frame of word 0, digits 02\.$/);

  for (const [perline, gap] of [[3, 0], [1, 2], [0, 0]]) {
    // Each number is taken when Enter is pressed in it, and runs the job.
    await page.fill('#perline', String(perline));
    await page.press('#perline', 'Enter');
    await settled(page);
    await page.fill('#gap', String(gap));
    await page.press('#gap', 'Enter');
    await settled(page);
    assert.equal(await page.textContent('#result'), run([String(perline), String(gap)], tape).toString('latin1'),
      `perline ${perline}, gap ${gap}`);
  }

  await page.click('#reuse');
  const edited = (await page.inputValue('#typed')).replace('123456', '765432');
  assert.notEqual(edited, await page.inputValue('#typed'));
  await page.fill('#typed', edited);
  await page.waitForFunction(() => document.getElementById('guess').textContent.includes('the typed text'));
  assert.equal(await page.$eval('#job', (job) => job.value), 'unlist');
  await settled(page);
  const saved = await download(page);
  assert.equal(saved.name, 'typed.tape');
  assert.deepEqual([...saved.bytes], [...tapewise.unlist(edited)]);
  // 765432 as its frames: 0x80 with two octal digits each.
  assert.ok(saved.bytes.includes(Buffer.from([0x80 | 0o76, 0x80 | 0o54, 0x80 | 0o32])));
});

test('a worn tape: the damage report gives the library\'s counts, and steps to the frames', async (t) => {
  const page = await openPage(t);
  const tape = fs.readFileSync(example('worn.tape'));
  await openFile(page, example('worn.tape'));
  const report = await page.$$eval('#counts tr', (rows) =>
    Object.fromEntries(rows.map((row) => [row.cells[0].textContent, Number(row.cells[1].textContent.replace(/,/g, ''))])));
  const counts = {};
  tapewise.decode(tape, { counts });
  assert.deepEqual(report, Object.fromEntries(Object.entries(counts).map(([k, v]) => [k.replace(/_/g, ' '), v])));
  // Written out: 22 frames, one worn to bad parity (0xa3), one to bit 6
  // (0xe6), three blank.
  assert.equal(report['input frames'], 22);
  assert.equal(report['bad parity frames'], 1);
  assert.equal(report['bit6 frames'], 1);
  assert.equal(report['blank frames'], 3);
  await page.click('#counts tr:has-text("bad parity frames") button');
  await page.waitForFunction(() => document.getElementById('frame').textContent.startsWith('Frame 7:'));
  assert.match(await frameText(page), /byte 0xa3, .* Tape to text: bad parity, dropped\./);
  // The only one: Next finds it again, from the start.
  await page.click('#counts tr:has-text("bad parity frames") button');
  await page.waitForFunction(() => document.getElementById('step-status').textContent === 'From the start again.');
  assert.match(await frameText(page), /^Frame 7:/);
  await page.click('#counts tr:has-text("blank frames") button');
  await page.waitForFunction(() => document.getElementById('frame').textContent.startsWith('Frame 21:'));
  // After the last blank frame, the first again.
  await page.click('#counts tr:has-text("blank frames") button');
  await page.waitForFunction(() => document.getElementById('frame').textContent.startsWith('Frame 0:'));
});

// Every label the library gives a frame meaning reworded, once the page
// has started: the page still marks and steps through the same frames,
// for it goes by the meanings' ids, and shows the new words.
function rewordLabels() {
  document.addEventListener('DOMContentLoaded', () => tapewise.ready.then(() => {
    for (const labels of [tapewise.textMeanings, tapewise.listMeanings]) {
      labels.forEach((label, i) => { labels[i] = `reworded ${i}`; });
    }
  }));
}

test('with every frame meaning reworded, the page marks and steps through the same frames', async (t) => {
  const page = await openPage(t, { before: rewordLabels });
  const tapes = [
    // worn.tape: frame 7 worn to bad parity (0xa3); frames 0, 1 and 21
    // blank, whose Next goes round from the last to the first.
    { file: 'worn.tape', marked: 7, unmarked: 6,
      steps: [['bad parity frames', 7], ['bad parity frames', 7], ['blank frames', 21], ['blank frames', 0]] },
    // words.tape: its one skipped frame, 0xff, after a word's first frame.
    { file: 'words.tape', marked: 23, unmarked: 22, steps: [['skipped frames', 23], ['skipped frames', 23]] },
  ];
  for (const { file, marked, unmarked, steps } of tapes) {
    await openFile(page, example(file));
    await page.waitForSelector('#strip[data-drawn]');
    for (const [count, frame] of steps) {
      await page.click(`#counts tr:has-text("${count}") button`);
      await page.waitForFunction((at) => document.getElementById('frame').textContent.startsWith(`Frame ${at}:`), frame);
      assert.match(await frameText(page), /reworded \d+/, `${file}, ${count}`);
    }
    // The frame marked on paper of the damage's colour, unlike one beside it.
    assert.notDeepEqual(await paperAt(page, marked), await paperAt(page, unmarked), file);
  }
  assert.equal(await problem(page), '');
});

// Bad input of every kind gives the program's bytes, or its error in words.
test('bad input: an image, an empty file, text that is not ASCII, a listing with a typo', async (t) => {
  const cases = [
    // A PNG's first bytes: a binary tape, listed.
    { name: 'picture.png', bytes: Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0x0d, 0x49, 0x48, 0x44, 0x52]), job: 'list', args: [] },
    { name: 'empty.txt', bytes: Buffer.alloc(0), job: 'encode', args: ['-f'] },
    { name: 'café.txt', bytes: Buffer.from('naïve café, 2½ €\n'), job: 'encode', args: ['-f'] },
  ];
  const page = await openPage(t);
  await ready(page);
  for (const { name, bytes, job, args } of cases) {
    const file = path.join(scratch, name);
    fs.writeFileSync(file, bytes);
    await page.setInputFiles('#file', file);
    await page.waitForFunction((wanted) => document.getElementById('guess').textContent.includes(wanted), name);
    await settled(page);
    assert.equal(await page.$eval('#job', (select) => select.value), job, name);
    assert.equal(await problem(page), '', name);
    assert.deepEqual((await download(page)).bytes, run(args, bytes), name);
  }
  // A listing with a typo: the error with its line and column, and the
  // tape of what came before it.
  const listing = '010203  777777\n0102x3  \n';
  fs.writeFileSync(path.join(scratch, 'typo.list'), listing);
  await page.setInputFiles('#file', path.join(scratch, 'typo.list'));
  await page.waitForFunction(() => /^Stopped/.test(document.getElementById('status').textContent));
  assert.match(await problem(page), /line 2, column 5/);
  assert.deepEqual([...(await download(page)).bytes], [0x81, 0x82, 0x83, 0xbf, 0xbf, 0xbf]);
});

test('without WebAssembly, or without its SIMD, the page says so in words', async (t) => {
  for (const [init, words] of [
    [() => { delete globalThis.WebAssembly; }, /has no WebAssembly/],
    [() => { WebAssembly.validate = () => false; }, /without SIMD/],
  ]) {
    const page = await openPage(t, { before: init });
    await page.waitForFunction(() => !document.getElementById('problem').hidden);
    assert.match(await problem(page), words);
    assert.ok(await page.$eval('#file', (input) => input.disabled));
  }
});

test('the page\'s policy refuses connections, code from elsewhere, inline code and eval', async (t) => {
  const page = await openPage(t);
  await ready(page);
  const refused = await page.evaluate(async () => {
    const violations = [];
    document.addEventListener('securitypolicyviolation', (event) => violations.push(event.effectiveDirective));
    const tried = [];
    try { await fetch('http://127.0.0.1:9/'); } catch (error) { tried.push('fetch'); }
    // Code from a string, as eval takes it. (The test's own evaluate is
    // not the page's, and the policy does not bind it; a timer is.)
    setTimeout('window.ranInline = true;', 0); // eslint-disable-line no-implied-eval
    const remote = document.createElement('script');
    remote.src = 'http://127.0.0.1:9/x.js';
    document.head.append(remote);
    const inline = document.createElement('script');
    inline.textContent = 'window.ranInline = true;';
    document.head.append(inline);
    const button = document.createElement('button');
    button.setAttribute('onclick', 'window.ranInline = true;');
    document.body.append(button);
    button.click();
    await new Promise((resolve) => setTimeout(resolve, 200));
    return { violations: [...new Set(violations)].sort(), tried, ranInline: window.ranInline === true };
  });
  assert.deepEqual(refused, {
    violations: ['connect-src', 'script-src', 'script-src-attr', 'script-src-elem'],
    tried: ['fetch'],
    ranInline: false,
  });
});

test('the keyboard reaches every control, and a narrow window needs no sideways scrolling', async (t) => {
  const page = await openPage(t, { viewport: { width: 360, height: 700 } });
  await openFile(page, example('words.tape'));
  const controls = await page.$$eval('input, select, textarea, button, a[href], [tabindex]', (all) =>
    all.filter((c) => !c.disabled && c.getAttribute('tabindex') !== '-1').map((c) => c.id));
  const reached = new Set();
  for (let i = 0; i < 3 * controls.length; ++i) {
    await page.keyboard.press('Tab');
    reached.add(await page.evaluate(() => document.activeElement.id));
  }
  assert.deepEqual([...controls].filter((id) => !reached.has(id)), []);
  // Every control has a name a screen reader can say.
  const unnamed = await page.$$eval('input, select, textarea, button, a', (all) =>
    all.filter((c) => (c.labels ? c.labels.length === 0 : true) && !c.getAttribute('aria-label') &&
      c.textContent.trim() === '').map((c) => c.id));
  assert.deepEqual(unnamed, []);
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
});

// 512 MiB of random bytes, listed: about 940 MiB of listing, more than
// the browser keeps in memory, so that it must move the output to disk as
// it comes.
function bigTape() {
  const file = path.join(scratch, 'big.bin');
  if (!fs.existsSync(file)) {
    const piece = crypto.randomBytes(16 << 20);
    const out = fs.openSync(file, 'w');
    for (let i = 0; i < 32; ++i) fs.writeSync(out, piece);
    fs.closeSync(out);
  }
  return file;
}

test('a 512 MiB tape: the page stays responsive, and the whole listing is the program\'s', async (t) => {
  const page = await openPage(t);
  await ready(page);
  const file = bigTape();
  // A timer that ticks every 20 ms, and the longest it was kept waiting.
  await page.evaluate(() => {
    window.ticks = 0;
    window.longestWait = 0;
    let last = performance.now();
    setInterval(() => {
      const now = performance.now();
      window.longestWait = Math.max(window.longestWait, now - last);
      last = now;
      window.ticks += 1;
    }, 20);
  });
  await page.setInputFiles('#file', file);
  await page.waitForSelector('#strip[data-drawn]');
  const { ticks: before } = await page.evaluate(() => ({ ticks: window.ticks }));
  await page.waitForFunction(() => document.getElementById('progress').value > 0.25);
  await settled(page);
  const { ticks, longestWait } = await page.evaluate(() => ({ ticks: window.ticks, longestWait: window.longestWait }));
  assert.ok(ticks > before + 10, `the timer ticked ${ticks - before} times during the job`);
  assert.ok(longestWait < 1000, `the timer waited ${longestWait} ms`);
  assert.equal(await problem(page), '');
  // The whole listing, downloaded, is the program's.
  const saved = await download(page);
  assert.equal(saved.name, 'big.list');
  const hash = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');
  assert.equal(saved.bytes.length, Number(execFileSync('sh', ['-c', `"${program}" < "${file}" | wc -c`])));
  assert.equal(hash(saved.bytes), execFileSync('sh', ['-c', `"${program}" < "${file}" | sha256sum`]).toString().slice(0, 64));
  // The picture's last frame, half a billion frames in.
  const bytes = fs.readFileSync(file);
  const last = bytes.at(-1);
  await page.focus('#strip');
  await page.keyboard.press('End');
  await page.waitForFunction(() => /^Frame 536870911: byte/.test(document.getElementById('frame').textContent));
  assert.match(await frameText(page), new RegExp(`^Frame 536870911: byte 0x${last.toString(16).padStart(2, '0')},`));
  await page.waitForFunction(() => Number(document.getElementById('strip').dataset.drawn) > 536870800);
  // And one in the middle, gone to by its number: the view scrolls to it.
  const middle = 300000007;
  await page.fill('#goto', String(middle));
  await page.press('#goto', 'Enter');
  await page.waitForFunction((at) => document.getElementById('frame').textContent.startsWith(`Frame ${at}: byte`), middle);
  assert.match(await frameText(page), new RegExp(`: byte 0x${bytes[middle].toString(16).padStart(2, '0')},`));
  await page.waitForFunction((at) => Math.abs(Number(document.getElementById('strip').dataset.drawn) - at) < 40, middle);
});

test('Cancel stops a job', async (t) => {
  const page = await openPage(t);
  await ready(page);
  await page.setInputFiles('#file', bigTape());
  await page.waitForFunction(() => document.getElementById('progress').value > 0);
  assert.equal(page.workers().length, 1);
  await page.click('#cancel');
  assert.equal(await page.textContent('#status'), 'Cancelled.');
  // The worker is gone, not left working on.
  await page.waitForTimeout(500);
  assert.equal(page.workers().length, 0);
  const progress = await page.$eval('#progress', (p) => p.value);
  await page.waitForTimeout(1500);
  assert.equal(await page.textContent('#status'), 'Cancelled.');
  assert.equal(await page.$eval('#progress', (p) => p.value), progress);
  assert.ok(await page.$eval('#cancel', (button) => button.disabled));
  assert.equal(await page.$eval('#download', (a) => a.getAttribute('aria-disabled')), 'true');
});

// Words as the reader takes them: three frames each, 0x80 and six bits,
// the highest first.
const tapeOf = (...words) => Buffer.from(words.flatMap((w) => [0x80 | (w >> 12), 0x80 | ((w >> 6) & 0o77), 0x80 | (w & 0o77)]));

test('a program tape: what it loads, where it starts, and Next to its bad checksum', async (t) => {
  const page = await openPage(t);
  await openFile(page, example('program.rim'));
  assert.equal(await page.$eval('#job', (job) => job.value), 'load');
  assert.match(await page.textContent('#guess'), /Guessed what the tape loads: it is a program tape\./);
  assert.ok(await page.$eval('#result', (pre) => pre.hidden));
  assert.equal(await page.textContent('#loads-start'), 'It starts at 100. It loads 19 words in 1 part.');
  const rows = (table) => page.$$eval(`#${table} tbody tr`, (all) => all.map((row) => [...row.cells].map((c) => c.textContent)));
  assert.deepEqual(await rows('parts'), [['read-in part, jmp 100', '10–126', '100–125', '19', '–', '–']]);
  const memory = await rows('memory');
  assert.equal(memory.length, 19);
  assert.deepEqual(memory[0], ['0100', '220120', 'LIO 120']);
  assert.deepEqual(memory[1], ['0101', '730003', 'TYO I']);
  assert.deepEqual(memory.at(-1), ['0125', '000077', '000077']);
  assert.deepEqual(await page.$$eval('#faults li', (all) => all.map((li) => li.textContent)),
    ['None: the tape reads as a program should.']);
  assert.ok(await page.$eval('#bad-checksums', (div) => div.hidden));
  // Each word's frames say what the word is for: frame 10 starts dio 100.
  await page.waitForSelector('#strip[data-drawn]');
  await page.focus('#strip');
  await page.keyboard.press('Home');
  for (let i = 0; i < 13; ++i) await page.keyboard.press('ArrowDown');
  assert.equal(await frameText(page), 'Frame 13: byte 0x92, octal 222, binary 10010010. Tape to text: ' +
    'character "s". Listing: word, first frame (top six bits) of word 1, digits 22. ' +
    'Program: read-in part: the word a pair stores, word 220120, LIO 120.');

  // A block tape: a read-in part that loads 0 at 7751 and jumps there, a
  // block that loads 100 and 101 with its checksum wrong (010326 where its
  // words sum to 010327), another for 200 that is right, and jmp 100.
  const blocks = Buffer.concat([Buffer.alloc(3), tapeOf(0o327751, 0, 0o607751,
    0o320100, 0o320102, 0o220120, 0o730003, 0o010326,
    0o320200, 0o320201, 0o760400, 0o621002,
    0o600100)]);
  fs.writeFileSync(path.join(scratch, 'blocks.rim'), blocks);
  await page.setInputFiles('#file', path.join(scratch, 'blocks.rim'));
  await page.waitForFunction(() => document.getElementById('guess').textContent.includes('blocks.rim'));
  await settled(page);
  assert.equal(await page.$eval('#job', (job) => job.value), 'load');
  assert.equal(await page.textContent('#loads-start'), 'It starts at 100. It loads 4 words in 3 parts, with 1 fault.');
  assert.deepEqual(await rows('parts'), [
    ['read-in part, jmp 7751', '3–11', '7751–7751', '1', '–', '–'],
    ['block 1', '12–26', '100–101', '2', '010326 ✕', '010327'],
    ['block 2', '27–38', '200–200', '1', '621002', '621002'],
  ]);
  assert.deepEqual(await page.$$eval('#parts tbody tr', (all) => all.map((row) => row.className)), ['', 'damage', '']);
  assert.deepEqual(await page.$$eval('#faults li', (all) => all.map((li) => li.textContent)),
    ['Show frame 24: block 1: checksum 010326 punched, 010327 computed']);
  // Next steps to the bad checksum's first frame, and again from the start.
  await page.waitForSelector('#strip[data-drawn]');
  await page.click('#next-bad-checksum');
  await page.waitForFunction(() => document.getElementById('frame').textContent.startsWith('Frame 24:'));
  assert.match(await frameText(page), /Program: a block's checksum, which its words do not match, word 010326\.$/);
  await page.focus('#strip');
  await page.keyboard.press('End');
  await page.waitForFunction(() => document.getElementById('frame').textContent.startsWith('Frame 41:'));
  await page.click('#next-bad-checksum');
  await page.waitForFunction(() => document.getElementById('checksum-step').textContent === 'From the start again.');
  await page.waitForFunction(() => document.getElementById('frame').textContent.startsWith('Frame 24:'));
  // The report's Next for faults goes there too.
  await page.focus('#strip');
  await page.keyboard.press('Home');
  await page.waitForFunction(() => document.getElementById('frame').textContent.startsWith('Frame 0:'));
  await page.click('#counts tr:has-text("faults") button');
  await page.waitForFunction(() => document.getElementById('frame').textContent.startsWith('Frame 24:'));
  // The checksum's frames are marked, unlike the block's words before them.
  assert.notDeepEqual(await paperAt(page, 24), await paperAt(page, 23));
  assert.deepEqual(await paperAt(page, 23), await paperAt(page, 22));
  assert.equal(await problem(page), '');
});

// The wide one is the screenshot The page shows, written afresh as
// web/page/screenshot-program.png; the phone's goes to TAPEWISE_SCREENSHOTS
// (a folder), if it is set.
test('screenshots of a program tape open, wide and on a phone', async (t) => {
  const blocks = Buffer.concat([Buffer.alloc(3), tapeOf(0o327751, 0, 0o607751,
    0o320100, 0o320102, 0o220120, 0o730003, 0o010326, 0o600100)]);
  fs.writeFileSync(path.join(scratch, 'damaged.rim'), blocks);
  const shots = {
    wide: path.join(root, 'web', 'page', 'screenshot-program.png'),
    phone: path.join(process.env.TAPEWISE_SCREENSHOTS || scratch, 'screenshot-program-phone.png'),
  };
  for (const [name, viewport] of [['wide', { width: 1280, height: 800 }], ['phone', { width: 390, height: 844 }]]) {
    const page = await openPage(t, { viewport });
    await openFile(page, path.join(scratch, 'damaged.rim'));
    await page.waitForSelector('#strip[data-drawn]');
    await page.click('#next-bad-checksum');
    await page.waitForFunction(() => document.getElementById('frame').textContent.startsWith('Frame 24:'));
    await page.screenshot({ path: shots[name], fullPage: true });
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), name);
  }
});

test('the screenshot the README shows: hello.tape open', async (t) => {
  const page = await openPage(t, { viewport: { width: 1000, height: 800 } });
  await openFile(page, example('hello.tape'));
  await page.waitForSelector('#strip[data-drawn]');
  assert.equal(await problem(page), '');
  await pointAt(page, 1);
  await page.screenshot({ path: path.join(root, 'web', 'page', 'screenshot-hello.png'), fullPage: true });
});
