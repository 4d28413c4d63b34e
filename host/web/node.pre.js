// SPDX-License-Identifier: MIT
// The headless runner under Node, on the thread node_main.js runs it on. A program that aborts
// (out of memory above all) ends as the native one does, with one line on the error stream and
// the status of an abort (134), not with Node's report of an uncaught error, which quotes the
// line it came from: this whole program.
Module['onAbort'] = (what) => {
  const grown = typeof wasmMemory !== 'undefined' && wasmMemory.buffer.byteLength;
  const text = String(what).replace(/[^ -~]/g, '?').slice(0, 200);
  require('fs').writeSync(2, /OOM|memory/i.test(text)
    ? 'lumora: out of memory (' + Math.round(grown / 1048576) + ' MiB in use); give it a ' +
      'smaller script or recording\n'
    : 'lumora: the program stopped: ' + text + '\n');
  process.exit(134);
};

// Emscripten's file system reads and writes every file it opened at a position, which a named
// pipe or a terminal refuses: those are read and written as streams, as the native runner does.
(() => {
  const fs = require('fs');
  for (const name of ['readSync', 'writeSync']) {
    const atPosition = fs[name];
    fs[name] = (fd, buffer, offset, length, position) => {
      try {
        return atPosition(fd, buffer, offset, length, position);
      } catch (e) {
        if (e.code !== 'ESPIPE' || position === null || position === undefined) throw e;
        return atPosition(fd, buffer, offset, length, null);
      }
    };
  }
})();

// The signals the main thread counts (host/signals.cpp reads them), and the change of directory
// it makes for this thread, which may not make one itself.
(() => {
  const threads = require('worker_threads');
  const shared = threads.workerData && threads.workerData.lumora;
  if (!shared) return;
  Module['signals'] = new Int32Array(shared.signals);
  const answer = new Int32Array(shared.chdir);
  process.chdir = (dir) => {
    Atomics.store(answer, 0, 0);
    threads.parentPort.postMessage({chdir: String(dir)});
    Atomics.wait(answer, 0, 0);
    const error = Atomics.load(answer, 1);
    if (error === 0) return;
    const failure = new Error('chdir ' + dir);
    failure.code = error < 0 ? require('util').getSystemErrorName(error) : 'EIO';
    throw failure;
  };
})();
