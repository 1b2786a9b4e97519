// A small Chrome DevTools Protocol client for Debian's headless chromium, with nothing
// from npm: node's own WebSocket (node 22, or node 20 with --experimental-websocket).
// Enough for the bench: open a page, evaluate expressions, take a screenshot.
import {spawn} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

export async function openChromium({width = 1000, height = 700} = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'krelo-chromium-'));
  const browser = spawn(process.env.CHROMIUM || 'chromium', [
    '--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-extensions',
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    `--user-data-dir=${profile}`, '--remote-debugging-port=0', `--window-size=${width},${height}`,
    'about:blank'], {stdio: ['ignore', 'ignore', 'pipe']});
  const address = await new Promise((resolve, reject) => {
    let text = '';
    browser.stderr.on('data', (chunk) => {
      text += chunk;
      const found = /DevTools listening on (ws:\S+)/.exec(text);
      if (found) resolve(found[1]);
    });
    browser.on('exit', () => reject(new Error('chromium ended: ' + text)));
  });
  const socket = new WebSocket(address);
  await new Promise((resolve) => socket.addEventListener('open', resolve, {once: true}));
  let next = 0;
  const pending = new Map();
  const listeners = [];
  socket.addEventListener('message', (event) => {
    const message = JSON.parse(event.data);
    if (message.id !== undefined && pending.has(message.id)) {
      const {resolve, reject} = pending.get(message.id);
      pending.delete(message.id);
      if (message.error) reject(new Error(JSON.stringify(message.error)));
      else resolve(message.result);
    } else {
      for (const listener of listeners) listener(message);
    }
  });
  const send = (method, params = {}, sessionId) => new Promise((resolve, reject) => {
    const id = ++next;
    pending.set(id, {resolve, reject});
    socket.send(JSON.stringify({id, method, params, sessionId}));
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
    async key(key, code, keyCode) {
      for (const type of ['keyDown', 'keyUp']) {
        await send('Input.dispatchKeyEvent', {type, key, code, windowsVirtualKeyCode: keyCode},
            sessionId);
      }
    },
    async screenshot() {
      const {data} = await send('Page.captureScreenshot', {format: 'png'}, sessionId);
      return Buffer.from(data, 'base64');
    },
    // Every event of the page's session, as the protocol gives it.
    onEvent(listener) {
      listeners.push((message) => { if (message.sessionId === sessionId) listener(message); });
    },
    async close() {
      socket.close();
      browser.kill();
      await new Promise((resolve) => browser.on('exit', resolve));
      rmSync(profile, {recursive: true, force: true});
    },
  };
}
