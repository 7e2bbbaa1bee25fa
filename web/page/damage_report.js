// The damage report: the job's counts, with Next beside each count of
// frames that the picture can step through, and the counts of damage
// marked.
/* exported showCounts */
'use strict';

// The counts that name frames one may step through in the picture, with
// the ids of the frame meanings they count, to tape to text or to the
// listing.
const steppable = {
  blank_frames: { text: ['blank'] },
  bad_parity_frames: { text: ['bad_parity'] },
  bit6_frames: { text: ['bit6'] },
  no_character_frames: { text: ['no_character'] },
  shift_frames: { text: ['shift_up', 'shift_down'] },
  skipped_frames: { listing: ['skipped'] },
  dots: { listing: ['dot'] },
};

// The counts of frames that a tape in good order has none of.
const damage = new Set(['blank_frames', 'bad_parity_frames', 'bit6_frames', 'no_character_frames',
  'skipped_frames']);

// A program tape's faults, stepped through by the frames the library gives
// them.
function faultsStep(counts) {
  const result = page.result;
  if (page.tape === null || result === null || result.job !== 'load' || !result.program ||
      counts.faults === 0) {
    return null;
  }
  const frames = [...new Set(result.program.faults.map((fault) => fault.frame))].sort((a, b) => a - b);
  return () => page.tape.stepToFrames(frames);
}

function showCounts(counts) {
  const body = $('counts').tBodies[0];
  body.replaceChildren();
  $('step-status').textContent = '';
  if (counts === null) return;
  const faults = faultsStep(counts);
  for (const [name, value] of Object.entries(counts)) {
    const row = body.insertRow();
    const label = row.insertCell();
    label.textContent = name.replace(/_/g, ' ');
    const number = row.insertCell();
    number.textContent = value.toLocaleString('en');
    number.className = 'number';
    const step = row.insertCell();
    const meanings = steppable[name];
    const tapeShown = page.tape !== null &&
      (page.result.job === 'decode' || page.result.job === 'list');
    if (meanings && tapeShown && value > 0) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = 'Next';
      button.setAttribute('aria-label', `Next frame counted in ${label.textContent}`);
      if (damage.has(name)) row.className = 'damage';
      button.addEventListener('click', () => page.tape.stepTo(meanings));
      step.append(button);
    } else if (name === 'faults' && faults !== null) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = 'Next';
      button.setAttribute('aria-label', 'Next frame of a fault');
      row.className = 'damage';
      button.addEventListener('click', faults);
      step.append(button);
    }
  }
}
