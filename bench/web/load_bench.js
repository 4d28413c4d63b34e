// SPDX-License-Identifier: MIT
// Page load to the title screen in headless Chromium from localhost, on a first visit (a fresh
// profile each time: no service worker, nothing cached) and from the service worker's cache (the
// same profile, loaded again once the worker keeps the site): the time from navigation to the
// title drawn with the program waiting for a key. Medians of LOADS loads each.
//   node bench/web/load_bench.js WEB_BUILD [LOADS]
'use strict';
const path = require('path');
const {launch, serveDir} = require('../../tests/web/browser');

const web = path.resolve(process.argv[2] || 'build-web');
const loads = Number(process.argv[3] || 9);
const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// When the program first waited for input, in ms since the page's navigation began.
async function titleDrawn(page) {
  const start = Date.now();
  for (;;) {
    const t = await page.evaluate(() => (window.Module && Module.lumora ? Module.lumora.firstWait() : -1))
      .catch(() => -1);
    if (t >= 0) return t;
    if (Date.now() - start > 30000) throw new Error('the title never showed');
    await sleep(10);
  }
}

const summary = (what, times) =>
  `page load to the title screen, ${what}: median ${median(times).toFixed(0)} ms ` +
  `(min ${Math.min(...times).toFixed(0)}, max ${Math.max(...times).toFixed(0)}, ${times.length} loads)`;

(async () => {
  const site = await serveDir(path.join(web, 'site'));
  try {
    const first = [], cached = [];
    for (let i = 0; i < loads; ++i) {
      const browser = await launch();
      try {
        const page = await browser.newPage();
        await page.goto(site.url);
        first.push(await titleDrawn(page));
      } finally {
        await browser.close();
      }
    }
    const browser = await launch();
    try {
      const page = await browser.newPage();
      await page.goto(site.url);
      await titleDrawn(page);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 20000});
      for (let i = 0; i < loads; ++i) {
        await page.reload();
        const t = await titleDrawn(page);
        const fromWorker = await page.evaluate(() => performance.getEntriesByType('navigation')[0].workerStart > 0);
        if (!fromWorker) throw new Error('the reload did not come from the service worker');
        cached.push(t);
      }
    } finally {
      await browser.close();
    }
    console.log(summary('first visit', first));
    console.log(summary('from the service worker\'s cache', cached));
  } finally {
    await site.close();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
