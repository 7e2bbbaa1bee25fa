// The tape and its text, tied together as the page shows them side by
// side: pointing at a frame marks what it gave or what punched it in the
// text, pointing into the text (or moving the caret) marks its frames,
// and scrolling one scrolls the other to the same place; for each of the
// four jobs with a text.
'use strict';

const { test, after } = require('node:test');
const {
  assert, example, openPage, ready, openFile, frameText, pointAt, pointAtChar, marks, linkedFrames,
  stop, settledAfter, scratch, tapeOf,
} = require('./support');

after(stop);

// Waits until the box marks what it is expected to, or says what it marks.
async function marked(page, expected, what) {
  await page.waitForFunction((want) => {
    const text = document.getElementById('text').value;
    const all = [...document.querySelectorAll('#text-marks .mark.linked')];
    return JSON.stringify(all.map((m) => text.slice(Number(m.dataset.from), Number(m.dataset.to)))) === JSON.stringify(want);
  }, expected).catch(() => {});
  assert.deepEqual((await marks(page, 'linked')).map((m) => m.text), expected, what);
}

async function linked(page, expected, what) {
  await page.waitForFunction((want) => JSON.stringify(page.tape.linked) === JSON.stringify(want), expected).catch(() => {});
  assert.deepEqual(await linkedFrames(page), expected, what);
}

test('tape to text: a frame marks its character, a character its frame', async (t) => {
  const page = await openPage(t);
  await openFile(page, example('hello.tape'));
  await page.waitForSelector('#strip[data-drawn]');
  // hello.tape: bc (shift), 38 "H", ba (shift), b5 "e".
  await pointAt(page, 1);
  await marked(page, ['H'], 'frame 1');
  await pointAt(page, 3);
  await marked(page, ['e'], 'frame 3');
  assert.deepEqual((await marks(page, 'linked'))[0], { line: 1, column: 2, text: 'e' });
  // A shift gives no character: a thin mark where it stands, between H
  // and e.
  await pointAt(page, 2);
  await marked(page, [''], 'frame 2');
  assert.deepEqual((await marks(page, 'linked'))[0], { line: 1, column: 2, text: '' });
  // "PDP-1!" in line 1: P is frame 18, after the shift at 17.
  await pointAtChar(page, 1, 16);
  await linked(page, { from: 18, to: 19 }, 'the P of PDP');
  // The tape's cursor moved by keys marks its character too.
  await page.mouse.move(0, 0);
  await page.focus('#strip');
  await page.keyboard.press('Home');
  for (let i = 0; i < 3; ++i) await page.keyboard.press('ArrowDown');
  await marked(page, ['e'], 'the cursor on frame 3');
});

test('the listing: a word\'s frame marks its six digits, the digits its three frames', async (t) => {
  const page = await openPage(t);
  await openFile(page, example('words.tape'));
  await page.waitForSelector('#strip[data-drawn]');
  // words.tape: ten blank frames, then 81 82 83, the word 010203.
  await pointAt(page, 11);
  await marked(page, ['010203'], 'the word\'s second frame');
  await pointAt(page, 3);
  await marked(page, ['.'], 'a blank frame');
  const listing = await page.inputValue('#text');
  const line = listing.split('\n').findIndex((l) => l.startsWith('010203')) + 1;
  await pointAtChar(page, line, 3);
  await linked(page, { from: 10, to: 13 }, 'a digit of 010203');
  // The caret moved by keys in the box marks its frames too: the next
  // word on the line is 123456, frames 13 to 15.
  await page.mouse.move(0, 0);
  await page.click('#text');
  await page.keyboard.press('Control+Home');
  for (let i = 1; i < line; ++i) await page.keyboard.press('ArrowDown');
  for (let i = 0; i < 9; ++i) await page.keyboard.press('ArrowRight');
  await linked(page, { from: 13, to: 16 }, 'the caret in 123456');
});

test('text to tape: a character marks the frames it became, a frame its character, the leader none', async (t) => {
  const page = await openPage(t);
  await ready(page);
  // "Hi" becomes bc 38 (H), ba b9 (i), then 0b.
  await settledAfter(page, () => page.fill('#text', 'Hi'));
  await pointAtChar(page, 1, 1);
  await linked(page, { from: 0, to: 2 }, 'H');
  await pointAtChar(page, 1, 2);
  await linked(page, { from: 2, to: 4 }, 'i');
  await pointAt(page, 3);
  await marked(page, ['i'], 'frame 3');
  assert.match(await frameText(page), /In the text: line 1, column 2\.$/);
  // The closing frame is no character's.
  await pointAt(page, 4);
  await marked(page, [], 'the closing frame');
  // With a leader of 3, each character's frames come 3 later, and the
  // leader is no character's.
  await page.fill('#leader', '3');
  await settledAfter(page, () => page.press('#leader', 'Enter'));
  await pointAtChar(page, 1, 1);
  await linked(page, { from: 3, to: 5 }, 'H after a leader');
  await pointAt(page, 1);
  await marked(page, [], 'a frame of the leader');
});

test('listing to tape: a word marks its three frames, a frame its word', async (t) => {
  const page = await openPage(t);
  await ready(page);
  const listing = '010203  777777\n\n..\n123456';
  await settledAfter(page, () => page.fill('#text', listing));
  await pointAtChar(page, 1, 11);
  await linked(page, { from: 3, to: 6 }, '777777');
  await pointAtChar(page, 3, 2);
  await linked(page, { from: 7, to: 8 }, 'the second dot');
  await pointAt(page, 1);
  await marked(page, ['010203'], 'frame 1');
  // The last word, which only the end of the listing completes.
  await pointAtChar(page, 4, 4);
  await linked(page, { from: 8, to: 11 }, '123456');
  await pointAt(page, 9);
  await marked(page, ['123456'], 'frame 9');
});

