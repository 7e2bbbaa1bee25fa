// What got in a new user's way, done as the user would do it: text typed
// into an empty box guessed anew, and an empty box making nothing; a
// listing's typo mended in the page; files that are plainly no tape held
// until asked; the examples on the first screen; leader and trailer; and a
// stretch of the picture saved as SVG and PNG.
'use strict';

const { test, after } = require('node:test');
const {
  assert, fs, tapewise, example, run, unlist, openPage, ready, settled, openFile, download, problem,
  text, scratch, stop, settledAfter, marks, status,
  noJobFrom, path, root,
} = require('./support');

after(stop);

test('text typed or pasted into an empty box is guessed anew; an empty box makes nothing', async (t) => {
  const page = await openPage(t);
  await ready(page);
  await settledAfter(page, () => page.fill('#text', 'Hello\n'));
  assert.equal(await page.$eval('#job', (job) => job.value), 'encode');
  assert.match(await page.textContent('#guess'), /^Guessed text to tape for the text typed: it is ASCII text\./);
  assert.deepEqual([...(await download(page)).bytes], [...run(['-f'], 'Hello\n')]);
  // Emptied: nothing is punched, nothing offered.
  await page.fill('#text', '');
  await page.waitForFunction(() => document.getElementById('tape-summary').textContent === 'Nothing to punch: the box is empty.');
  assert.equal(await page.$eval('#download', (a) => a.getAttribute('aria-disabled')), 'true');
  assert.ok(await page.$eval('#tape-view', (view) => view.hidden));
  // A listing pasted into the emptied box is a listing.
  const listing = '010203  777777\n\n..\n';
  await settledAfter(page, () => page.fill('#text', listing));
  assert.equal(await page.$eval('#job', (job) => job.value), 'unlist');
  assert.deepEqual([...(await download(page)).bytes], [0x81, 0x82, 0x83, 0xbf, 0xbf, 0xbf, 0, 0]);
  // Typed on in a box that is not empty, it keeps its job, typo and all.
  await settledAfter(page, () => page.type('#text', 'x'));
  assert.equal(await page.$eval('#job', (job) => job.value), 'unlist');
  assert.match(await status(page), /^Stopped/);
});

test('a listing with a typo, opened, is mended in the page and read back as it is typed', async (t) => {
  const page = await openPage(t);
  const listing = '010203  777777\n0102x3  123456\n';
  await openFile(page, scratch('typo.list', listing));
  assert.deepEqual(await marks(page, 'error'), [{ line: 2, column: 5, text: 'x' }]);
  // Show it puts the caret on it.
  await page.click('#show-error');
  assert.equal(await page.$eval('#text', (area) => [area.selectionStart, area.selectionEnd].join()), '19,20');
  await page.keyboard.type('0');
  await settled(page);
  const mended = '010203  777777\n010203  123456\n';
  assert.equal(await text(page), mended);
  assert.ok(await page.$eval('#text-error', (p) => p.hidden));
  assert.deepEqual(await marks(page, 'error'), []);
  const saved = await download(page);
  assert.equal(saved.name, 'typo.tape');
  assert.deepEqual([...saved.bytes], [...unlist(mended)]);
});

// Files that are plainly something else, by their first bytes.
const lookalikes = [
  ['picture.png', [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0x0d], 'a PNG image'],
  ['photo.jpg', [0xff, 0xd8, 0xff, 0xe0, 0, 0x10], 'a JPEG image'],
  ['drawing.gif', [...Buffer.from('GIF89a'), 1, 0], 'a GIF image'],
  ['archive.zip', [...Buffer.from('PK'), 3, 4, 20, 0], 'a ZIP archive'],
  ['tape.gz', [0x1f, 0x8b, 0x08, 0, 0, 0], 'a gzip file'],
  ['manual.pdf', [...Buffer.from('%PDF-1.7\n')], 'a PDF document'],
  ['program', [0x7f, 0x45, 0x4c, 0x46, 2, 1, 1], 'an ELF program or library'],
];

