// SPDX-License-Identifier: MIT
// Headless browsers for the web tests and benchmarks, a fresh profile each time: the system's
// Chromium (CHROMIUM, else `chromium` on the PATH), driven through the DevTools protocol, and its
// Firefox (FIREFOX, else `firefox-esr` or `firefox` on the PATH), driven over WebDriver BiDi.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const {serve} = require('../../scripts/serve-web');

// The browsers, by the name LUMORA_BROWSER gives them: the variable naming its program, the
// programs looked for on the PATH, and what installs it.
const ENGINES = {
  chromium: {variable: 'CHROMIUM', names: ['chromium', 'chromium-browser'], package: 'chromium'},
  firefox: {variable: 'FIREFOX', names: ['firefox-esr', 'firefox'], package: 'firefox-esr'},
};

function findBrowser(engine) {
  const e = ENGINES[engine];
  if (!e) throw new Error(`no browser '${engine}': the browsers are ${Object.keys(ENGINES).join(' and ')}`);
  if (process.env[e.variable]) return process.env[e.variable];
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of e.names) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  throw new Error(`no ${engine} found: install ${e.package} (scripts/install-deps --tests) or set ${e.variable}`);
}

// Starts the browser `engine`, 'chromium' or 'firefox'; `close()` on the result ends it and
// removes its profile, and `engine` on it names it.
async function launch(engine = 'chromium') {
  const executablePath = findBrowser(engine);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `lumora-${engine}-`));
  // A call that hangs fails within a minute, not puppeteer's default three.
  let options;
  if (engine === 'firefox') {
    options = {browser: 'firefox', protocol: 'webDriverBiDi', executablePath, headless: true,
               userDataDir: profile, protocolTimeout: 60000,
               // Touch events, as on a phone, for a page emulated with touch.
               extraPrefsFirefox: {'dom.w3c_touch_events.enabled': 1}};
  } else {
    const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                  '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
                  // Timers and audio of a page nobody looks at must run as in a visible one.
                  '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
                  '--disable-backgrounding-occluded-windows'];
    // Chromium's sandbox needs user namespaces that root does not get.
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    options = {executablePath, args, headless: true, pipe: true, userDataDir: profile,
               protocolTimeout: 60000};
  }
  const browser = await puppeteer.launch(options);
  browser.engine = engine;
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

// The share of a core that the tab's renderer main thread takes over SECONDS of whatever the page
// is doing (the DevTools protocol's task durations): {percent, wall}, wall the stretch's seconds.
async function tabCpu(page, seconds) {
  const before = await page.metrics();
  const start = Date.now();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const after = await page.metrics();
  const wall = (Date.now() - start) / 1000;
  return {percent: 100 * (after.TaskDuration - before.TaskDuration) / wall, wall};
}

module.exports = {launch, serveDir, within, tabCpu};
