// MACRO source to tape, as the page does it: the source in the box,
// assembled as it is typed, the tape drawn anew; the assembler's errors
// marked at their line and column and listed; the caret's line marking its
// words' frames, and a frame marking its word's line, in the source and in
// the listing; the download, the bytes tapewise-asm punches; and a program
// tape opened, shown as source that assembles into the memory it loads.
//
// Frames are counted from the tape's layout: 240 blank frames of leader;
// with the loader, a read-in part of 29 pairs (dio, then the word, three
// frames each) that load tapewise's loader at 7741-7775, and its jmp,
// frames 240 to 416, then each block's "dio A", "dio B" and its words, and
// its checksum; read-in pairs alone (--rim), a pair of six frames for each
// word from frame 240.
'use strict';

const { test, after } = require('node:test');
const { execFileSync } = require('node:child_process');
const {
  assert, fs, path, root, tapewise, example, openPage, ready, settledAfter, download, marks,
  pointAt, stop, program,
} = require('./support');

after(stop);

const spacewarMac = path.join(root, 'tests', 'data', 'spacewar', 'spacewar.mac');
const spacewarRim = path.join(root, 'tests', 'data', 'spacewar', 'spacewar.rim');
const asm = (args) => execFileSync(path.join(path.dirname(program), 'tapewise-asm'), args, { maxBuffer: 1 << 26 });

// The box's whole text (its textarea holds only the lines about the view).
const boxText = (page) => page.evaluate(() => page.text.value);
// The tape the picture draws, its bytes.
const drawnTape = (page) => page.evaluate(async () => [...await page.tape.frames.bytes.read(0, page.tape.count)]);

async function openSource(page, file) {
  await ready(page);
  await settledAfter(page, () => page.setInputFiles('#file', file));
  assert.equal(await page.$eval('#job', (job) => job.value), 'assemble');
  await page.waitForSelector('#strip[data-drawn]');
}

// Puts a selection in the box.
async function selectInBox(page, from, to = from) {
  await page.evaluate(([a, b]) => page.text.select(a, b), [from, to]);
}

// Puts the caret at character k (not the text's last), moved there by keys
// at the end, as the page hears a caret moved.
async function caretAt(page, k) {
  await selectInBox(page, k);
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowLeft');
}

// The character where a line (from 1) starts in text.
const lineStart = (text, line) => text.split('\n').slice(0, line - 1).reduce((at, l) => at + l.length + 1, 0);

async function linkedFrames(page, expected, what) {
  await page.waitForFunction((want) => JSON.stringify(page.tape.linked) === JSON.stringify(want), expected)
    .catch(() => {});
  assert.deepEqual(await page.evaluate(() => page.tape.linked), expected, what);
}

async function markedLine(page, expected, what) {
  await page.waitForFunction((want) => [...document.querySelectorAll('#text-marks .mark.linked')]
    .some((mark) => mark.dataset.line === String(want)), expected.line).catch(() => {});
  assert.deepEqual((await marks(page, 'linked')).map((mark) => [mark.line, mark.text]), [[expected.line, expected.text]],
    what);
  assert.deepEqual(await page.$$eval('#listing-marks .mark', (all) => all.map((mark) => Number(mark.dataset.line))),
    [expected.line], `${what}: the listing`);
}

test('a line typed is assembled, and the tape drawn anew', async (t) => {
  const page = await openPage(t);
  await openSource(page, example('hello.mac'));
  // hello.mac loads 100-124 (21 words) in one block: dio A and dio B, its
  // words and the checksum, then jmp 100, and the trailer.
  const before = 240 + 177 + 6 + 21 * 3 + 3 + 3 + 240;
  assert.equal(await page.evaluate(() => page.tape.count), before);
  // After "hlt", line 11, a word more: typed a key at a time, each a new
  // assembly, the last drawn.
  const text = await boxText(page);
  const at = lineStart(text, 12) - 1;
  await selectInBox(page, at);
  await page.keyboard.insertText('\n');
  await page.keyboard.type('cla');
  const typed = `${text.slice(0, at)}\ncla${text.slice(at)}`;
  await page.waitForFunction((n) => page.tape.count === n && page.result !== null, before + 3);
  assert.equal(await boxText(page), typed);
  assert.deepEqual(await drawnTape(page), [...tapewise.assemble(typed, { name: 'hello.mac' }).tape]);
  assert.match(await page.textContent('#assembly-summary'), /^It loads 22 words, 100 to 125, and starts at 100\./);
});

