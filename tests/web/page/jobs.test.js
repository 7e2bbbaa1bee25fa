// The page's jobs in a real browser, driven as a user drives it: files
// opened and dropped, the text a tape gives beside its picture, frames
// pointed at and stepped to, downloads byte for byte the program's, and
// the page's policy, its keyboard and a narrow window.
'use strict';

const { test, after } = require('node:test');
const { spawnSync } = require('node:child_process');
const {
  assert, fs, path, tapewise, example, run, unlist, openPage, ready, openFile, download, problem,
  frameText, text, pointAt, paperAt, counts, scratch, stop, tapeOf, settledAfter, marks, program,
} = require('./support');

after(stop);

test('hello.tape opened through the file input: its text, its picture, a frame pointed at, the download', async (t) => {
  const page = await openPage(t);
  await openFile(page, example('hello.tape'));
  assert.match(await page.textContent('#guess'), /Guessed tape to text: it is a FIO-DEC text tape\./);
  assert.equal(await page.$eval('#job', (job) => job.value), 'decode');
  const expected = run(['-a'], fs.readFileSync(example('hello.tape')));
  assert.equal(await text(page), expected.toString('latin1'));
  assert.match(expected.toString(), /^Hello from the PDP-1!\n/);
  assert.equal(await page.textContent('#text-heading'), 'Text from the tape');
  assert.equal(await page.textContent('#text-note'), 'Tape to text of hello.tape gives 79 bytes.');
  await page.waitForSelector('#strip[data-drawn]');
  // The tape starts bc 38: a shift to upper case, then H, the text's first
  // character.
  await pointAt(page, 1);
  await page.waitForFunction(() => /In the text/.test(document.getElementById('frame').textContent));
  assert.equal(await frameText(page), 'Frame 1: byte 0x38, octal 070, binary 00111000. ' +
    'Tape to text: character "H". Listing: dot. In the text: line 1, column 1.');
  await pointAt(page, 0);
  assert.match(await frameText(page), /^Frame 0: byte 0xbc, octal 274, binary 10111100\. Tape to text: shift to upper case\./);
  const saved = await download(page);
  assert.equal(saved.name, 'hello.txt');
  assert.deepEqual(saved.bytes, expected);
  assert.match(await page.textContent('#download'), /^Download hello\.txt \(79 bytes\)$/);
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
  await settledAfter(page, () => page.dispatchEvent('#drop', 'drop', { dataTransfer }));
  assert.equal(await text(page), run(['-a'], Buffer.from(bytes)).toString('latin1'));
  assert.equal((await download(page)).name, 'hello.txt');
});

