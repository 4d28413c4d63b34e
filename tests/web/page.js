// SPDX-License-Identifier: MIT
// What the page tests share: waiting for the page's program, where a screen pixel lies on the
// page, and running a file's cases, each in a browser of its own.
'use strict';
const {launch, serveDir, within} = require('./browser');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits until the program waits for input with all it drew on the canvas, and has for `quiet` ms.
async function settled(page, quiet = 400, limit = 30000) {
  const start = Date.now();
  for (;;) {
    const ok = await page.evaluate((q) => {
      const l = window.Module && Module.lumora;
      return !!l && l.waitingSince() >= 0 && performance.now() - l.waitingSince() >= q;
    }, quiet);
    if (ok) return;
    if (Date.now() - start > limit) throw new Error('the page never came to wait for input');
    await sleep(50);
  }
}

// Client coordinates of the middle of screen pixel (x, y).
async function clientPoint(page, x, y) {
  return page.evaluate((sx, sy) => {
    const c = document.getElementById('screen').getBoundingClientRect();
    return {x: c.left + (sx + 0.5) * c.width / 640, y: c.top + (sy + 0.5) * c.height / 480};
  }, x, y);
}

// Runs the cases ({name, body(context, url)}) whose names match `pattern` (a string, or none for
// all) against `site` served on localhost, then `cleanup`; exits with 1 when one failed.
async function runCases(cases, site, pattern, cleanup) {
  const server = await serveDir(site);
  const only = pattern ? new RegExp(pattern) : null;
  const chosen = cases.filter((c) => !only || only.test(c.name));
  let failed = 0;
  try {
    for (const c of chosen) {
      const started = Date.now();
      // Each case in a browser of its own: nothing shared, and a browser that fails takes one
      // case with it.
      // A case that hangs fails by itself after three minutes (a whole game takes one).
      let browser = null;
      try {
        await within(180000, 'it did not end', (async () => {
          browser = await launch();
          await c.body(await browser.createBrowserContext(), server.url);
        })());
        console.log(`ok    ${c.name} (${Date.now() - started} ms)`);
      } catch (e) {
        ++failed;
        console.log(`FAIL  ${c.name}\n      ${e.message}`);
      }
      if (browser) await browser.close();
    }
  } finally {
    await server.close();
    cleanup();
  }
  console.log(failed ? `${failed} of ${chosen.length} failed` : `all ${chosen.length} passed`);
  process.exit(failed ? 1 : 0);
}

module.exports = {sleep, settled, clientPoint, runCases};