test('source typed into the empty box, the job chosen first, is assembled, not guessed to be text', async (t) => {
  const page = await openPage(t);
  await ready(page);
  await page.selectOption('#job', 'assemble');
  await page.selectOption('#tape-form', 'rim');
  await page.focus('#text');
  const typed = 'tiny\n100/\nhlt\nstart 100\n';
  await settledAfter(page, () => page.keyboard.insertText(typed));
  assert.equal(await page.$eval('#job', (job) => job.value), 'assemble');
  // Read-in pairs: leader, dio 100 and hlt (760400), jmp 100, trailer.
  const words = [0o320100, 0o760400, 0o600100];
  const frames = words.flatMap((w) => [0x80 | (w >> 12), 0x80 | ((w >> 6) & 0o77), 0x80 | (w & 0o77)]);
  assert.deepEqual(await drawnTape(page), [...Array(240).fill(0), ...frames, ...Array(240).fill(0)]);
  const saved = await download(page);
  assert.deepEqual([saved.name, [...saved.bytes]], ['typed.rim', await drawnTape(page)]);
});

test('keys typed while spacewar.mac is assembled: no tape drawn is of an older text than the box holds', async (t) => {
  const page = await openPage(t);
  await openSource(page, spacewarMac);
  // Line 75, "tno,6,\tlaw i 41": the digits typed after 41 make each text
  // a word of its own, law i 411, then law i 4112.
  const text = await boxText(page);
  const at = lineStart(text, 75) + 'tno,6,\tlaw i 41'.length;
  assert.equal(text.slice(at - 8, at), 'law i 41');
  // Each tape drawn anew, held to the library's assembly of the box's
  // text as it is when the tape is drawn.
  await page.evaluate(() => {
    window.drawnWrong = [];
    let frames = page.tape.frames;
    new MutationObserver(() => {
      if (page.tape.frames === frames) return;
      frames = page.tape.frames;
      const made = tapewise.assemble(page.text.value, { name: 'spacewar.mac' }).tape;
      const drawn = page.tape.frames === null ? null : page.tape.frames.bytes.bytes;
      if (made === null || drawn === undefined || drawn.length !== made.length || drawn.some((b, i) => b !== made[i])) {
        window.drawnWrong.push(page.text.value.length);
      }
    }).observe(document.getElementById('strip'), { attributeFilter: ['data-pictures'] });
  });
  await selectInBox(page, at);
  await page.keyboard.type('12');
  const typed = `${text.slice(0, at)}12${text.slice(at)}`;
  const tape = [...tapewise.assemble(typed, { name: 'spacewar.mac' }).tape];
  await page.waitForFunction((n) => page.result !== null && page.tape.count === n &&
    /^Done/.test(document.getElementById('status').textContent), tape.length);
  assert.deepEqual(await drawnTape(page), tape);
  assert.deepEqual(await page.evaluate(() => window.drawnWrong), []);
});

test('an error in spacewar.mac is marked at its line and column, listed, and reached from the list', async (t) => {
  const page = await openPage(t);
  // From the examples, with its credit.
  await ready(page);
  await settledAfter(page, () => page.selectOption('#example', 'spacewar.mac'));
  await page.waitForSelector('#strip[data-drawn]');
  assert.match(await page.textContent('#source-credit'), /^Spacewar! was conceived in 1961 by Martin Graetz/);
  assert.deepEqual(await page.$$eval('#asm-message-list li', (all) => all.length), 0);
  // Line 67, "\tjmp a40": a40 made zork, which nothing defines; the
  // assembler's column 6 is the line's sixth byte, drawn at column 13
  // after the tab.
  const text = await boxText(page);
  const line = lineStart(text, 67);
  assert.equal(text.slice(line, line + 8), '\tjmp a40');
  await selectInBox(page, line + 5, line + 8);
  await settledAfter(page, () => page.keyboard.insertText('zork'));
  assert.deepEqual(await page.$$eval('#asm-message-list li', (all) => all.map((li) => li.textContent)),
    ['Line 67, column 6: error: undefined symbol zork']);
  assert.deepEqual(await marks(page, 'problem'), [{ line: 67, column: 13, text: 'zork' }]);
  assert.equal(await page.textContent('#assembly-summary'), 'No tape: the source has errors.');
  assert.equal(await page.$eval('#download', (link) => link.getAttribute('aria-disabled')), 'true');
  // The message's button, by keyboard: the caret goes to zork, and the
  // line under the box says what is wrong there.
  await selectInBox(page, 0);
  await page.focus('#asm-message-list button');
  await page.keyboard.press('Enter');
  assert.deepEqual(await page.evaluate(() => [page.text.selection.start, document.activeElement.id]), [line + 5, 'text']);
  assert.equal(await page.textContent('#asm-here'), 'Line 67, column 6: error: undefined symbol zork.');
});

