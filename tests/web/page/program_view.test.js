// A program tape's view as a new user reads it, at a desktop's size and a
// phone's: the tape opened at its first word, the verdict and the faults
// first, no table cut off or scrolled sideways, the tape kept in view beside
// the memory, the message bar about the job shown, an edited listing read
// as a program, the memory and its disassembly downloaded, and Mend the
// checksums reached by keyboard from the verdict.
'use strict';

const { test, after } = require('node:test');
const {
  assert, fs, path, root, example, openPage, openFile, download, frameText, text, scratch, stop,
  tapeOf, settledAfter,
} = require('./support');

after(stop);

const spacewar = () => fs.readFileSync(path.join(root, 'tests', 'data', 'spacewar', 'spacewar.rim'));

// Spacewar!'s tape with its frame 1000, in block 6, dropped.
function spacewarDropped() {
  const tape = spacewar();
  return Buffer.concat([tape.subarray(0, 1000), tape.subarray(1001)]);
}

const frameNumber = async (page) => Number((await frameText(page)).match(/^Frame (\d+):/)[1]);
const drawnFrom = (page) => page.$eval('#strip', (strip) => Number(strip.dataset.drawn));

// Where an element stands on the screen: its top and bottom.
const place = (page, selector) => page.$eval(selector, (element) => {
  const box = element.getBoundingClientRect();
  return { top: box.top, bottom: box.bottom };
});

test('a tape opens at its first word: a program tape at its first part, a text tape at its title or text', async (t) => {
  const page = await openPage(t);
  // Spacewar!'s read-in part starts at frame 240, after 240 frames of
  // leader, the last two of which are in view above it.
  await openFile(page, scratch('spacewar.rim', spacewar()));
  await page.waitForSelector('#strip[data-drawn]');
  assert.equal(await frameNumber(page), 240);
  assert.equal(await drawnFrom(page), 238);
  assert.equal(await page.inputValue('#goto'), '240');
  // A text tape: worn.tape's two frames of leader, then its text.
  await openFile(page, example('worn.tape'));
  await page.waitForSelector('#strip[data-drawn]');
  assert.equal(await frameNumber(page), 2);
  assert.equal(await drawnFrom(page), 0);
  // A title in the leader, there to be read first: 6 blank frames, the
  // title "HI" in frames 6-13, 20 blank frames, the text "Hi" from frame
  // 34, and more trailer than the view holds.
  const titled = Buffer.concat([Buffer.alloc(6), Buffer.from([0xff, 0x88, 0x88, 0xff, 0, 0x81, 0xff, 0x81]),
    Buffer.alloc(20), Buffer.from([0xbc, 0x38, 0xba, 0xb9, 0x0b]), Buffer.alloc(100)]);
  await openFile(page, scratch('titled.tape', titled));
  await page.waitForSelector('#strip[data-drawn]');
  assert.equal(await frameNumber(page), 6);
  assert.equal(await drawnFrom(page), 4);
  // A tape whose text starts at once opens at frame 0.
  await openFile(page, example('hello.tape'));
  await page.waitForSelector('#strip[data-drawn]');
  assert.equal(await frameNumber(page), 0);
});

test('a program tape\'s verdict stands first: intact, or damaged with its faults counted and the first', async (t) => {
  const page = await openPage(t);
  await openFile(page, scratch('spacewar.rim', spacewar()));
  assert.equal(await page.textContent('#verdict'), 'intact');
  assert.equal(await page.textContent('#judged'), 'Judged from its start: a program tape (sure, from 21 read-in ' +
    'pairs in a row, a jmp after them and 46 blocks whose checksums match).');
  await openFile(page, scratch('spacewar-dropped.rim', spacewarDropped()));
  assert.equal(await page.textContent('#verdict'), 'damaged: 1 fault; the first: frame 1000: block 6: a frame ' +
    'seems to be missing here: the words after it are in step again if one is added');
  assert.equal(await page.textContent('#judged'), 'Judged from its start: a damaged program tape (likely, from 21 ' +
    'read-in pairs in a row, a jmp after them and 45 blocks whose checksums match).');
  // The verdict, then the faults, then the 47 parts.
  const verdict = await place(page, '#verdict');
  const faults = await place(page, '#faults');
  const parts = await place(page, '#parts');
  assert.ok(verdict.bottom <= faults.top && faults.bottom <= parts.top, JSON.stringify({ verdict, faults, parts }));
  // Three faults, the first on the tape said (frames 6, 12 and 333).
  const threeFaults = Buffer.concat([tapeOf(0o320100, 1, 0o777777, 0o320100, 5, 0o327777, 0o123456, 0o607777),
    Buffer.alloc(300), tapeOf(0o320200, 0o320201, 0o760400, 0o621001, 0o600100)]);
  await openFile(page, scratch('faults.bin', threeFaults));
  assert.equal(await page.textContent('#verdict'),
    'damaged: 3 faults; the first: frame 6: read-in part: 777777 where a dio or jmp must stand');
  // Cut short before its jmp: dio 100 and its word, and no more.
  await openFile(page, scratch('no-jmp.bin', tapeOf(0o320100, 1)));
  if (await page.$eval('#job', (job) => job.value) !== 'load') {
    await settledAfter(page, () => page.selectOption('#job', 'load'));
  }
  assert.equal(await page.textContent('#verdict'), 'damaged: 1 fault; the first: frame 6: the tape ends inside ' +
    'the read-in part, after 1 word loaded, before its jmp');
});

