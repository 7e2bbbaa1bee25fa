// Faults a new user met in the page, each held to what the page should do:
// the tape being punched drawn as the tape and not as the text, a text
// taken back punching the same tape, Next saying it went round, the frame
// to go to forgotten with its tape, a listing's stop said once and in the
// page's words with its counts, and the small ones: numbers of things,
// sizes, the bar after Cancel, the focus ring, labels on a phone.
'use strict';

const { test, after } = require('node:test');
const {
  assert, fs, example, run, unlist, openPage, ready, settled, openFile, download, problem,
  text, counts, scratch, stop, settledAfter, marks, workersGone,
} = require('./support');

after(stop);

// A file of whole lines, line repeated, of about size bytes.
function repeated(name, line, size) {
  const file = scratch(name);
  const lines = Math.floor(size / line.length);
  if (!fs.existsSync(file) || fs.statSync(file).size !== lines * line.length) {
    const perPiece = Math.floor((1 << 20) / line.length);
    const piece = Buffer.from(line.repeat(perPiece), 'latin1');
    const out = fs.openSync(file, 'w');
    for (let done = 0; done < lines; done += perPiece) {
      fs.writeSync(out, piece, 0, Math.min(perPiece, lines - done) * line.length);
    }
    fs.closeSync(out);
  }
  return file;
}

// Put into the page: every 10 ms while a job works, what the picture shows
// (its frames, and frame 0's byte once read) and what it says of itself.
// The watch starts once the page's elements are there: on a slow machine
// 10 ms can pass before they are read.
function watchPicture() {
  window.seen = [];
  document.addEventListener('DOMContentLoaded', () => setInterval(() => {
    if (!/^Working/.test(document.getElementById('status').textContent)) return;
    const frame = page.tape.count > 0 && page.tape.frames !== null ? page.tape.frames.frame(0) : null;
    window.seen.push({
      frames: page.tape.count,
      first: frame === null ? null : frame.byte,
      summary: document.getElementById('tape-summary').textContent,
    });
  }, 10));
}

test('while a big text or listing is punched, the picture shows the tape being made, never the input', async (t) => {
  const size = 64 << 20;
  const jobs = [
    // A text whose first frame is an upper-case shift (0xbc), for "Hello";
    // its own first byte is "H", 0x48.
    { name: 'big.txt', line: 'Hello, tape world\n', job: 'encode', first: 0xbc },
    // A listing whose first frame is 0x81, the first of 010203's; its own
    // first byte is "0", 0x30.
    { name: 'big.list', line: '010203  777777\n', job: 'unlist', first: 0x81 },
  ];
  const page = await openPage(t, { before: watchPicture });
  await ready(page);
  for (const { name, line, job, first } of jobs) {
    await page.evaluate(() => { window.seen = []; });
    await settledAfter(page, () => page.setInputFiles('#file', repeated(name, line, size)));
    assert.equal(await page.$eval('#job', (select) => select.value), job);
    const seen = await page.evaluate(() => window.seen);
    assert.ok(seen.length > 0, `${name}: the job was seen working`);
    for (const shown of seen) {
      assert.ok(shown.frames === 0 || shown.first === null || shown.first === first,
        `${name}: while working, frame 0 is 0x${(shown.first ?? 0).toString(16)}`);
      assert.ok(shown.frames < size, `${name}: while working, the picture has ${shown.frames} frames`);
      assert.match(shown.summary, /^(Waiting for the tape|Being punched)/, name);
    }
    // Done: the whole tape, the program's.
    const input = fs.readFileSync(repeated(name, line, size));
    const tape = job === 'encode' ? run(['-f'], input) : unlist(input);
    assert.equal(await page.evaluate(() => page.tape.count), tape.length);
    assert.equal(await page.evaluate(() => page.tape.frames.frame(0) && page.tape.frames.frame(0).byte), first);
  }
});

test('a text taken back from tape to text and punched unedited gives the same tape', async (t) => {
  const page = await openPage(t);
  const tape = fs.readFileSync(example('hello.tape'));
  await openFile(page, example('hello.tape'));
  assert.match(await text(page), /@$/);
  await settledAfter(page, () => page.click('#reuse'));
  assert.equal(await page.$eval('#job', (job) => job.value), 'encode');
  // The closing frame's "@" is left out of the box, and the page says so.
  assert.doesNotMatch(await text(page), /@$/);
  assert.match(await page.textContent('#text-note'), /"@" of the closing frame is left out/);
  const saved = await download(page);
  assert.equal(saved.bytes.length, 85);
  assert.deepEqual(saved.bytes, tape);
});