test('the caret on a line marks its frames, and a frame marks its line, in the source and the listing', async (t) => {
  const page = await openPage(t);
  await openSource(page, example('hello.mac'));
  const text = await boxText(page);
  // With the loader: the block's "dio A" and "dio B" at 417-422, then the
  // word for 100 (line 6, "go, lio txt") at 423, tyo (line 7) at 426.
  await caretAt(page, lineStart(text, 7) + 2);
  await linkedFrames(page, { from: 426, to: 429 }, 'the caret on tyo');
  assert.deepEqual(await page.$$eval('#listing-marks .mark', (all) => all.map((mark) => Number(mark.dataset.line))), [7]);
  // Brought into view.
  const { first, rows } = await page.evaluate(() => ({ first: page.tape.top().first, rows: page.tape.rows() }));
  assert.ok(first <= 426 && 429 <= first + rows, `frames 426-428 in view from ${first}, ${rows} rows`);
  // A frame gone to, and one pointed at.
  await page.fill('#goto', '424');
  await page.press('#goto', 'Enter');
  await markedLine(page, { line: 6, text: 'go,\tlio txt\t\t\t/ the next character: lio txt, lio txt+1, ...' }, 'frame 424');
  const top = await page.evaluate(() => page.tape.top().first);
  await pointAt(page, 428 - top);
  await markedLine(page, { line: 7, text: '\ttyo\t\t\t/ types it' }, 'frame 428 pointed at');
  assert.match(await page.textContent('#frame'), /^Frame 428: .* In the source: line 7\.$/);
  // Read-in pairs: the word for 101, tyo, is the second pair, its dio at
  // 246 and its word at 249.
  await settledAfter(page, () => page.selectOption('#tape-form', 'rim'));
  await caretAt(page, lineStart(text, 7) + 1);
  await linkedFrames(page, { from: 246, to: 252 }, 'the caret on tyo, in read-in pairs');
});

test('the download is the tape tapewise-asm punches, with the loader or as read-in pairs', async (t) => {
  const page = await openPage(t);
  await openSource(page, spacewarMac);
  const loader = await download(page);
  assert.equal(loader.name, 'spacewar.tape');
  assert.ok(loader.bytes.equals(asm([spacewarMac])), 'with the loader');
  await settledAfter(page, () => page.selectOption('#tape-form', 'rim'));
  const rim = await download(page);
  assert.equal(rim.name, 'spacewar.rim');
  assert.ok(rim.bytes.equals(asm(['--rim', spacewarMac])), 'read-in pairs');
  // And the source, as it stands in the box.
  const source = await download(page, '#download-source');
  assert.equal(source.name, 'spacewar.mac');
  assert.equal(source.bytes.toString('latin1'), fs.readFileSync(spacewarMac, 'latin1').replace(/\r\n/g, '\n'));
});

test('spacewar.rim opened shows its source, which assembles into the memory it loads, and assembles it edited', async (t) => {
  const page = await openPage(t);
  await ready(page);
  await settledAfter(page, () => page.setInputFiles('#file', spacewarRim));
  assert.equal(await page.$eval('#job', (job) => job.value), 'load');
  await page.waitForFunction(() => document.getElementById('text').value.startsWith('source of spacewar.rim\n'));
  const source = await boxText(page);
  const tape = fs.readFileSync(spacewarRim);
  const assembled = tapewise.assemble(source, { name: 'spacewar.mac' });
  const loaded = tapewise.readProgram(tape);
  // The tape's read-in part loads its own loader at 7751-7775, which the
  // source leaves out: the rest is the program, started at 4.
  const pairs = ({ addresses, words }) => Array.from(addresses, (address, i) => [address, words[i]]);
  assert.deepEqual(assembled.messages.filter((m) => m.severity === 'error'), []);
  assert.deepEqual(pairs(assembled.memory), pairs(loaded.memory).filter(([address]) => address < 0o7751));
  assert.equal(assembled.start, 4);
  const saved = await download(page, '#download-source');
  assert.deepEqual([saved.name, saved.bytes.toString()], ['spacewar.mac', source]);
  // The caret on the line that stores 4, "j0004, jmp j1561": the frames of
  // the word for 4 on the tape opened. Its bytes: the read-in part at
  // 240-368, five blank frames, then block 1 at 374, dio 3 and dio 32,
  // the word for 3 at 380, and the word for 4 at 383.
  const line = source.split('\n').findIndex((l) => l.startsWith('j0004,\tjmp j1561')) + 1;
  await caretAt(page, lineStart(source, line));
  await linkedFrames(page, { from: 383, to: 386 }, 'the caret on j0004');
  await page.fill('#goto', '384');
  await page.press('#goto', 'Enter');
  await page.waitForFunction((want) => [...document.querySelectorAll('#text-marks .mark.linked')]
    .some((mark) => mark.dataset.line === String(want)), line);
  // Edited, it is the job MACRO source to tape, its tape the assembler's.
  await selectInBox(page, lineStart(source, 2));
  await settledAfter(page, () => page.keyboard.insertText('/ edited\n'));
  assert.equal(await page.$eval('#job', (job) => job.value), 'assemble');
  const edited = await boxText(page);
  assert.equal(edited, `${source.slice(0, lineStart(source, 2))}/ edited\n${source.slice(lineStart(source, 2))}`);
  assert.deepEqual(await drawnTape(page), [...tapewise.assemble(edited, { name: 'spacewar.mac' }).tape]);
});
