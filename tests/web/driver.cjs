'use strict';
// One small driver over the three engines, so that each test is written once:
//   const browser = await launch('chromium' | 'firefox' | 'webkit', {work});
//   await browser.open(url); await browser.evalJs('return document.title');
//   await browser.key('Ctrl-C'); await browser.click('#screen');
//   await browser.viewport(width, height, zoom); await browser.screenshot(file);
//   await browser.close();
// Chromium and Firefox through puppeteer-core (Firefox over WebDriver BiDi), WebKit
// (WebKitGTK's MiniBrowser) through WebKitWebDriver over plain W3C WebDriver, under an
// Xvfb of its own. Nothing here downloads a browser: Debian's are used.
const fs = require('fs');
const http = require('http');
const net = require('net');
const path = require('path');
const { spawn } = require('child_process');

const EXECUTABLES = {
  chromium: process.env.KRELO_CHROMIUM || '/usr/bin/chromium',
  firefox: process.env.KRELO_FIREFOX || '/usr/bin/firefox-esr',
  webkitDriver: process.env.KRELO_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver',
  miniBrowser:
    process.env.KRELO_MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
  xvfb: process.env.KRELO_XVFB || '/usr/bin/Xvfb',
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A port nobody listens on now: for a program that takes its port on the command line.
function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Key names as the tests write them, to puppeteer's names and WebDriver's code points.
const KEYS = {
  Enter: ['Enter', '\uE007'],
  Escape: ['Escape', '\uE00C'],
  ArrowLeft: ['ArrowLeft', '\uE012'],
  ArrowUp: ['ArrowUp', '\uE013'],
  ArrowRight: ['ArrowRight', '\uE014'],
  ArrowDown: ['ArrowDown', '\uE015'],
  F1: ['F1', '\uE031'],
  Home: ['Home', '\uE011'],
};
const CONTROL = ['Control', '\uE009'];
// WebDriver's key for an element reference.
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

// 'x', 'Enter', 'Ctrl-C': the modifiers and the key.
function parseKey(name) {
  const ctrl = name.startsWith('Ctrl-');
  const key = ctrl ? name.slice(5).toLowerCase() : name;
  const known = KEYS[key];
  if (!known && [...key].length !== 1) throw new Error(`unknown key ${name}`);
  return { ctrl, puppeteer: known ? known[0] : key, webdriver: known ? known[1] : key };
}

// ---- Chromium and Firefox: puppeteer-core -------------------------------------------

async function launchPuppeteer(engine, work) {
  const puppeteer = require('puppeteer-core');
  let options;
  if (engine === 'chromium') {
    const args = [
      '--headless',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      `--user-data-dir=${path.join(work, 'chromium-profile')}`,
    ];
    // Chromium's sandbox refuses to start as root; anyone else keeps it.
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    options = { executablePath: EXECUTABLES.chromium, headless: true, args };
  } else {
    options = {
      browser: 'firefox',
      executablePath: EXECUTABLES.firefox,
      headless: true,
      userDataDir: path.join(work, 'firefox-profile'),
      extraPrefsFirefox: { 'app.update.enabled': false, 'browser.shell.checkDefaultBrowser': false },
    };
  }
  options.defaultViewport = { width: 1024, height: 768 };
  options.protocolTimeout = 120000;
  let browser = await puppeteer.launch(options);
  const silence = Symbol('no answer');
  const dialogs = [];
  let viewport = { width: 1024, height: 768 };
  let page;
  let scheme;
  const newPage = async () => {
    if (page) await page.close();
    page = await browser.newPage();
    await page.setViewport(viewport);
    page.on('dialog', (dialog) => {
      dialogs.push(dialog.message());
      dialog.dismiss().catch(() => {});
    });
  };
  await newPage();
  return {
    engine,
    version: await browser.version(),
    dialogs,
    // A page from a file after one from the server (or the other way round) gets a
    // browser of its own: Firefox loads them in processes of their own, and a script
    // sent after that switch, even in a new tab, was seen to get no answer.
    async open(url) {
      const next = new URL(url).protocol;
      if (scheme && next !== scheme) {
        page = undefined;
        await browser.close();
        browser = await puppeteer.launch(options);
        await newPage();
      }
      scheme = next;
      if (engine !== 'firefox') return void (await page.goto(url, { waitUntil: 'load', timeout: 60000 }));
      // Firefox's load (seen with files most) now and then never reports its end either:
      // once, in a fresh browser, it is asked again, and said so on stderr.
      try {
        await page.goto(url, { waitUntil: 'load', timeout: 30000 });
      } catch (error) {
        process.stderr.write(`firefox: loading ${url} did not end (${error.message.split('\n')[0]}); again in a fresh browser\n`);
        page = undefined;
        await browser.close().catch(() => {});
        browser = await puppeteer.launch(options);
        await newPage();
        await page.goto(url, { waitUntil: 'load', timeout: 30000 });
      }
    },
    // Firefox's WebDriver BiDi now and then leaves a script call unanswered (a known
    // intermittent of script.callFunction, which has no time-out of its own): a script
    // with no answer in 15 s is sent again, at most twice, and said so on stderr. The
    // scripts only read the page or set what setting twice leaves the same.
    async evalJs(body, ...args) {
      const script = `(function () { ${body} }).apply(null, ${JSON.stringify(args)})`;
      if (engine !== 'firefox') return page.evaluate(script);
      for (let sent = 1; ; ++sent) {
        const call = page.evaluate(script);
        call.catch(() => {});
        let timer;
        const silent = new Promise((resolve) => { timer = setTimeout(resolve, 15000, silence); });
        const answer = await Promise.race([call, silent]).finally(() => clearTimeout(timer));
        if (answer !== silence) return answer;
        if (sent === 3) throw new Error(`firefox: no answer to a script sent ${sent} times`);
        process.stderr.write('firefox: a script got no answer in 15 s; sent again\n');
      }
    },
    async key(name) {
      const key = parseKey(name);
      if (key.ctrl) await page.keyboard.down('Control');
      await page.keyboard.press(key.puppeteer);
      if (key.ctrl) await page.keyboard.up('Control');
    },
    async type(text) {
      await page.keyboard.type(text);
    },
    async click(selector) {
      await page.click(selector);
    },
    // A touch on the element's middle, as a finger gives it.
    async tap(selector) {
      const box = await (await page.$(selector)).boundingBox();
      await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    },
    // The window's size in CSS pixels at zoom 1; a zoom of z shows 1/z as many CSS
    // pixels, each z device pixels, as the browser's own zoom does.
    async viewport(width, height, zoom = 1) {
      viewport = { width: Math.round(width / zoom), height: Math.round(height / zoom), deviceScaleFactor: zoom };
      await page.setViewport(viewport);
    },
    async screenshot(file) {
      await page.screenshot({ path: file });
    },
    async close() {
      await browser.close();
    },
  };
}

// ---- WebKit: WebKitWebDriver and MiniBrowser under an Xvfb of our own --------------

function request(port, method, urlPath, body) {
  return new Promise((resolve, reject) => {
    const data = body === undefined ? null : JSON.stringify(body);
    const headers = data ? { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(data) } : {};
    const req = http.request({ host: '127.0.0.1', port, method, path: urlPath, headers }, (res) => {
      let text = '';
      res.setEncoding('utf8');
      res.on('data', (chunk) => (text += chunk));
      res.on('end', () => {
        let parsed;
        try {
          parsed = JSON.parse(text);
        } catch {
          reject(new Error(`WebDriver ${method} ${urlPath}: ${res.statusCode} ${text.slice(0, 200)}`));
          return;
        }
        if (res.statusCode >= 400 || (parsed.value && parsed.value.error)) {
          const error = new Error(`WebDriver ${method} ${urlPath}: ${parsed.value.error}: ${parsed.value.message}`);
          error.webdriver = parsed.value.error;
          reject(error);
          return;
        }
        resolve(parsed.value);
      });
    });
    req.setTimeout(120000, () => req.destroy(new Error(`WebDriver ${method} ${urlPath}: no answer`)));
    req.on('error', reject);
    if (data) req.write(data);
    req.end();
  });
}

// Xvfb picks a free display itself and tells it on a descriptor.
function startXvfb(work) {
  return new Promise((resolve, reject) => {
    const log = fs.openSync(path.join(work, 'xvfb.log'), 'w');
    const xvfb = spawn(EXECUTABLES.xvfb, ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', log, log, 'pipe'],
    });
    let text = '';
    const timer = setTimeout(() => reject(new Error('Xvfb gave no display in 30 s')), 30000);
    xvfb.on('error', reject);
    xvfb.on('exit', (code) => reject(new Error(`Xvfb ended with ${code}; see ${work}/xvfb.log`)));
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) {
        clearTimeout(timer);
        resolve({ process: xvfb, display: `:${text.trim()}` });
      }
    });
  });
}