test('Next beside a count says so when it goes round from the last frame to the first', async (t) => {
  const page = await openPage(t);
  await openFile(page, example('worn.tape'));
  await page.waitForSelector('#strip[data-drawn]');
  // From the tape's start; worn.tape's leader: frames 0 and 1.
  await page.focus('#strip');
  await page.keyboard.press('Home');
  const steps = [[1, ''], [0, 'From the start again.'], [1, '']];
  for (const [frame, said] of steps) {
    await page.click('#counts tr[data-count=leader_frames] button');
    await page.waitForFunction((at) => document.getElementById('frame').textContent.startsWith(`Frame ${at}:`), frame);
    assert.equal(await page.textContent('#step-status'), said, `at frame ${frame}`);
  }
});

test('Go to frame starts again at 0 when another tape is opened', async (t) => {
  const page = await openPage(t);
  await openFile(page, example('worn.tape'));
  await page.fill('#goto', '15');
  await page.press('#goto', 'Enter');
  await page.waitForFunction(() => document.getElementById('frame').textContent.startsWith('Frame 15:'));
  await openFile(page, example('hello.tape'));
  assert.equal(await page.inputValue('#goto'), '0');
  await page.waitForFunction(() => document.getElementById('frame').textContent.startsWith('Frame 0:'));
});

test('a listing that stops says where once, in the page\'s words, marks the place and keeps its counts', async (t) => {
  const page = await openPage(t);
  // Line 2, column 5 is the "x"; the line and the column differ, and so do
  // the words read before it (2) and the dots (1).
  const listing = '010203  777777\n0102x3  \n.\n';
  await openFile(page, scratch('typo.list', listing));
  assert.match(await page.textContent('#status'), /^Stopped/);
  const words = await page.textContent('#text-error-words');
  assert.match(words, /^The listing stopped at line 2, column 5: /);
  assert.equal(words.match(/line 2, column 5/g).length, 1);
  assert.equal(await problem(page), '');
  assert.deepEqual(await marks(page, 'error'), [{ line: 2, column: 5, text: 'x' }]);
  // The counts up to the stop, said to be so: two words, no dots.
  assert.equal(await page.textContent('#counts-note'), 'Up to where the listing stopped, line 2, column 5:');
  const report = await counts(page);
  assert.equal(report.words, 2);
  assert.equal(report.dots, 0);
  // And the tape of what came before it.
  assert.deepEqual([...(await download(page)).bytes], [0x81, 0x82, 0x83, 0xbf, 0xbf, 0xbf]);
});

test('numbers of one thing, sizes in one way, counts in words', async (t) => {
  const page = await openPage(t);
  await ready(page);
  // The page's own sizes, from bytes to MiB.
  const sizes = await page.evaluate(() => [1, 1023, 1024, 131072, 4 << 20, 64063488].map(sizeInWords));
  assert.deepEqual(sizes, ['1 byte', '1,023 bytes', '1 KiB', '128 KiB', '4 MiB', '61.1 MiB']);
  // An empty text makes the one closing frame: one byte, said so.
  await openFile(page, scratch('empty.txt', Buffer.alloc(0)));
  assert.equal(await page.textContent('#download'), 'Download empty.tape (1 byte)');
  // One word in the listing's start.
  await openFile(page, scratch('one.list', '777777\n'));
  assert.match(await page.textContent('#guess'), /it reads as a listing, 1 word and 0 dots in its start/);
  // A program tape of one word in one part.
  const oneWord = Buffer.from([0x80 | 0o32, 0x80 | 0o01, 0x80 | 0o00, 0x80, 0x80, 0x80 | 0o07,
    0x80 | 0o60, 0x80 | 0o01, 0x80 | 0o00]);
  await openFile(page, scratch('one.rim', oneWord));
  await page.selectOption('#job', 'load');
  await settled(page);
  assert.equal(await page.textContent('#loads-start'), 'It starts at 100. It loads 1 word in 1 part.');
});

