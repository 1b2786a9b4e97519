// The worker's side of the page (given to emcc as --pre-js): the start message with the
// command tail, and the keys, kept until the program takes them at its key poll.
var kreloPage = {
  tail: null,  // the command tail, once the start message came
  keys: [],    // [character, scan] of each key not yet taken
  wake: null,  // ends the program's wait for the start or a key
};

self.onmessage = (event) => {
  const message = event.data;
  if (message.type === 'start') {
    kreloPage.tail = String(message.tail);
  } else if (message.type === 'key') {
    kreloPage.keys.push([message.character & 0xFF, message.scan & 0xFF]);
  }
  const wake = kreloPage.wake;
  kreloPage.wake = null;
  if (wake) wake();
};