test('words.tape: its words and skipped frame, other perline and gap, a word edited and read back', async (t) => {
  const page = await openPage(t);
  const tape = fs.readFileSync(example('words.tape'));
  await openFile(page, example('words.tape'));
  assert.equal(await page.$eval('#job', (job) => job.value), 'list');
  assert.equal(await text(page), run([], tape).toString('latin1'));
  assert.match(await text(page), /010203 {2}123456 {2}777777/);
  await page.waitForSelector('#strip[data-drawn]');

  // The skipped frame, 0xff, is drawn on paper of another colour, and the
  // report's Next moves to it.
  const skipped = tape.indexOf(0xff);
  assert.ok(skipped > 0);
  assert.notDeepEqual(await paperAt(page, skipped), await paperAt(page, skipped - 1));
  assert.deepEqual(await paperAt(page, skipped - 1), await paperAt(page, skipped - 2));
  await page.click('#counts tr[data-count=skipped_frames] button');
  await page.waitForFunction((at) => document.getElementById('frame').textContent.startsWith(`Frame ${at}:`), skipped);
  assert.match(await frameText(page), new RegExp(`^Frame ${skipped}: byte 0xff, octal 377, binary 11111111\\. ` +
    'Tape to text: bad parity, dropped\\. Listing: skipped\\.'));
  // The first word's frames, moved to with the keyboard.
  await page.focus('#strip');
  await page.keyboard.press('Home');
  const first = tape.indexOf(0x81);
  for (let i = 0; i < first + 1; ++i) await page.keyboard.press('ArrowDown');
  assert.match(await frameText(page), /^Frame \d+: byte 0x82, .* Listing: word, second frame of word 0, digits 02\./);

  for (const [perline, gap] of [[3, 0], [1, 2], [0, 0]]) {
    // Each number is taken when Enter is pressed in it, and runs the job.
    await page.fill('#perline', String(perline));
    await settledAfter(page, () => page.press('#perline', 'Enter'));
    await page.fill('#gap', String(gap));
    await settledAfter(page, () => page.press('#gap', 'Enter'));
    assert.equal(await text(page), run([String(perline), String(gap)], tape).toString('latin1'),
      `perline ${perline}, gap ${gap}`);
  }

  await settledAfter(page, () => page.click('#reuse'));
  assert.equal(await page.$eval('#job', (job) => job.value), 'unlist');
  const edited = (await text(page)).replace('123456', '765432');
  assert.notEqual(edited, await text(page));
  await settledAfter(page, () => page.fill('#text', edited));
  const saved = await download(page);
  assert.equal(saved.name, 'words.tape');
  assert.deepEqual([...saved.bytes], [...unlist(edited)]);
  // 765432 as its frames: 0x80 with two octal digits each.
  assert.ok(saved.bytes.includes(Buffer.from([0x80 | 0o76, 0x80 | 0o54, 0x80 | 0o32])));
});

test('a worn tape: the damage report gives the library\'s counts, and steps to the frames', async (t) => {
  const page = await openPage(t);
  const tape = fs.readFileSync(example('worn.tape'));
  await openFile(page, example('worn.tape'));
  const report = await counts(page);
  assert.deepEqual(report, tapewise.readTextTape(tape).counts);
  // Written out: 22 frames, one worn to bad parity (0xa3), one to bit 6
  // (0xe6), two blank of leader, one of trailer and 8A (no character)
  // after the closing frame; each count in words.
  assert.equal(report.input_frames, 22);
  assert.equal(report.bad_parity_frames, 1);
  assert.equal(report.bit6_frames, 1);
  assert.equal(report.blank_frames, 0);
  assert.equal(report.leader_frames, 2);
  assert.equal(report.trailer_frames, 1);
  assert.equal(report.after_closing_frames, 1);
  assert.equal(await page.textContent('#counts tr[data-count=bit6_frames] td'), 'frames with bit 6 punched');
  assert.equal(await page.textContent('#counts tr[data-count=bad_parity_frames] td'), 'frames with bad parity');
  await page.click('#counts tr[data-count=bad_parity_frames] button');
  await page.waitForFunction(() => document.getElementById('frame').textContent.startsWith('Frame 7:'));
  assert.match(await frameText(page), /byte 0xa3, .* Tape to text: bad parity, dropped\./);
  // The only one: Next finds it again, from the start.
  await page.click('#counts tr[data-count=bad_parity_frames] button');
  await page.waitForFunction(() => document.getElementById('step-status').textContent === 'From the start again.');
  assert.match(await frameText(page), /^Frame 7:/);
  await page.click('#counts tr[data-count=trailer_frames] button');
  await page.waitForFunction(() => document.getElementById('frame').textContent.startsWith('Frame 21:'));
  assert.equal(await page.textContent('#step-status'), '');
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
    // worn.tape: frame 7 worn to bad parity (0xa3); frame 21 its trailer,
    // and the Next of its leader, frames 0 and 1, goes round to the first.
    { file: 'worn.tape', marked: 7, unmarked: 6,
      steps: [['bad_parity_frames', 7], ['bad_parity_frames', 7], ['trailer_frames', 21], ['leader_frames', 0]] },
    // words.tape: its one skipped frame, 0xff, after a word's first frame.
    { file: 'words.tape', marked: 23, unmarked: 22, steps: [['skipped_frames', 23], ['skipped_frames', 23]] },
  ];
  for (const { file, marked, unmarked, steps } of tapes) {
    await openFile(page, example(file));
    await page.waitForSelector('#strip[data-drawn]');
    for (const [count, frame] of steps) {
      await page.click(`#counts tr[data-count=${count}] button`);
      await page.waitForFunction((at) => document.getElementById('frame').textContent.startsWith(`Frame ${at}:`), frame);
      assert.match(await frameText(page), /reworded \d+/, `${file}, ${count}`);
    }
    // The frame marked on paper of the damage's colour, unlike one beside it.
    assert.notDeepEqual(await paperAt(page, marked), await paperAt(page, unmarked), file);
  }
  assert.equal(await problem(page), '');
});

