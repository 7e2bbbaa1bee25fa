// "Compare with…" as the page does it: the tape open compared with another
// chosen, and what compareTapes says shown in the report; nothing to
// compare before a tape is open; the comparison gone once another file is.
'use strict';

const { test, after } = require('node:test');
const {
  assert, fs, path, root, tapewise, example, openPage, ready, openFile, scratch, stop,
} = require('./support');

after(stop);

const spacewarRim = path.join(root, 'tests', 'data', 'spacewar', 'spacewar.rim');

const shown = (page) => page.$eval('#comparison', (box) => ({
  hidden: box.hidden,
  heading: document.getElementById('comparison-heading').textContent,
  text: document.getElementById('comparison-text').textContent,
}));

// Waits until the heading says more than that the tapes are being compared.
const compared = (page) => page.waitForFunction(() => {
  const heading = document.getElementById('comparison-heading').textContent;
  return heading !== '' && !heading.startsWith('Comparing ');
});

test('spacewar.rim compared with a copy whose word at 101 is patched names the word', async (t) => {
  // Frame 542 is the first of the word at 101, 422767 (sub 2767: A2 97
  // B7); A0 makes it 402767 (add 2767), its block's checksum mended.
  await tapewise.ready;
  const spacewar = fs.readFileSync(spacewarRim);
  assert.deepEqual([...spacewar.subarray(542, 545)], [0xa2, 0x97, 0xb7]);
  const patched = Uint8Array.from(spacewar);
  patched[542] = 0xa0;
  const copy = scratch('patched.rim', tapewise.mendChecksums(patched));
  const page = await openPage(t);
  await openFile(page, spacewarRim);
  await page.setInputFiles('#compare-file', copy);
  await compared(page);
  const { hidden, heading, text } = await shown(page);
  assert.equal(hidden, false);
  assert.equal(heading, 'spacewar.rim and patched.rim: different');
  assert.match(text, /^a: spacewar\.rim: a program tape\nb: patched\.rim: a program tape\n/);
  assert.match(text, /\nword: 101: A 422767 SUB 2767, B 402767 ADD 2767\nresult: different\n$/);
  // Its lines wrap in the report's narrow column: none runs past the box's
  // edge, where the words that differ would be hidden.
  assert.ok(await page.$eval('#comparison-text', (box) => box.scrollWidth <= box.clientWidth),
    'the comparison scrolls sideways');
});

test('the same program punched otherwise is the same, and another file opened takes the comparison away', async (t) => {
  const page = await openPage(t);
  await openFile(page, example('program.rim'));
  // program.rim behind 40 more blank frames of leader.
  const longer = scratch('longer.rim', Buffer.concat([Buffer.alloc(40), fs.readFileSync(example('program.rim'))]));
  await page.setInputFiles('#compare-file', longer);
  await compared(page);
  assert.equal((await shown(page)).heading, 'program.rim and longer.rim: the same');
  await openFile(page, example('hello.tape'));
  assert.equal((await shown(page)).hidden, true);
});

test('with no tape open there is nothing to compare', async (t) => {
  const page = await openPage(t);
  await ready(page);
  await page.setInputFiles('#compare-file', example('hello.tape'));
  const { hidden, heading, text } = await shown(page);
  assert.equal(hidden, false);
  assert.equal(heading, 'Nothing to compare');
  assert.equal(text, 'Open a tape first, then compare it with another.');
});