test('a file that is plainly not a tape is said to be what it looks like, and read only when asked', async (t) => {
  const page = await openPage(t);
  await ready(page);
  for (const [name, bytes, what] of lookalikes) {
    const file = scratch(name, Buffer.from(bytes));
    assert.ok(await noJobFrom(page, async () => {
      await page.setInputFiles('#file', file);
      await page.waitForFunction((n) => document.getElementById('guess').textContent.includes(n), name);
    }), name);
    assert.match(await page.textContent('#guess'), new RegExp(`It looks like ${what}, not a paper tape, so nothing was done with it\\.`), name);
    assert.equal(await page.$eval('#download', (a) => a.getAttribute('aria-disabled')), 'true', name);
    assert.ok(await page.$eval('#tape-view', (view) => view.hidden), name);
    await settledAfter(page, () => page.click('#read-anyway'));
    assert.equal(await page.$eval('#job', (job) => job.value), 'list', name);
    assert.deepEqual((await download(page)).bytes, run([], Buffer.from(bytes)), name);
  }
  // Choosing a job goes on as well as the button does.
  await page.setInputFiles('#file', scratch('picture.png'));
  await page.waitForFunction(() => document.getElementById('read-anyway') !== null);
  await settledAfter(page, () => page.selectOption('#job', 'decode'));
  assert.deepEqual((await download(page)).bytes, run(['-a'], Buffer.from(lookalikes[0][1])));
});

test('before anything is opened the page says what it does, and each example opens with one click', async (t) => {
  const examples = [
    ['hello.tape', 'decode', ['-a']],
    ['words.tape', 'list', []],
    ['worn.tape', 'decode', ['-a']],
    ['program.rim', 'load', null],
    ['hello.mac', 'assemble', 'source'],
    ['spacewar.mac', 'assemble', 'source'],
  ];
  const files = { 'spacewar.mac': path.join(root, 'tests', 'data', 'spacewar', 'spacewar.mac') };
  for (const [name, job, args] of examples) {
    const page = await openPage(t);
    await ready(page);
    assert.match(await page.textContent('#welcome'), /shows a PDP-1 paper tape as its holes/);
    assert.deepEqual(await page.$$eval('#example-list button', (all) => all.map((b) => b.dataset.example)),
      examples.map(([each]) => each));
    await settledAfter(page, () => page.click(`#example-list button[data-example="${name}"]`));
    assert.match(await page.textContent('#guess'), new RegExp(`^Opened ${name.replace('.', '\\.')} \\(`));
    assert.equal(await page.$eval('#job', (select) => select.value), job, name);
    await page.waitForSelector('#strip[data-drawn]');
    assert.ok(await page.$eval('#welcome', (welcome) => welcome.hidden));
    // A source is put in the box to edit, its line ends as line feeds.
    if (args === 'source') {
      assert.equal(await page.evaluate(() => page.text.value),
        fs.readFileSync(files[name] || example(name), 'latin1').replace(/\r\n/g, '\n'), name);
    } else if (args !== null) assert.equal(await text(page), run(args, fs.readFileSync(example(name))).toString('latin1'), name);
    else assert.equal(await page.textContent('#loads-start'), 'It starts at 100. It loads 19 words in 1 part.');
    // And from the bar's list, once the welcome has gone.
    await settledAfter(page, () => page.selectOption('#example', 'worn.tape'));
    assert.match(await page.textContent('#guess'), /^Opened worn\.tape/);
  }
});

test('leader and trailer: blank frames before and after the text, as the library punches them', async (t) => {
  const page = await openPage(t);
  await ready(page);
  await settledAfter(page, () => page.fill('#text', 'Hi!\n'));
  await page.fill('#leader', '5');
  await settledAfter(page, () => page.press('#leader', 'Enter'));
  await page.fill('#trailer', '3');
  await settledAfter(page, () => page.press('#trailer', 'Enter'));
  const saved = await download(page);
  assert.deepEqual([...saved.bytes], [0, 0, 0, 0, 0, 0xbc, 0x38, 0xba, 0xb9, 0xbc, 0x89, 0xbf, 0x0b, 0, 0, 0]);
  assert.deepEqual([...saved.bytes], [...tapewise.encode('Hi!\n', { leader: 5, trailer: 3 })]);
  // A leader that is no whole number is refused in words.
  await page.fill('#leader', '-1');
  await page.press('#leader', 'Enter');
  assert.equal(await problem(page), 'Blank frames before must be a whole number from 0 to 100,000.');
});

