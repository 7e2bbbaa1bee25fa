// The page as a user sees it, at a desktop's size and a phone's: before
// anything is opened, a worn tape, a program tape with a bad checksum, one
// with a frame lost and read back into step, Spacewar!'s tape intact and
// with a frame dropped, Spacewar!'s tape with a bit
// changed, judged a damaged program tape, a text tape with a title in its
// leader, a listing stopped at a typo, Spacewar!'s source assembled and
// its tape shown as source, its tape compared with a patched copy, and a
// big text being punched. Each
// must need no sideways scrolling. With TAPEWISE_SCREENSHOTS set to a
// folder, the screenshots are written there (docs/screenshots/ holds those
// the documents show); otherwise they are taken and thrown away.
'use strict';

const { test, after } = require('node:test');
const {
  assert, fs, path, root, example, openPage, ready, openFile, scratch, stop, tapeOf, start, tapewise,
} = require('./support');

after(stop);

const sizes = { desktop: { width: 1280, height: 800 }, phone: { width: 390, height: 844 } };

async function shot(page, name, size) {
  await start();
  const folder = process.env.TAPEWISE_SCREENSHOTS || scratch('');
  fs.mkdirSync(folder, { recursive: true });
  await page.screenshot({ path: path.join(folder, `page-${name}-${size}.png`) });
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth),
    `${name} at ${size} scrolls sideways`);
}

