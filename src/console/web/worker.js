// The worker's side of the page (given to emcc as --pre-js): the start message with the
// command tail, and the keys, kept until the program takes them at its key poll.
var kreloPage = {
  tail: null,  // the command tail, once the start message came
  keys: [],    // [character, scan] of each key not yet taken
  wake: null,  // ends the program's wait for the start or a key
  // One turn of the worker's event loop, so that the messages that came in the meantime
  // are taken: through a channel of its own, as a timer could be held back in a tab that
  // is hidden.
  turn: new MessageChannel(),
  resume: null,
  yieldTurn() {
    return new Promise((resolve) => {
      kreloPage.resume = resolve;
      kreloPage.turn.port2.postMessage(0);
    });
  },
};
kreloPage.turn.port1.onmessage = () => kreloPage.resume();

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
