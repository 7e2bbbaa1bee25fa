// Big files, as the page holds them: 512 MiB of random bytes listed (about
// 940 MiB of listing, more than the browser keeps in memory) with the page
// responsive all along, and 1 GiB read back to text, each downloaded whole
// and the program's to the byte; the picture's far end and middle; and the
// file read again the slow way where the fast way fails or hangs.
'use strict';

const { test, after } = require('node:test');
const crypto = require('node:crypto');
const { execFileSync } = require('node:child_process');
const {
  assert, fs, openPage, ready, settled, download, problem, frameText, scratch, stop, program,
} = require('./support');

after(stop);

// Random bytes of a size, made once.
function bigFile(name, size) {
  const file = scratch(name);
  if (!fs.existsSync(file)) {
    const piece = crypto.randomBytes(16 << 20);
    const out = fs.openSync(file, 'w');
    for (let done = 0; done < size; done += piece.length) fs.writeSync(out, piece, 0, Math.min(piece.length, size - done));
    fs.closeSync(out);
  }
  return file;
}

const hash = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');
const programOn = (args, file, tail) => execFileSync('sh', ['-c', `"${program}" ${args} < "${file}" | ${tail}`]).toString();

// The whole output, downloaded, is the program's: its size and its hash.
async function sameAsProgram(page, args, file, name) {
  // Gigabytes to write: the default half minute is too little on a
  // machine the rest of the suite keeps busy.
  const saved = await download(page, '#download', 180000);
  assert.equal(saved.name, name);
  assert.equal(saved.bytes.length, Number(programOn(args, file, 'wc -c')));
  assert.equal(hash(saved.bytes), programOn(args, file, 'sha256sum').slice(0, 64));
}

test('a 512 MiB tape: the page stays responsive, and the whole listing is the program\'s', async (t) => {
  const page = await openPage(t);
  await ready(page);
  const file = bigFile('big.bin', 512 << 20);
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
  await sameAsProgram(page, '', file, 'big.list');
  // The box holds the listing's first 4 MiB, and says so.
  assert.match(await page.textContent('#text-note'), /^The listing of big\.bin gives [\d.]+ MiB; the first 4 MiB are shown, and the download has it all\./);
  // The picture's last frame, half a billion frames in.
  const bytes = fs.readFileSync(file);
  await page.focus('#strip');
  await page.keyboard.press('End');
  await page.waitForFunction(() => /^Frame 536870911: byte/.test(document.getElementById('frame').textContent));
  assert.match(await frameText(page), new RegExp(`^Frame 536870911: byte 0x${bytes.at(-1).toString(16).padStart(2, '0')},`));
  await page.waitForFunction(() => Number(document.getElementById('strip').dataset.drawn) > 536870800);
  // And one in the middle, gone to by its number: the view scrolls to it.
  const middle = 300000007;
  await page.fill('#goto', String(middle));
  await page.press('#goto', 'Enter');
  await page.waitForFunction((at) => document.getElementById('frame').textContent.startsWith(`Frame ${at}: byte`), middle);
  assert.match(await frameText(page), new RegExp(`: byte 0x${bytes[middle].toString(16).padStart(2, '0')},`));
  await page.waitForFunction((at) => Math.abs(Number(document.getElementById('strip').dataset.drawn) - at) < 40, middle);
});

test('a 1 GiB tape read back to text, whole and the program\'s', async (t) => {
  const page = await openPage(t);
  await ready(page);
  const file = bigFile('huge.bin', 1 << 30);
  await page.setInputFiles('#file', file);
  await page.waitForSelector('#strip[data-drawn]');
  await page.selectOption('#job', 'decode');
  await settled(page);
  assert.equal(await problem(page), '');
  await sameAsProgram(page, '-a', file, 'huge.txt');
});

test('the file read whole whichever way: the stream, or slices where the stream fails, stalls or is missing', async (t) => {
  // Not a whole number of pieces, so that the last is short.
  const file = bigFile('odd.bin', (64 << 20) + 12345);
  const expected = programOn('-a', file, 'sha256sum').slice(0, 64);
  const ways = [
    [undefined, /^stream$/],
    // The read of the piece that starts past 37 MiB, at 40 MiB, fails.
    [{ failAt: 37 << 20 }, /^slices from byte 41943040 \(the stream failed, as asked\)$/],
    [{ stallAt: 20 << 20 }, /^slices from byte 20971520 \(the stream stalled\)$/],
    [{ noStream: true }, /^slices from byte 0 \(no stream, as asked\)$/],
  ];
  for (const [faults, read] of ways) {
    const page = await openPage(t, { before: faults === undefined ? undefined : `window.tapewiseReadFaults = ${JSON.stringify(faults)};` });
    await ready(page);
    await page.setInputFiles('#file', file);
    await page.waitForSelector('#strip[data-drawn]');
    await page.selectOption('#job', 'decode');
    await settled(page);
    assert.match(await page.$eval('#status', (s) => s.dataset.read), read);
    assert.equal(hash((await download(page)).bytes), expected, JSON.stringify(faults));
  }
});

test('an output the browser lost is made again, once; lost again, it is said in words', async (t) => {
  const file = bigFile('odd.bin', (64 << 20) + 12345);
  const expected = programOn('-a', file, 'sha256sum').slice(0, 64);
  for (const lose of ['once', 'always']) {
    const page = await openPage(t, { before: `window.tapewiseReadFaults = { lose: '${lose}' };` });
    await ready(page);
    await page.setInputFiles('#file', file);
    await page.selectOption('#job', 'decode');
    await settled(page);
    if (lose === 'once') {
      assert.equal(await problem(page), '');
      assert.equal(hash((await download(page)).bytes), expected);
    } else {
      assert.match(await problem(page), /^Tape to text failed: This browser could not keep all \d+ MiB of the output: it ran out of room for it \(lost, as asked\)$/);
      assert.equal(await page.$eval('#download', (a) => a.getAttribute('aria-disabled')), 'true');
    }
  }
});
