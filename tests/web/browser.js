// SPDX-License-Identifier: MIT
// Headless Chromium for the web tests and benchmarks: the system's browser (CHROMIUM, else
// `chromium` on the PATH), a fresh profile each time, driven through the DevTools protocol.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const {serve} = require('../../scripts/serve-web');

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  throw new Error('no Chromium found: install it (scripts/install-deps) or set CHROMIUM');
}

// Starts the browser; `close()` on the result ends it and removes its profile.
async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lumora-chromium-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
                // Timers and audio of a page nobody looks at must run as in a visible one.
                '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
                '--disable-backgrounding-occluded-windows'];
  // Chromium's sandbox needs user namespaces that root does not get.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  // A call that hangs fails within a minute, not puppeteer's default three.
  const browser = await puppeteer.launch({executablePath: findChromium(), args, headless: true,
                                          pipe: true, userDataDir: profile,
                                          protocolTimeout: 60000});
  // A browser that does not end within ten seconds of being asked is killed.
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await within(10000, 'the browser did not close', close()).catch(() => browser.process()?.kill('SIGKILL'));
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return browser;
}

// `promise`, or a rejection with `what` when it has not settled after `ms` milliseconds: a bound
// for a hang, never a measure of speed.
async function within(ms, what, promise) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} within ${ms / 1000} s`)), ms);
  });
  try {
    return await Promise.race([promise, late]);
  } finally {
    clearTimeout(timer);
  }
}

// Serves `dir` on a free port of 127.0.0.1; resolves to {url, close}. Closing drops every
// connection at once: Chromium opens spare ones ahead of any request, and a server that waits
// for those waits until the browser gives them up (a minute, or for ever while it runs).
async function serveDir(dir) {
  const server = await serve(dir, 0);
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    }),
  };
}

module.exports = {launch, serveDir, within};