test('at a desktop\'s size no box of the view is cut off or scrolls sideways, and the tape stays beside the memory', async (t) => {
  const page = await openPage(t);
  await openFile(page, scratch('spacewar-dropped.rim', spacewarDropped()));
  await page.waitForSelector('#strip[data-drawn]');
  const boxes = await page.$$eval('#verdict-pane, #faults, #loads, #loads .table-box', (all) =>
    all.map((box) => ({ box: box.id || box.className, scroll: box.scrollWidth, client: box.clientWidth })));
  assert.equal(boxes.length, 5);
  for (const { box, scroll, client } of boxes) assert.ok(scroll <= client, `${box}: ${scroll} wide in ${client}`);
  // The memory read, further down: the tape is still in view beside it.
  await page.$eval('#memory-heading', (heading) => heading.scrollIntoView());
  assert.ok(await page.evaluate(() => window.scrollY) > 0, 'the page scrolled');
  const memory = await place(page, '.memory-box');
  const strip = await place(page, '#strip');
  assert.ok(memory.top < 800, 'the memory in view');
  assert.ok(strip.top >= 0 && strip.bottom <= 800, `the tape at ${strip.top}-${strip.bottom}`);
});

test('on a phone the verdict and the faults come before the tape, and the parts fit', async (t) => {
  const page = await openPage(t, { viewport: { width: 390, height: 844 } });
  await openFile(page, scratch('spacewar-dropped.rim', spacewarDropped()));
  await page.waitForSelector('#strip[data-drawn]');
  const verdict = await place(page, '#verdict');
  const faults = await place(page, '#faults');
  const strip = await place(page, '#strip');
  assert.ok(verdict.bottom <= 844, 'the verdict on the first screen');
  assert.ok(faults.bottom <= strip.top, JSON.stringify({ faults, strip }));
  const parts = await page.$eval('#parts', (table) => ({ scroll: table.parentElement.scrollWidth,
    client: table.parentElement.clientWidth }));
  assert.ok(parts.scroll <= parts.client, JSON.stringify(parts));
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
});

test('the message bar follows the job shown: a job chosen or a listing edited replaces the guess', async (t) => {
  const page = await openPage(t);
  await openFile(page, example('program.rim'));
  assert.match(await page.textContent('#guess'), /^Opened program\.rim .* Guessed what the tape loads/);
  await settledAfter(page, () => page.selectOption('#job', 'list'));
  assert.equal(await page.textContent('#guess'), 'The listing of program.rim, as chosen.');
  await settledAfter(page, () => page.fill('#text', '320100  760400\n'));
  assert.equal(await page.textContent('#guess'), 'The listing of program.rim, edited, is punched as you type: ' +
    'choose what the tape loads to read the tape it makes as a program.');
});

test('an edited listing is read as a program: punched first when chosen, or its tape taken as the input', async (t) => {
  const page = await openPage(t);
  await openFile(page, example('program.rim'));
  await settledAfter(page, () => page.selectOption('#job', 'list'));
  // program.rim stores 220120 (lio 120) at 100 with its first pair,
  // 320100 220120: edited, it stores 760400 (hlt).
  const listing = await text(page);
  assert.match(listing, /^320100 {2}220120 /m);
  const edited = listing.replace(/^320100 {2}220120 /m, '320100  760400 ');
  await settledAfter(page, () => page.fill('#text', edited));
  assert.equal(await page.$eval('#job', (job) => job.value), 'unlist');
  const memoryAt100 = () => page.$eval('#memory tr[data-address="64"]', (row) => [...row.cells].map((c) => c.textContent));
  await settledAfter(page, () => page.selectOption('#job', 'load'));
  assert.deepEqual(await memoryAt100(), ['0100', '760400', 'HLT']);
  assert.match(await page.textContent('#text-note'), /listing in the box was punched into this tape/);
  assert.equal(await page.textContent('#guess'), 'What the tape loads of program.rim\'s listing, edited, as ' +
    'chosen: the listing in the box is punched, and the tape read as a program.');
  // Nothing dropped: the listing comes back to be edited again.
  await settledAfter(page, () => page.selectOption('#job', 'unlist'));
  assert.equal(await page.evaluate(() => page.text.value), edited);
  assert.ok(await page.$eval('#text-box', (box) => !box.hidden));
  // The tape it punched, taken as the input, is read as a program tape.
  assert.ok(await page.$eval('#reuse', (button) => !button.disabled));
  await settledAfter(page, () => page.click('#reuse'));
  assert.equal(await page.$eval('#job', (job) => job.value), 'load');
  assert.match(await page.textContent('#guess'), /^Opened program\.tape /);
  assert.deepEqual(await memoryAt100(), ['0100', '760400', 'HLT']);
});

test('Mend the checksums is reached by keyboard from the verdict of a tape with a bad checksum', async (t) => {
  const page = await openPage(t);
  // A read-in part that loads 0 at 7751 and jumps there, a block for 100
  // and 101 whose checksum is 010326 where its words sum to 010327, jmp 100.
  const blocks = Buffer.concat([Buffer.alloc(3), tapeOf(0o327751, 0, 0o607751,
    0o320100, 0o320102, 0o220120, 0o730003, 0o010326, 0o600100)]);
  await openFile(page, scratch('bad-checksum.rim', blocks));
  assert.match(await page.textContent('#verdict'), /^damaged: 1 fault; the first: frame 24: block 1: checksum 010326 punched, 010327 computed$/);
  await page.click('#verdict');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'next-bad-checksum');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'mend-checksums');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => /punched anew/.test(document.getElementById('checksum-step').textContent));
  const mended = Buffer.from(blocks);
  mended[26] = 0x97;
  const saved = await download(page);
  assert.equal(saved.name, 'bad-checksum-mended.tape');
  assert.deepEqual([...saved.bytes], [...mended]);
});
