// The edges of every rule the page applies, as the page says them: the
// guess of a job (a tape read exactly 60% as characters, a listing with a
// typo by its name, empty files by theirs), the first bytes of files that
// are no tape, the numbers its fields take, and how long a text is
// punched as it is typed.
'use strict';

const { test, after } = require('node:test');
const {
  assert, fs, example, openPage, ready, problem, scratch, stop, settledAfter, status, settled,
  noJobFrom,
} = require('./support');

after(stop);

// A tape of blank frames and of frames with holes, of which good read as
// characters (0x80, a space) and the rest have bad parity (0x81): a
// FIO-DEC tape, damaged, is one whose frames with holes read 60% or more as
// characters, blank frames aside. None of these bytes is text, a listing
// or a program's word.
const holes = (blank, good, bad) => Buffer.concat([Buffer.alloc(blank), Buffer.alloc(good, 0x80), Buffer.alloc(bad, 0x81)]);

const guesses = [
  // name, bytes, job guessed, the reason's words
  ['sixty.tape', holes(10, 60, 40), 'decode',
    'it is a damaged FIO-DEC text tape (likely, from 60 of 100 frames with holes read as characters)'],
  ['fifty-nine.tape', holes(10, 59, 41), 'list',
    'it is neither a program nor FIO-DEC text: binary frames, as a program\'s are, but no program\'s words'],
  ['blank.tape', Buffer.alloc(100), 'list', 'it is blank tape'],
  // Leader longer than the guess's first read is passed over, however long.
  ['leader.rim', Buffer.concat([Buffer.alloc(70000), fs.readFileSync(example('program.rim'))]), 'load',
    'it is a program tape.'],
  ['long-blank.tape', Buffer.alloc(70000), 'list', 'it is blank tape'],
  ['one.txt', '777777\n', 'unlist', 'it reads as a listing, 1 word and 0 dots in its start'],
  ['dot', '.', 'unlist', 'it reads as a listing, 0 words and 1 dot in its start'],
  ['typo.list', '010203  0102x3\n', 'unlist', 'it reads as a listing, 1 word and 0 dots in its start (with a typo at line 1, column 13)'],
  ['typo.txt', '010203  0102x3\n', 'encode', 'it is ASCII text'],
  ['nothing.list', '0102x3\n', 'encode', 'it is ASCII text'],
  ['spaces.txt', '   \n\n', 'encode', 'it is ASCII text'],
  ['empty.tape', '', 'decode', 'empty.tape is empty: tape to text makes what the program makes of nothing'],
  ['empty.rim', '', 'decode', 'empty.rim is empty'],
  ['empty.txt', '', 'encode', 'empty.txt is empty: text to tape makes what the program makes of nothing'],
  ['empty', '', 'encode', 'empty is empty'],
  // One byte short of a signature, or a signature not at the start: no
  // look-alike, and the usual guess.
  ['short.png', Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a]), 'list', 'it is neither'],
  ['late.png', Buffer.from([0, 0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), 'list', 'it is neither'],
  ['short.jpg', Buffer.from([0xff, 0xd8]), 'list', 'it is neither'],
  ['other.gz', Buffer.from([0x1f, 0x8b, 0x07]), 'list', 'it is neither'],
];

test('the job guessed, at the edges of each rule', async (t) => {
  const page = await openPage(t);
  await ready(page);
  for (const [name, bytes, job, why] of guesses) {
    await settledAfter(page, () => page.setInputFiles('#file', scratch(name, bytes)));
    const said = await page.textContent('#guess');
    assert.equal(await page.$eval('#job', (select) => select.value), job, `${name}: ${said}`);
    assert.ok(said.includes(`Guessed ${await page.evaluate((j) => jobNames[j], job)}: ${why}`), `${name}: ${said}`);
  }
});

test('a signature whole, as short as it is, makes a look-alike', async (t) => {
  const page = await openPage(t);
  await ready(page);
  for (const [name, bytes, what] of [['zip', 'PK\x03\x04', 'a ZIP archive'], ['gz', '\x1f\x8b\x08', 'a gzip file'],
    ['jpg', '\xff\xd8\xff', 'a JPEG image'], ['empty.zip', 'PK\x05\x06', 'a ZIP archive']]) {
    await page.setInputFiles('#file', scratch(name, Buffer.from(bytes, 'latin1')));
    await page.waitForFunction((n) => document.getElementById('guess').textContent.startsWith(`Opened ${n} `), name);
    assert.match(await page.textContent('#guess'), new RegExp(`It looks like ${what}, not a paper tape`), name);
  }
});

test('the fields take whole numbers in their ranges, and refuse the rest in words', async (t) => {
  const page = await openPage(t);
  await ready(page);
  await settledAfter(page, () => page.setInputFiles('#file', scratch('words.bin', Buffer.from([0x81, 0x82, 0x83]))));
  const perline = 'Words per line must be a whole number from -2,147,483,648 to 2,147,483,647.';
  const gap = 'Blank lines between must be a whole number from -2,147,483,648 to 2,147,483,647.';
  const cases = [
    ['#perline', '', perline],
    ['#perline', '2147483648', perline],
    ['#perline', '1.5', perline],
    ['#perline', '-2147483648', ''],
    ['#perline', '2147483647', ''],
    ['#perline', '8', ''],
    ['#gap', '', gap],
    ['#gap', '-2147483649', gap],
    ['#gap', '-2147483648', ''],
    ['#gap', '1', ''],
  ];
  for (const [field, value, refused] of cases) {
    await page.fill(field, value);
    if (refused === '') await settledAfter(page, () => page.press(field, 'Enter'));
    else await page.press(field, 'Enter');
    assert.equal(await problem(page), refused, `${field} ${JSON.stringify(value)}`);
  }
  // A refused field starts no job with the number it had.
  await page.fill('#perline', '');
  assert.ok(await noJobFrom(page, () => page.press('#perline', 'Enter')));
  await page.reload();
  await ready(page);
  await settledAfter(page, () => page.fill('#text', 'Hi\n'));
  const leader = 'Blank frames before must be a whole number from 0 to 100,000.';
  for (const [value, refused] of [['100000', ''], ['100001', leader], ['', leader], ['-1', leader], ['0', '']]) {
    await page.fill('#leader', value);
    if (refused === '') await settledAfter(page, () => page.press('#leader', 'Enter'));
    else await page.press('#leader', 'Enter');
    assert.equal(await problem(page), refused, `leader ${JSON.stringify(value)}`);
  }
  // The trailer's field, labelled "after", is named in full.
  await page.fill('#trailer', '-1');
  await page.press('#trailer', 'Enter');
  assert.equal(await problem(page), 'Blank frames after must be a whole number from 0 to 100,000.');
});

test('up to 4 MiB of text is punched as it is typed; more, once the typing pauses, in the background', async (t) => {
  const page = await openPage(t);
  await ready(page);
  const type = (size) => settledAfter(page, () => page.evaluate((n) => {
    const area = document.getElementById('text');
    area.value = 'a'.repeat(n);
    area.dispatchEvent(new Event('input'));
  }, size));
  await type(4 << 20);
  assert.match(await status(page), /^Done in [\d.]+ s, as typed\.$/);
  await type((4 << 20) + 1);
  assert.match(await status(page), /^Done in [\d.]+ s\.$/);
  assert.equal(await page.evaluate(() => page.tape.count), (4 << 20) + 2);
});