// Input of other kinds gives the program's bytes.
test('an empty file and text that is not ASCII give the program\'s tapes', async (t) => {
  const cases = [
    { name: 'empty.txt', bytes: Buffer.alloc(0), job: 'encode', args: ['-f'] },
    { name: 'café.txt', bytes: Buffer.from('naïve café, 2½ €\n'), job: 'encode', args: ['-f'] },
    // Line ends of every kind: CR LF, a lone CR, LF.
    { name: 'lines.txt', bytes: Buffer.from('one\r\ntwo\rthree\n'), job: 'encode', args: ['-f'] },
  ];
  const page = await openPage(t);
  await ready(page);
  for (const { name, bytes, job, args } of cases) {
    await settledAfter(page, () => page.setInputFiles('#file', scratch(name, bytes)));
    assert.match(await page.textContent('#guess'), new RegExp(`^Opened ${name}`));
    assert.equal(await page.$eval('#job', (select) => select.value), job, name);
    assert.equal(await problem(page), '', name);
    assert.deepEqual((await download(page)).bytes, run(args, bytes), name);
  }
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

test('the keyboard reaches every control, each has a name, and a phone needs no sideways scrolling', async (t) => {
  const page = await openPage(t, { viewport: { width: 390, height: 844 } });
  await openFile(page, example('words.tape'));
  const controls = await page.$$eval('input, select, textarea, button, a[href], [tabindex]', (all) =>
    all.filter((c) => !c.disabled && !c.closest('[hidden]') && c.getAttribute('tabindex') !== '-1').map((c) => c.id || c.textContent));
  const reached = new Set();
  for (let i = 0; i < 3 * controls.length; ++i) {
    await page.keyboard.press('Tab');
    reached.add(await page.evaluate(() => document.activeElement.id || document.activeElement.textContent));
  }
  assert.deepEqual([...controls].filter((id) => !reached.has(id)), []);
  // Every control has a name a screen reader can say.
  const unnamed = await page.$$eval('input, select, textarea, button, a', (all) =>
    all.filter((c) => (c.labels ? c.labels.length === 0 : true) && !c.getAttribute('aria-label') &&
      !c.getAttribute('aria-labelledby') && c.textContent.trim() === '').map((c) => c.id));
  assert.deepEqual(unnamed, []);
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
});

test('a program tape: what it loads, where it starts, and Next to its bad checksum', async (t) => {
  const page = await openPage(t);
  await openFile(page, example('program.rim'));
  assert.equal(await page.$eval('#job', (job) => job.value), 'load');
  assert.match(await page.textContent('#guess'), /Guessed what the tape loads: it is a program tape\./);
  assert.equal(await page.textContent('#loads-start'), 'It starts at 100. It loads 19 words in 1 part.');
  // Above the panel, the tape's program as source, its title line first.
  await page.waitForFunction(() => !document.getElementById('text-box').hidden &&
    document.getElementById('text').value.startsWith('source of program.rim\n'));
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
  // The word stored at 100 is the source's line 15, "j0100,\tlio a0120".
  await page.waitForFunction(() => /In the source/.test(document.getElementById('frame').textContent));
  assert.equal(await frameText(page), 'Frame 13: byte 0x92, octal 222, binary 10010010. Tape to text: ' +
    'character "s". Listing: word, first frame (top six bits) of word 1, digits 22. ' +
    'Program: read-in part: the word a pair stores, word 220120, LIO 120. In the source: line 15.');

  // A block tape: a read-in part that loads 0 at 7751 and jumps there, a
  // block that loads 100 and 101 with its checksum wrong (010326 where its
  // words sum to 010327), another for 200 that is right, and jmp 100.
  const blocks = Buffer.concat([Buffer.alloc(3), tapeOf(0o327751, 0, 0o607751,
    0o320100, 0o320102, 0o220120, 0o730003, 0o010326,
    0o320200, 0o320201, 0o760400, 0o621002,
    0o600100)]);
  await openFile(page, scratch('blocks.rim', blocks));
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
  await page.click('#counts tr[data-count=faults] button');
  await page.waitForFunction(() => document.getElementById('frame').textContent.startsWith('Frame 24:'));
  // The checksum's frames are marked, unlike the block's words before them
  // (rows counted from the frame at the top of the view).
  const top = Number(await page.$eval('#strip', (strip) => strip.dataset.drawn));
  assert.notDeepEqual(await paperAt(page, 24 - top), await paperAt(page, 23 - top));
  assert.deepEqual(await paperAt(page, 23 - top), await paperAt(page, 22 - top));
  // Before it is mended, Download offers the memory and its disassembly,
  // as tapewise-report --memory and --disassemble print them.
  const memoryLines = '100:\t220120\n101:\t730003\n200:\t760400\n7751:\t000000\n';
  const disassembly = '100:\tLIO 120\n101:\tTYO I\n200:\tHLT\n7751:\t000000\n';
  // (It says the tape is damaged by its exit status, 1.)
  const report = (option) => spawnSync(path.join(path.dirname(program), 'tapewise-report'), [option],
    { input: blocks }).stdout.toString('latin1');
  assert.equal(report('--memory'), memoryLines);
  assert.equal(report('--disassemble'), disassembly);
  assert.equal(await page.textContent('#download'), 'Download blocks.memory (49 bytes)');
  let offered = await download(page);
  assert.equal(offered.name, 'blocks.memory');
  assert.equal(offered.bytes.toString('latin1'), memoryLines);
  await page.selectOption('#download-what', 'disassembly');
  offered = await download(page);
  assert.equal(offered.name, 'blocks.disassembly');
  assert.equal(offered.bytes.toString('latin1'), disassembly);
  // Mended, the checksum is punched 010327 (frames 81 83 97 where 81 83 96
  // stood), every other frame as it was, and offered for download.
  await page.click('#mend-checksums');
  await page.waitForFunction(() => /punched anew/.test(document.getElementById('checksum-step').textContent));
  assert.equal(await page.textContent('#checksum-step'),
    'The bad checksum is punched anew: Download gives the mended tape.');
  const mended = Buffer.from(blocks);
  assert.deepEqual([...mended.subarray(24, 27)], [0x81, 0x83, 0x96]);
  mended[26] = 0x97;
  const saved = await download(page);
  assert.equal(saved.name, 'blocks-mended.tape');
  assert.deepEqual([...saved.bytes], [...mended]);
  assert.equal(await problem(page), '');
});

// A made text tape: four blank frames of leader; a title, "HIT" drawn in
// holes a column to a frame (H as FF 88 88 FF, I as 81 FF 81, T as 80 80
// FF 80 80, whose 80s read as spaces), a blank frame between letters;
// sixteen blank frames; "Hi" and the closing frame; three blank frames, a
// "1" after the closing frame, one more blank frame.
const kTitled = Buffer.from([0, 0, 0, 0, 0xff, 0x88, 0x88, 0xff, 0, 0x81, 0xff, 0x81, 0,
  0x80, 0x80, 0xff, 0x80, 0x80, ...new Array(16).fill(0), 0xbc, 0x38, 0xba, 0xb9, 0x0b, 0, 0, 0,
  0x01, 0]);

test('a text tape\'s leader, title and trailer drawn as such, and only its damage in red', async (t) => {
  const page = await openPage(t);
  await openFile(page, scratch('titled.tape', kTitled));
  assert.equal(await page.$eval('#job', (job) => job.value), 'decode');
  await page.waitForSelector('#strip[data-drawn]');
  // The picture from the tape's start, where it opened at the text's.
  await page.focus('#strip');
  await page.keyboard.press('Home');
  await page.waitForSelector('#strip[data-drawn="0"]');
  // The text leaves the title out, where tapewise -a reads its four 80s
  // as spaces before the text; the download is the same.
  assert.equal(run(['-a'], kTitled).toString('latin1'), '    Hi@1');
  assert.equal(await text(page), 'Hi@1');
  assert.equal((await download(page)).bytes.toString('latin1'), 'Hi@1');
  // Leader and trailer on one quiet paper, the title on another, neither
  // the text's nor the red of the "1" after the closing frame.
  const leader = await paperAt(page, 1);
  const title = await paperAt(page, 13);
  assert.deepEqual(await paperAt(page, 20), leader, 'the leader after the title');
  assert.deepEqual(await paperAt(page, 8), title, 'the blank frame between two letters');
  // The rest, with the tape's end in view.
  await page.$eval('#strip', (strip) => { strip.scrollTop = strip.scrollHeight; });
  await page.waitForSelector('#strip:not([data-drawn="0"])');
  const top = Number(await page.$eval('#strip', (strip) => strip.dataset.drawn));
  const plain = await paperAt(page, 35 - top);
  const marked = await paperAt(page, 42 - top);
  assert.deepEqual(await paperAt(page, 40 - top), leader, 'the trailer');
  for (const [a, b, what] of [[leader, title, 'leader, title'], [leader, plain, 'leader, text'],
    [leader, marked, 'leader, red'], [title, plain, 'title, text'], [title, marked, 'title, red']]) {
    assert.notDeepEqual(a, b, what);
  }
  // The legend says which is which.
  assert.ok(await page.isVisible('#tape-legend'));
  assert.match(await page.textContent('#tape-legend'), /leader and trailer, blank tape.*a title punched in the leader.*dropped, or after the closing frame/s);
  // Frame 13, an 80, is the title's, no space; frame 1 leader; 40 trailer.
  await page.fill('#goto', '13');
  await page.press('#goto', 'Enter');
  await page.waitForFunction(() => document.getElementById('frame').textContent.startsWith('Frame 13:'));
  assert.match(await frameText(page), /Tape to text: title in the leader, punched as a picture\./);
  // The counts: the title and the ends are no damage, the "1" is.
  const report = await counts(page);
  assert.equal(report.leader_frames, 34);
  assert.equal(report.title_frames, 14);
  assert.equal(report.trailer_frames, 4);
  assert.equal(report.after_closing_frames, 1);
  assert.equal(report.bad_parity_frames, 0);
  assert.deepEqual(await page.$$eval('#counts tr.damage', (rows) => rows.map((row) => row.dataset.count)),
    ['after_closing_frames']);
  // From frame 13, Next of the title goes to 14, of what follows the
  // closing frame to 42.
  await page.click('#counts tr[data-count=title_frames] button');
  await page.waitForFunction(() => document.getElementById('frame').textContent.startsWith('Frame 14:'));
  await page.click('#counts tr[data-count=after_closing_frames] button');
  await page.waitForFunction(() => document.getElementById('frame').textContent.startsWith('Frame 42:'));
  // Its characters are tied to their frames, and the title's frames to
  // no character: a thin mark at the text's start.
  const linkedText = async () => {
    await page.waitForFunction(() => document.querySelectorAll('#text-marks .mark.linked').length > 0);
    return (await marks(page, 'linked')).map((mark) => mark.text);
  };
  await page.$eval('#strip', (strip) => { strip.scrollTop = 0; });
  await page.waitForSelector('#strip[data-drawn="0"]');
  await pointAt(page, 13);
  assert.deepEqual(await linkedText(), [''], 'frame 13, of the title');
  await page.mouse.move(0, 0);
  await page.fill('#goto', '35');
  await page.press('#goto', 'Enter');
  await page.waitForFunction(() => document.getElementById('frame').textContent.startsWith('Frame 35:'));
  await page.waitForFunction(() => [...document.querySelectorAll('#text-marks .mark.linked')].some((m) => m.dataset.to - m.dataset.from === 1));
  assert.deepEqual(await linkedText(), ['H'], 'frame 35, the H');
  // A listing has no legend.
  await settledAfter(page, () => page.selectOption('#job', 'list'));
  await page.waitForSelector('#strip[data-drawn]');
  assert.ok(!await page.isVisible('#tape-legend'));
  assert.equal(await problem(page), '');
});

// Whether frame f's row stands whole in the picture's view, and the
// picture in the window: frames are 20 pixels high, under a row of names.
const inView = (page, f) => page.$eval('#strip', (strip, frame) => {
  const box = strip.getBoundingClientRect();
  const top = box.top + strip.clientTop + 20 + frame * 20 - strip.scrollTop;
  return top >= Math.max(box.top + strip.clientTop + 20, 0) &&
    top + 20 <= Math.min(box.top + strip.clientTop + strip.clientHeight, window.innerHeight);
}, f);

// Clicks a Next, and gives the frame it went to, by the frame line.
async function nextFrame(page, selector) {
  const before = await frameText(page);
  await page.click(selector);
  await page.waitForFunction((was) => {
    const now = document.getElementById('frame').textContent;
    return now !== was && !now.endsWith('reading…');
  }, before);
  return Number((await frameText(page)).match(/^Frame (\d+):/)[1]);
}

test('a program tape\'s faults on a phone: Next goes to each in the order of the tape and shows it; the memory four digits wide', async (t) => {
  const page = await openPage(t, { viewport: { width: 390, height: 844 } });
  // A read-in part: dio 100 and 1 (frames 0-5); 777777 where a dio must
  // stand (a fault at 6); dio 100 and 5, 100 loaded again (a fault at 12);
  // dio 7777 and 123456; jmp 7777 (21-23). Then 300 blank frames, far out
  // of the first view, and a block for 200 (from 324) whose checksum is
  // 621001 where its dio 200, dio 201 and 760400 sum to 621002 (a fault at
  // 333); then jmp 100.
  const tape = Buffer.concat([tapeOf(0o320100, 1, 0o777777, 0o320100, 5, 0o327777, 0o123456, 0o607777),
    Buffer.alloc(300), tapeOf(0o320200, 0o320201, 0o760400, 0o621001, 0o600100)]);
  await openFile(page, scratch('faults.bin', tape));
  // Its read-in pairs make it a program tape, damaged, which the page
  // reads as one; their addresses not in order, no more than a guess.
  assert.equal(await page.$eval('#job', (select) => select.value), 'load');
  assert.match(await page.textContent('#guess'), new RegExp('Guessed what the tape loads: it is a damaged program tape ' +
    '\\(a guess, from the only 13 words before the tape ends, which begin a read-in part\\)\\.'));
  await page.waitForSelector('#strip[data-drawn]');
  assert.deepEqual(await page.$$eval('#memory tbody tr', (all) => all.map((row) => [row.cells[0].textContent, row.cells[1].textContent])),
    [['0100', '000005'], ['0200', '760400'], ['7777', '123456']]);
  // The report's Next for faults, clicked where the report stands, below
  // the picture: 12 comes after 6, and 333 after 12.
  for (const [frame, said] of [[6, ''], [12, ''], [333, ''], [6, 'From the start again.']]) {
    assert.equal(await nextFrame(page, '#counts tr[data-count=faults] button'), frame);
    assert.equal(await page.textContent('#step-status'), said, `at frame ${frame}`);
    assert.ok(await inView(page, frame), `frame ${frame} shown`);
  }
  assert.equal(await nextFrame(page, '#next-bad-checksum'), 333);
  assert.ok(await inView(page, 333), 'the bad checksum shown');
  // Another field's addresses, as the simulator's examine shows them.
  await page.evaluate(() => showMemory({ addresses: [0o10000, 0o77777, 0o100000], words: [0, 0, 0] }));
  assert.deepEqual(await page.$$eval('#memory tbody tr', (all) => all.map((row) => row.cells[0].textContent)),
    ['10000', '77777', '100000']);
  // A text tape's Next shows its frame too: worn.tape's leader frame 1,
  // after its first, from the tape's start.
  await openFile(page, example('worn.tape'));
  await page.waitForSelector('#strip[data-drawn]');
  await page.focus('#strip');
  await page.keyboard.press('Home');
  assert.equal(await nextFrame(page, '#counts tr[data-count=leader_frames] button'), 1);
  assert.ok(await inView(page, 1), 'worn.tape\'s frame 1 shown');
});

test('the download is named for what it holds: the input\'s name less its extension, and the result\'s', async (t) => {
  const page = await openPage(t);
  await ready(page);
  const hello = fs.readFileSync(example('hello.tape'));
  const cases = [
    // A name that is all extension is kept whole.
    ['.txt', hello, 'decode', '.txt.txt'],
    ['.tape', hello, 'decode', '.tape.txt'],
    ['.txt', 'Hi\n', 'encode', '.txt.tape'],
    ['.list', '777777\n', 'unlist', '.list.tape'],
    ['notes', 'Hi\n', 'encode', 'notes.tape'],
    ['a.b.tape', fs.readFileSync(example('words.tape')), 'list', 'a.b.list'],
  ];
  for (const [name, bytes, job, saved] of cases) {
    await settledAfter(page, () => page.setInputFiles('#file', scratch(name, bytes)));
    assert.equal(await page.$eval('#job', (select) => select.value), job, name);
    assert.equal(await page.$eval('#download', (a) => a.download), saved, `${name}, ${job}`);
  }
});

test('a count of damage is marked as damage only where it is more than 0', async (t) => {
  const page = await openPage(t);
  await ready(page);
  // The counts marked: by their class, or drawn in another colour than the
  // frames read, which are never damage.
  const marked = () => page.$$eval('#counts tr', (rows) => {
    const plain = getComputedStyle(rows.find((row) => row.dataset.count === 'input_frames').cells[0]).color;
    return rows.filter((row) => row.classList.contains('damage') || getComputedStyle(row.cells[0]).color !== plain)
      .map((row) => row.dataset.count);
  });
  const cases = [
    // hello.tape: no frame dropped, and none skipped by the listing.
    [example('hello.tape'), 'decode', []],
    [example('hello.tape'), 'list', []],
    // 01, a "1", then a blank frame, and no closing frame: cut short.
    [scratch('blank.tape', Buffer.from([0x01, 0x00])), 'decode', ['closing_frames', 'blank_frames']],
    // words.tape's one skipped frame, 0xff.
    [example('words.tape'), 'list', ['skipped_frames']],
    [example('program.rim'), 'load', []],
    // 100 loaded twice: dio 100 and 1, dio 100 and 5, jmp 100.
    [scratch('twice.bin', tapeOf(0o320100, 1, 0o320100, 5, 0o600100)), 'load', ['faults']],
  ];
  for (const [file, job, damage] of cases) {
    await openFile(page, file);
    if (await page.$eval('#job', (select) => select.value) !== job) {
      await settledAfter(page, () => page.selectOption('#job', job));
    }
    assert.deepEqual(await marked(page), damage, `${file}, ${job}`);
  }
});