const scenes = {
  async empty(page) {
    await ready(page);
  },
  async worn(page) {
    await openFile(page, example('worn.tape'));
    await page.waitForSelector('#strip[data-drawn]');
    await page.click('#counts tr[data-count=bad_parity_frames] button');
    await page.waitForFunction(() => document.getElementById('frame').textContent.startsWith('Frame 7:'));
    await page.waitForFunction(() => document.querySelectorAll('#text-marks .mark.linked').length > 0);
    await page.evaluate(() => window.scrollTo(0, 0));
  },
  async program(page) {
    // A read-in part, a block whose checksum is wrong, and the start.
    const blocks = Buffer.concat([Buffer.alloc(3), tapeOf(0o327751, 0, 0o607751,
      0o320100, 0o320102, 0o220120, 0o730003, 0o010326, 0o600100)]);
    await openFile(page, scratch('damaged.rim', blocks));
    await page.waitForSelector('#strip[data-drawn]');
    await page.click('#next-bad-checksum');
    await page.waitForFunction(() => document.getElementById('frame').textContent.startsWith('Frame 24:'));
    await page.evaluate(() => window.scrollTo(0, 0));
  },
  async resync(page) {
    // The same block tape, its checksum right, with the second frame of
    // lio 120 lost: one fault, and the words after it read in step.
    const words = tapeOf(0o327751, 0, 0o607751, 0o320100, 0o320102, 0o220120, 0o730003,
      0o010327, 0o600100);
    const lost = Buffer.concat([Buffer.alloc(3), words.subarray(0, 16), words.subarray(17)]);
    await openFile(page, scratch('lost.rim', lost));
    await page.waitForSelector('#strip[data-drawn]');
    await page.waitForFunction(() => /a frame seems to be missing here/.test(document.getElementById('faults').textContent));
    await page.evaluate(() => window.scrollTo(0, 0));
  },
  async spacewar(page) {
    // Spacewar!'s tape, intact, opened at its read-in part's first frame.
    await openFile(page, path.join(root, 'tests', 'data', 'spacewar', 'spacewar.rim'));
    await page.waitForSelector('#strip[data-drawn]');
    assert.equal(await page.textContent('#verdict'), 'intact');
    await page.waitForSelector('#drop.source-of-tape');
    await page.evaluate(() => window.scrollTo(0, 0));
  },
  async dropped(page) {
    // Spacewar!'s tape with frame 1000, in block 6, dropped: its fault
    // shown, the tape gone to it and the address its word stores marked.
    const tape = fs.readFileSync(path.join(root, 'tests', 'data', 'spacewar', 'spacewar.rim'));
    await openFile(page, scratch('spacewar-dropped.rim', Buffer.concat([tape.subarray(0, 1000), tape.subarray(1001)])));
    await page.waitForSelector('#strip[data-drawn]');
    assert.match(await page.textContent('#verdict'), /^damaged: 1 fault; the first: frame 1000: block 6: /);
    // Its source shown beside the tape, once the worker has written it.
    await page.waitForSelector('#drop.source-of-tape');
    await page.click('#faults button');
    await page.waitForFunction(() => document.getElementById('frame').textContent.startsWith('Frame 1000:'));
    // On a phone, from the top again: the verdict and the fault first.
    await page.evaluate(() => { if (window.innerWidth <= 700) window.scrollTo(0, 0); });
  },
  async judged(page) {
    // Spacewar!'s frame 300, the first of its eleventh read-in pair's dio,
    // with bit 4 changed: a dio no more.
    const tape = fs.readFileSync(path.join(root, 'tests', 'data', 'spacewar', 'spacewar.rim'));
    tape[300] ^= 0x10;
    await openFile(page, scratch('spacewar-bit.rim', tape));
    await page.waitForSelector('#strip[data-drawn]');
    assert.match(await page.textContent('#guess'), new RegExp('Guessed what the tape loads: it is a damaged program ' +
      'tape \\(likely, from 10 read-in pairs in a row, a jmp after them and 46 blocks whose checksums match\\)\\.'));
    await page.evaluate(() => window.scrollTo(0, 0));
  },
  async titled(page) {
    // Leader, a title "HI" drawn in holes, more leader, "Hi" punched, and
    // trailer: the tape's ends drawn quietly, its title as a title.
    const tape = Buffer.concat([Buffer.alloc(6), Buffer.from([0xff, 0x88, 0x88, 0xff, 0, 0x81, 0xff, 0x81]),
      Buffer.alloc(20), Buffer.from([0xbc, 0x38, 0xba, 0xb9, 0x0b]), Buffer.alloc(8)]);
    await openFile(page, scratch('titled.tape', tape));
    await page.waitForSelector('#strip[data-drawn]');
    await page.evaluate(() => window.scrollTo(0, 0));
  },
  async typo(page) {
    await openFile(page, scratch('edited.list', '010203  777777  123456\n\n..........\n\n0102x3  654321\n'));
    await page.waitForSelector('#strip[data-drawn]');
  },
  async assembler(page) {
    // Spacewar!'s source from the examples, the caret on line 75, "tno,6,
    // law i 41": its word's frames marked on the tape, its row in the
    // listing.
    await ready(page);
    await page.selectOption('#example', 'spacewar.mac');
    await page.waitForFunction(() => /^Done/.test(document.getElementById('status').textContent));
    await page.waitForSelector('#strip[data-drawn]');
    await page.evaluate(() => page.text.select(page.text.lineStarts()[74] + 1));
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowLeft');
    await page.waitForFunction(() => page.tape.linked !== null && document.querySelector('#listing-marks .mark') !== null);
    await page.evaluate(() => page.text.scrollToChar(page.text.lineStarts()[64]));
    await page.evaluate(() => window.scrollTo(0, 0));
  },
  async source(page) {
    // Spacewar!'s tape as source beside its holes, the caret on the line
    // that stores 4, its frames marked.
    await openFile(page, path.join(root, 'tests', 'data', 'spacewar', 'spacewar.rim'));
    await page.waitForFunction(() => !document.getElementById('source-controls').hidden);
    await page.evaluate(() => {
      const at = page.text.value.indexOf('j0004,');
      page.text.select(at + 1);
    });
    await page.keyboard.press('ArrowLeft');
    await page.waitForFunction(() => page.tape.linked !== null);
    await page.evaluate(() => page.text.scrollToChar(page.text.value.indexOf('3/\n')));
    await page.evaluate(() => window.scrollTo(0, 0));
  },
  async compared(page) {
    // Spacewar!'s tape compared with a copy whose word at 101, sub 2767
    // (frames 542-544, A2 97 B7), is made add 2767 (A0), its checksum
    // mended: the one word named, both as instructions.
    const tape = fs.readFileSync(path.join(root, 'tests', 'data', 'spacewar', 'spacewar.rim'));
    const patched = Buffer.from(tape);
    patched[542] = 0xa0;
    await openFile(page, path.join(root, 'tests', 'data', 'spacewar', 'spacewar.rim'));
    await page.waitForSelector('#strip[data-drawn]');
    await tapewise.ready;
    await page.setInputFiles('#compare-file', scratch('patched.rim', tapewise.mendChecksums(patched)));
    await page.waitForFunction(() => / different$/.test(document.getElementById('comparison-heading').textContent));
    await page.evaluate(() => document.getElementById('comparison').scrollIntoView());
  },
  async punching(page) {
    await ready(page);
    const file = scratch('long.txt');
    if (!fs.existsSync(file)) {
      const line = 'The PDP-1 reads this tape at 400 lines a second.\n';
      fs.writeFileSync(file, line.repeat(Math.floor((64 << 20) / line.length)));
    }
    // The read held at 48 MiB for some seconds, as a slow disk may hold
    // it: the job, done in a tenth of a second otherwise, is still at
    // work when the picture is taken.
    await page.evaluate(() => { window.tapewiseReadFaults = { stallAt: 48 << 20 }; });
    await page.setInputFiles('#file', file);
    await page.waitForFunction(() => /^Being punched/.test(document.getElementById('tape-summary').textContent));
    await page.waitForSelector('#strip[data-drawn]');
    assert.match(await page.textContent('#status'), /^Working/);
  },
};

for (const [name, scene] of Object.entries(scenes)) {
  test(`the page ${name}, at a desktop's size and a phone's`, async (t) => {
    for (const [size, viewport] of Object.entries(sizes)) {
      const page = await openPage(t, { viewport });
      await scene(page);
      await shot(page, name, size);
    }
  });
}