// WebKitWebDriver on a port that was free a moment ago; another program may take it
// first, and then the driver ends at once: another port then.
async function startWebKitDriver(work, display) {
  for (let attempt = 1; ; attempt++) {
    const port = await freePort();
    const log = fs.openSync(path.join(work, `webkitdriver-${attempt}.log`), 'w');
    const driver = spawn(EXECUTABLES.webkitDriver, [`--port=${port}`], {
      env: { ...process.env, DISPLAY: display },
      stdio: ['ignore', log, log],
    });
    for (let tries = 0; ; tries++) {
      try {
        await request(port, 'GET', '/status');
        return { driver, port };
      } catch (error) {
        if (driver.exitCode !== null && attempt < 3) break;
        if (tries > 300 || driver.exitCode !== null) {
          driver.kill();
          throw new Error(`WebKitWebDriver did not start: ${error.message}; see ${work}`);
        }
        await sleep(100);
      }
    }
  }
}

async function launchWebKit(work) {
  const xvfb = await startXvfb(work);
  const processes = [xvfb.process];
  const stop = () => processes.forEach((p) => p.exitCode === null && p.kill());
  // Also when the test ends without closing the browser (puppeteer does the same).
  process.on('exit', stop);
  try {
    const { driver, port } = await startWebKitDriver(work, xvfb.display);
    processes.unshift(driver);
    const session = await request(port, 'POST', '/session', {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': { binary: EXECUTABLES.miniBrowser, args: ['--automation'] },
        },
      },
    });
    const base = `/session/${session.sessionId}`;
    const wd = (method, what, body) => request(port, method, base + what, body);
    await wd('POST', '/timeouts', { script: 60000, pageLoad: 60000 });
    const element = async (selector) =>
      (await wd('POST', '/element', { using: 'css selector', value: selector }))[ELEMENT];
    const dialogs = [];
    return {
      engine: 'webkit',
      version: `MiniBrowser ${session.capabilities.browserVersion}`,
      dialogs,
      async open(url) {
        await wd('POST', '/url', { url });
      },
      async evalJs(body, ...args) {
        try {
          return await wd('POST', '/execute/sync', { script: body, args });
        } catch (error) {
          // An alert left open blocks scripts: note it, dismiss it, try once more.
          if (error.webdriver !== 'unexpected alert open') throw error;
          dialogs.push(await wd('GET', '/alert/text').catch(() => '?'));
          await wd('POST', '/alert/dismiss', {}).catch(() => {});
          return wd('POST', '/execute/sync', { script: body, args });
        }
      },
      async key(name) {
        const key = parseKey(name);
        const actions = [];
        if (key.ctrl) actions.push({ type: 'keyDown', value: CONTROL[1] });
        actions.push({ type: 'keyDown', value: key.webdriver }, { type: 'keyUp', value: key.webdriver });
        if (key.ctrl) actions.push({ type: 'keyUp', value: CONTROL[1] });
        await wd('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
        await wd('DELETE', '/actions');
      },
      async type(text) {
        const actions = [];
        for (const c of text) actions.push({ type: 'keyDown', value: c }, { type: 'keyUp', value: c });
        await wd('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
        await wd('DELETE', '/actions');
      },
      async click(selector) {
        await wd('POST', `/element/${await element(selector)}/click`, {});
      },
      async tap(selector) {
        const origin = { [ELEMENT]: await element(selector) };
        await wd('POST', '/actions', {
          actions: [{ type: 'pointer', id: 'finger', parameters: { pointerType: 'touch' },
            actions: [{ type: 'pointerMove', x: 0, y: 0, origin }, { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }] }],
        });
        await wd('DELETE', '/actions');
      },
      // WebDriver sets the window's outer size; the browser's zoom has no WebDriver
      // command, so the page's own zoom (CSS zoom on the root) stands in for it.
      async viewport(width, height, zoom = 1) {
        await wd('POST', '/window/rect', { width, height });
        await wd('POST', '/execute/sync', { script: 'document.documentElement.style.zoom = arguments[0]', args: [String(zoom)] });
      },
      async screenshot(file) {
        fs.writeFileSync(file, Buffer.from(await wd('GET', '/screenshot'), 'base64'));
      },
      async close() {
        await wd('DELETE', '').catch(() => {});
        stop();
      },
    };
  } catch (error) {
    stop();
    throw error;
  }
}

async function launch(engine, { work }) {
  if (engine === 'chromium' || engine === 'firefox') return launchPuppeteer(engine, work);
  if (engine === 'webkit') return launchWebKit(work);
  throw new Error(`unknown engine ${engine}`);
}

module.exports = { launch, sleep };
