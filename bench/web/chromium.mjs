// A small Chrome DevTools Protocol client for Debian's headless chromium, with nothing
// from npm and nothing newer than node 18: the protocol over a pair of pipes
// (--remote-debugging-pipe: commands on the browser's descriptor 3, answers and events
// on its descriptor 4, each message JSON ended by a NUL byte). Enough for the bench, the
// release check and the README's picture: open a page, evaluate expressions, press a key,
// take a screenshot.
import {spawn} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

export async function openChromium({width = 1000, height = 700} = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'krelo-chromium-'));
  const browser = spawn(process.env.CHROMIUM || 'chromium', [
    '--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-extensions',
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    `--user-data-dir=${profile}`, '--remote-debugging-pipe', `--window-size=${width},${height}`,
    'about:blank'], {stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe']});
  const commands = browser.stdio[3];
  const answers = browser.stdio[4];
  let ended = false;
  browser.on('exit', () => { ended = true; });
  let next = 0;
  const pending = new Map();
  const listeners = [];
  let buffered = Buffer.alloc(0);
  answers.on('data', (chunk) => {
    buffered = Buffer.concat([buffered, chunk]);
    let end;
    while ((end = buffered.indexOf(0)) >= 0) {
      receive(JSON.parse(buffered.subarray(0, end).toString('utf8')));
      buffered = buffered.subarray(end + 1);
    }
  });
  const receive = (message) => {
    if (message.id !== undefined && pending.has(message.id)) {
      const {resolve, reject} = pending.get(message.id);
      pending.delete(message.id);
      if (message.error) reject(new Error(JSON.stringify(message.error)));
      else resolve(message.result);
    } else {
      for (const listener of listeners) listener(message);
    }
  };
  const send = (method, params = {}, sessionId) => new Promise((resolve, reject) => {
    const id = ++next;
    pending.set(id, {resolve, reject});
    commands.write(JSON.stringify({id, method, params, sessionId}) + '\0');
  });
  const {targetId} = await send('Target.createTarget', {url: 'about:blank'});
  const {sessionId} = await send('Target.attachToTarget', {targetId, flatten: true});
  await send('Page.enable', {}, sessionId);
  await send('Runtime.enable', {}, sessionId);
  return {
    async navigate(url) {
      const loaded = new Promise((resolve) => listeners.push((message) => {
        if (message.method === 'Page.loadEventFired' && message.sessionId === sessionId) resolve();
      }));
      await send('Page.navigate', {url}, sessionId);
      await loaded;
    },
    async evaluate(expression) {
      const result = await send('Runtime.evaluate',
          {expression, awaitPromise: true, returnByValue: true}, sessionId);
      if (result.exceptionDetails) throw new Error(JSON.stringify(result.exceptionDetails));
      return result.result.value;
    },
    // modifiers: 1 Alt, 2 Ctrl, 4 Meta, 8 Shift, as the protocol counts them.
    async key(key, code, keyCode, modifiers = 0) {
      for (const type of ['keyDown', 'keyUp']) {
        await send('Input.dispatchKeyEvent',
            {type, key, code, windowsVirtualKeyCode: keyCode, modifiers}, sessionId);
      }
    },
    async screenshot() {
      const {data} = await send('Page.captureScreenshot', {format: 'png'}, sessionId);
      return Buffer.from(data, 'base64');
    },
    async close() {
      if (!ended) {
        browser.kill();
        await new Promise((resolve) => browser.on('exit', resolve));
      }
      rmSync(profile, {recursive: true, force: true});
    },
  };
}
