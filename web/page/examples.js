// The example tapes and sources, each opened with one click: the bytes
// are the files in examples/ and Spacewar!'s source (tests/data/spacewar/),
// built into example_tapes.js. Spacewar! goes with its credit, which must
// accompany every copy of it.
import { $ } from './page_state.js';
import { open } from './opening.js';

const kExamples = [
  { name: 'hello.tape', what: 'a FIO-DEC text tape' },
  { name: 'words.tape', what: 'a binary tape of 18-bit words' },
  { name: 'worn.tape', what: 'a worn text tape, with frames it drops' },
  { name: 'program.rim', what: 'a program tape, which types "hello"' },
  { name: 'hello.mac', what: 'MACRO source of a program that types "hello, world"' },
  {
    name: 'spacewar.mac',
    what: 'MACRO source of Spacewar! 3.1, 24 Sep 1962',
    credit: 'Spacewar! was conceived in 1961 by Martin Graetz, Stephen Russell, and Wayne Wiitanen. It was ' +
      'first realized on the PDP-1 in 1962 by Stephen Russell, Peter Samson, Dan Edwards, and Martin Graetz, ' +
      'together with Alan Kotok, Steve Piner, and Robert A Saunders. Spacewar! is in the public domain, but ' +
      'this credit paragraph must accompany all distributed versions of the program.',
  },
];

function exampleFile(name) {
  const hex = exampleTapes[name];
  const bytes = new Uint8Array(hex.length / 2);
  for (let i = 0; i < bytes.length; ++i) bytes[i] = parseInt(hex.substr(2 * i, 2), 16);
  return new File([bytes], name);
}

function openExample(name) {
  const { credit } = kExamples.find((each) => each.name === name);
  open({ name, blob: exampleFile(name), credit });
}

export function wireExamples() {
  const list = $('example-list');
  const select = $('example');
  for (const { name, what, credit } of kExamples) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'example';
    button.dataset.example = name;
    button.append(Object.assign(document.createElement('code'), { textContent: name }), `: ${what}`);
    button.addEventListener('click', () => openExample(name));
    const item = document.createElement('li');
    item.append(button);
    if (credit) item.append(Object.assign(document.createElement('p'), { className: 'credit', textContent: credit }));
    list.append(item);
    select.append(new Option(name, name));
  }
  select.addEventListener('change', () => {
    if (select.value !== '') openExample(select.value);
    select.value = '';
  });
}