test('scrolling the tape scrolls its text to the same place, and the other way round', async (t) => {
  const page = await openPage(t);
  await ready(page);
  // 400 lines of "line NNN\n": each line's frames follow one another.
  const lines = Array.from({ length: 400 }, (_, i) => `line ${String(i).padStart(3, '0')}`);
  await settledAfter(page, () => page.fill('#text', `${lines.join('\n')}\n`));
  // The box, typed in, has scrolled to its caret at the end, and the tape
  // with it.
  await page.waitForTimeout(300);
  const topLine = () => page.evaluate(() => page.text.lineOf(page.text.topChar()));
  // Line 200's first frame: 200 lines of 9 characters before it, each a
  // frame, with no shifts (all lower case).
  await page.evaluate(() => page.tape.scrollToTop(200 * 9));
  await page.waitForFunction(() => page.text.lineOf(page.text.topChar()) === 200).catch(() => {});
  assert.equal(await topLine(), 200);
  await page.waitForTimeout(200);
  // The box scrolled to line 100 by hand: the tape follows to frame 900.
  await page.evaluate(() => { page.text.box.scrollTop = page.text.measure().top + 100 * page.text.measure().lineHeight; });
  await page.waitForFunction(() => page.tape.top().first === 900).catch(() => {});
  assert.equal(await page.evaluate(() => page.tape.top().first), 900);
});

test('a program tape: a frame marks the memory its word stores, a memory row its word\'s frames', async (t) => {
  const page = await openPage(t);
  await openFile(page, example('program.rim'));
  await page.waitForSelector('#strip[data-drawn]');
  // From the tape's start, where it opened at its first word.
  await page.focus('#strip');
  await page.keyboard.press('Home');
  await page.waitForSelector('#strip[data-drawn="0"]');
  // program.rim: ten blank frames, then dio 100 (frames 10-12) and the
  // word for 100 (13-15), then dio 101 and the word for 101 (19-21).
  await pointAt(page, 14);
  await page.waitForFunction(() => document.querySelector('#memory tr.linked') !== null);
  assert.deepEqual(await page.$$eval('#memory tr.linked', (rows) => rows.map((row) => row.cells[0].textContent)), ['0100']);
  await page.hover('#memory tr[data-address="65"]');
  await linked(page, { from: 19, to: 22 }, 'the row of 101');
  // 100 loaded twice: dio 100 and 1 (frames 0-5), dio 100 and 5 (6-11),
  // jmp 100. Memory holds the 5, and its row marks the 5's frames.
  await page.mouse.move(0, 0);
  await openFile(page, scratch('twice.bin', tapeOf(0o320100, 1, 0o320100, 5, 0o600100)));
  // Read as what it is, a program tape damaged by the word loaded twice;
  // its pairs' addresses not in order, its two pairs and jmp are no more
  // than a guess.
  assert.match(await page.textContent('#guess'), new RegExp('Guessed what the tape loads: it is a damaged program tape ' +
    '\\(a guess, from the only 5 words before the tape ends, which begin a read-in part\\)\\.'));
  await page.waitForSelector('#strip[data-drawn]');
  assert.deepEqual(await page.$$eval('#memory tbody tr', (rows) => rows.map((row) => row.cells[1].textContent)), ['000005']);
  await page.hover('#memory tr[data-address="64"]');
  await linked(page, { from: 9, to: 12 }, 'the row of 100, loaded twice');
  // dio 0 and 7 (frames 0-5), jmp 0 (6-8), and a word after the end
  // (9-11), which names no address: it marks no row, not even 0's.
  await page.mouse.move(0, 0);
  await openFile(page, scratch('after.bin', tapeOf(0o320000, 7, 0o600000, 0o123)));
  if (await page.$eval('#job', (job) => job.value) !== 'load') {
    await settledAfter(page, () => page.selectOption('#job', 'load'));
  }
  await page.waitForSelector('#strip[data-drawn]');
  const linkedRows = () => page.$$eval('#memory tr.linked', (rows) => rows.map((row) => row.cells[0].textContent));
  await pointAt(page, 4);
  await page.waitForFunction(() => document.querySelector('#memory tr.linked') !== null);
  assert.deepEqual(await linkedRows(), ['0000'], 'the word for 0');
  await pointAt(page, 10);
  await page.waitForFunction(() => document.querySelector('#memory tr.linked') === null).catch(() => {});
  assert.deepEqual(await linkedRows(), [], 'a word after the end');
});

test('a text opened with CR LF and lone CR line ends: each character still marks its own frames', async (t) => {
  const page = await openPage(t);
  // The box shows three lines. The tape: o n e, a line end for the LF
  // (frame 3; the CR before it is dropped), t w o (4 to 6), and t h r e e
  // from frame 7 (the lone CR is dropped, and makes no frame).
  await openFile(page, scratch('lines.txt', 'one\r\ntwo\rthree\n'));
  assert.equal(await page.evaluate(() => page.text.value), 'one\ntwo\nthree\n');
  await pointAtChar(page, 2, 1);
  await linked(page, { from: 4, to: 5 }, 'the t of two');
  await pointAtChar(page, 3, 1);
  await linked(page, { from: 7, to: 8 }, 'the t of three');
  await pointAt(page, 8);
  await marked(page, ['h'], 'frame 8');
});