test('a stretch of the picture saved as SVG and as PNG', async (t) => {
  const page = await openPage(t);
  await openFile(page, example('hello.tape'));
  await page.waitForSelector('#strip[data-drawn]');
  await page.fill('#save-from', '0');
  await page.fill('#save-to', '4');
  const svg = await download(page, '#save-svg');
  assert.equal(svg.name, 'hello-frames-0-4.svg');
  const drawing = svg.bytes.toString();
  assert.match(drawing, /^<\?xml version="1.0" encoding="UTF-8"\?>\n<svg xmlns="http:\/\/www.w3.org\/2000\/svg"/);
  // hello.tape's first frames, bc 38 ba b5 23: 5, 3, 5, 5 and 3 holes
  // punched, each a dark circle of radius 5; a feed hole in each row.
  const punched = drawing.match(/<circle [^>]*r="5" fill="#222"\/>/g) || [];
  assert.equal(punched.length, 21);
  assert.equal((drawing.match(/<circle [^>]*r="2" fill="#222"\/>/g) || []).length, 5);
  for (const label of ['↑ shift to upper case', '>H<', '↓ shift to lower case', '>e<', '>l<']) {
    assert.ok(drawing.includes(label), label);
  }
  assert.ok(!drawing.includes('>o<'), 'frame 6 is not in the stretch');
  const png = await download(page, '#save-png');
  assert.equal(png.name, 'hello-frames-0-4.png');
  assert.deepEqual([...png.bytes.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  // Twice the screen's pixels: the header and five rows of 20.
  assert.equal(png.bytes.readUInt32BE(20), 2 * (20 + 5 * 20));
  // Too long a stretch is refused in words.
  await page.fill('#save-to', '84');
  await page.fill('#save-from', '90');
  await page.click('#save-svg');
  assert.match(await problem(page), /^Save frames must be a whole number from 0 to 84/);
});

test('a tape\'s listing is edited where it stands and read back into its tape', async (t) => {
  const page = await openPage(t);
  await openFile(page, example('words.tape'));
  assert.equal(await page.$eval('#job', (job) => job.value), 'list');
  const listing = await text(page);
  const edited = listing.replace('777777', '070707');
  assert.notEqual(edited, listing);
  await settledAfter(page, () => page.fill('#text', edited));
  assert.equal(await page.$eval('#job', (job) => job.value), 'unlist');
  assert.equal(await page.textContent('#text-heading'), 'Listing, to punch');
  const saved = await download(page);
  assert.equal(saved.name, 'words.tape');
  assert.deepEqual([...saved.bytes], [...unlist(edited)]);
  // 070707 as its frames.
  assert.ok(saved.bytes.includes(Buffer.from([0x80 | 0o07, 0x80 | 0o07, 0x80 | 0o07])));
});

test('in a text longer than the box shows, select all and typing over replaces all of it', async (t) => {
  const page = await openPage(t);
  await ready(page);
  const lines = Array.from({ length: 2000 }, (_, i) => `line ${i}`).join('\n');
  await settledAfter(page, () => page.fill('#text', lines));
  // The box's textarea holds only the lines about the view.
  assert.ok(await page.evaluate(() => document.getElementById('text').value.length) < lines.length);
  await page.focus('#text');
  await page.keyboard.press('Control+a');
  await settledAfter(page, () => page.keyboard.type('Hi'));
  assert.equal(await page.evaluate(() => page.text.value), 'Hi');
  assert.deepEqual([...(await download(page)).bytes], [0xbc, 0x38, 0xba, 0xb9, 0x0b]);
});
