// SPDX-License-Identifier: MIT
// The headless runner under Node, its main thread. The program (lumora.js) runs on a thread of
// its own, since a signal comes to Node's event loop, which a program that never returns to it
// would never see: this thread takes SIGINT, SIGTERM, SIGHUP and SIGPIPE and counts them in
// memory the program reads (host/signals.cpp), which then ends its run as the native one does.
// It changes the working directory for the program too, which only this thread may do.
'use strict';
const path = require('path');
const {Worker} = require('worker_threads');
const numbers = require('os').constants.signals;

// The signals the program was started with ignored, as node-lumora read them before Node made
// every one but SIGPIPE take its default action: they stay without effect.
const ignored = BigInt('0x' + (process.env.LUMORA_IGNORED_SIGNALS || '0'));
delete process.env.LUMORA_IGNORED_SIGNALS;

// [0] how many signals came; [1] 1 while the program reads what it is to play (a pipe may never
// send it), 2 once a signal came then.
const signals = new Int32Array(new SharedArrayBuffer(8));
// The answer to a change of directory: [0] 1 once given, [1] 0 or Node's error number.
const chdir = new Int32Array(new SharedArrayBuffer(8));

for (const name of ['SIGINT', 'SIGTERM', 'SIGHUP', 'SIGPIPE']) {
  if ((ignored >> BigInt(numbers[name] - 1)) & 1n) {
    if (name !== 'SIGPIPE') process.on(name, () => {});
    continue;
  }
  process.on(name, () => {
    Atomics.add(signals, 0, 1);
    if (Atomics.compareExchange(signals, 1, 1, 2) !== 1) return;
    // The program may be held in a read that nothing ends, and nothing is written yet: the run
    // ends as it would without a handler.
    process.removeAllListeners(name);
    process.kill(process.pid, name);
  });
}

const file = path.join(__dirname, 'lumora.js');
const program = new Worker(file, {
  argv: process.argv.slice(2),
  workerData: {lumora: {signals: signals.buffer, chdir: chdir.buffer}},
});
program.on('message', (message) => {
  let error = 0;
  try {
    process.chdir(message.chdir);
  } catch (e) {
    error = e.errno || -1;
  }
  Atomics.store(chdir, 1, error);
  Atomics.store(chdir, 0, 1);
  Atomics.notify(chdir, 0);
});
// An error the program's thread did not catch ends the run in one line, as an abort does
// (node.pre.js), not in Node's report of it; the thread's end then gives the status (1).
program.on('error', (e) => {
  const text = String((e && e.message) || e).replace(/[^ -~]/g, '?').slice(0, 200);
  require('fs').writeSync(2, e && e.code === 'MODULE_NOT_FOUND'
    ? `lumora: the program ${file} is missing: build the web version again (scripts/build-web)\n`
    : `lumora: the program stopped: ${text}\n`);
});
program.on('exit', (status) => process.exit(status));
