// SPDX-License-Identifier: MIT
// The headless runner under Node: a program that aborts (out of memory above all) ends as the
// native one does, with one line on the error stream and the status of an abort (134), not with
// Node's report of an uncaught error, which quotes the line it came from: this whole program.
Module['onAbort'] = (what) => {
  const grown = typeof wasmMemory !== 'undefined' && wasmMemory.buffer.byteLength;
  const text = String(what).replace(/[^ -~]/g, '?').slice(0, 200);
  process.stderr.write(/OOM|memory/i.test(text)
    ? 'lumora: out of memory (' + Math.round(grown / 1048576) + ' MiB in use); give it a ' +
      'smaller script or recording\n'
    : 'lumora: the program stopped: ' + text + '\n');
  process.exit(134);
};
