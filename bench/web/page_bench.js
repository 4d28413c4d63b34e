// SPDX-License-Identifier: MIT
// The page in headless Chromium from localhost: the time from navigation to the title screen
// drawn with the program waiting for a key (median of fresh loads), and the CPU the tab takes
// while the game waits for input (the renderer's main thread, from the DevTools protocol's task
// durations, over a stretch of idle time).
//   node bench/web/page_bench.js WEB_BUILD [LOADS] [IDLE_SECONDS]
'use strict';
const path = require('path');
const {launch, serveDir, tabCpu} = require('../../tests/web/browser');

const web = path.resolve(process.argv[2] || 'build-web');
const loads = Number(process.argv[3] || 9);
const idleSeconds = Number(process.argv[4] || 10);
const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function titleDrawn(page) {
  for (;;) {
    const t = await page.evaluate(() => (window.Module && Module.lumora ? Module.lumora.firstWait() : -1));
    if (t >= 0) return t;
    await sleep(10);
  }
}

(async () => {
  const site = await serveDir(path.join(web, 'site'));
  const browser = await launch();
  try {
    const times = [];
    for (let i = 0; i < loads; ++i) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.goto(site.url);
      times.push(await titleDrawn(page));
      await context.close();
    }
    console.log(`page load to the title screen drawn: median ${median(times).toFixed(0)} ms ` +
                `(min ${Math.min(...times).toFixed(0)}, max ${Math.max(...times).toFixed(0)}, ${loads} loads)`);

    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(site.url);
    await titleDrawn(page);
    await page.keyboard.press('Enter');  // the board, waiting for picks; audio running
    await sleep(2000);
    const {percent, wall} = await tabCpu(page, idleSeconds);
    console.log(`tab CPU while the game waits for input: ${percent.toFixed(2)}% of a ` +
                `core (main thread, ${wall.toFixed(1)} s)`);
    await context.close();
  } finally {
    await browser.close();
    await site.close();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
