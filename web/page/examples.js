// The example tapes, each opened with one click: the bytes are the files
// in examples/, built into example_tapes.js.
import { $ } from './page_state.js';
import { open } from './opening.js';

const kExamples = [
  { name: 'hello.tape', what: 'a FIO-DEC text tape' },
  { name: 'words.tape', what: 'a binary tape of 18-bit words' },
  { name: 'worn.tape', what: 'a worn text tape, with frames it drops' },
  { name: 'program.rim', what: 'a program tape, which types "hello"' },
];

function exampleFile(name) {
  const hex = exampleTapes[name];
  const bytes = new Uint8Array(hex.length / 2);
  for (let i = 0; i < bytes.length; ++i) bytes[i] = parseInt(hex.substr(2 * i, 2), 16);
  return new File([bytes], name);
}

function openExample(name) {
  open({ name, blob: exampleFile(name) });
}

export function wireExamples() {
  const list = $('example-list');
  const select = $('example');
  for (const { name, what } of kExamples) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'example';
    button.dataset.example = name;
    button.append(Object.assign(document.createElement('code'), { textContent: name }), `: ${what}`);
    button.addEventListener('click', () => openExample(name));
    const item = document.createElement('li');
    item.append(button);
    list.append(item);
    select.append(new Option(name, name));
  }
  select.addEventListener('change', () => {
    if (select.value !== '') openExample(select.value);
    select.value = '';
  });
}