test('after Cancel the bar is empty again', async (t) => {
  const page = await openPage(t);
  await ready(page);
  await page.setInputFiles('#file', repeated('cancel.bin', '\x81\x82\x83\x00', 256 << 20));
  await page.waitForFunction(() => document.getElementById('progress').value > 0);
  await page.click('#cancel');
  assert.equal(await page.textContent('#status'), 'Cancelled.');
  assert.equal(await page.$eval('#progress', (p) => p.value), 0);
  // The workers are gone, not left working on.
  assert.ok(await workersGone(page));
  await page.waitForTimeout(1000);
  assert.equal(await page.textContent('#status'), 'Cancelled.');
  assert.equal(await page.$eval('#progress', (p) => p.value), 0);
  assert.ok(await page.$eval('#cancel', (button) => button.disabled));
  assert.equal(await page.$eval('#download', (a) => a.getAttribute('aria-disabled')), 'true');
});

test('the focus ring goes round the button that opens a file, and nothing else', async (t) => {
  const page = await openPage(t);
  await ready(page);
  await page.focus('#example');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'file');
  const ringed = await page.$$eval('body *', (all) => all.filter((element) => {
    const style = getComputedStyle(element);
    return style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0;
  }).map((element) => element.id));
  assert.deepEqual(ringed, ['file-button']);
});

// Put into the page: every text drawn on a canvas, with where it ends.
function watchLabels() {
  window.drawn = [];
  const fillText = CanvasRenderingContext2D.prototype.fillText;
  CanvasRenderingContext2D.prototype.fillText = function (words, x, y) {
    const width = this.measureText(words).width;
    const left = this.textAlign === 'right' ? x - width : this.textAlign === 'center' ? x - width / 2 : x;
    window.drawn.push({ words, right: left + width, width: this.canvas.width / (window.devicePixelRatio || 1) });
    return fillText.call(this, words, x, y);
  };
}

test('on a phone every frame\'s meaning is drawn whole', async (t) => {
  const page = await openPage(t, { viewport: { width: 390, height: 844 }, before: watchLabels });
  for (const file of ['worn.tape', 'hello.tape', 'words.tape', 'program.rim']) {
    await openFile(page, example(file));
    await page.waitForSelector('#strip[data-drawn]');
    const drawn = await page.evaluate(() => window.drawn);
    const cut = drawn.filter((label) => label.right > label.width + 0.5);
    assert.deepEqual(cut, [], file);
    await page.evaluate(() => { window.drawn = []; });
  }
  // The worn tape's meanings among them, whole or shortened at a comma.
  await openFile(page, example('worn.tape'));
  await page.waitForSelector('#strip[data-drawn]');
  const words = await page.evaluate(() => window.drawn.map((label) => label.words));
  assert.ok(words.includes('✕ bad parity, dropped') || words.includes('✕ bad parity'), words.join('|'));
});


test('tapewise.js in the page: a leader too long for one array is refused in words, the module no bigger; close() again', async (t) => {
  const page = await openPage(t);
  await ready(page);
  const said = await page.evaluate(() => {
    const before = tapewise.memory().size;
    let refused = null;
    try {
      tapewise.encode('a', { leader: 1e12 });
    } catch (error) {
      refused = { name: error.name, message: error.message };
    }
    // The same leader taken as it comes: its first 10 MiB, in pieces.
    const encoder = new tapewise.Encoder({ leader: 1e12 });
    let taken = 0;
    let most = 0;
    try {
      encoder.write('a', (view) => {
        taken += view.length;
        most = Math.max(most, view.length);
        if (taken >= 10 << 20) throw new Error('enough');
      });
    } catch (error) {
      if (error.message !== 'enough') throw error;
    }
    encoder.dispose();
    const decoder = new tapewise.Decoder();
    decoder.write(new Uint8Array([0x31]));
    const first = [...decoder.close()];
    const again = [...decoder.close()];
    return { refused, grew: tapewise.memory().size - before, taken, most, first, again };
  });
  assert.equal(said.refused.name, 'RangeError');
  assert.doesNotMatch(said.refused.message, /in pieces of a few MiB/);
  assert.match(said.refused.message, /1000000000001 bytes/);
  assert.ok(said.grew <= 8 << 20, `the module grew by ${said.grew} bytes`);
  assert.ok(said.taken >= 10 << 20 && said.most <= 4 << 20, JSON.stringify(said));
  assert.deepEqual(said.first, []);
  assert.deepEqual(said.again, []);
});
