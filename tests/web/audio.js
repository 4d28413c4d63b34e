// SPDX-License-Identifier: MIT
// The sounds in a stretch of the machine's audio stream (48000 Hz mono 16-bit samples): each a
// run of sound with no silence of 5 ms or more inside, with its length in frames and its number
// of zero crossings, which tells its pitch. Samples within `floor` of 0 count as silence: the
// last steps of a sound's tail, where the mixer's line out comes to rest, end by a few ms
// earlier or later as the stream is rendered in other pieces.
'use strict';

const GAP = 240;

function segments(samples, floor = 0) {
  const found = [];
  let first = -1, last = -1, crossings = 0, sign = 0;
  const close = () => {
    if (first >= 0) found.push({start: first, frames: last - first + 1, crossings});
    first = -1;
    crossings = 0;
    sign = 0;
  };
  for (let i = 0; i < samples.length; ++i) {
    const s = samples[i];
    if (Math.abs(s) <= floor) continue;
    if (first >= 0 && i - last > GAP) close();
    if (first < 0) first = i;
    last = i;
    const now = s > 0 ? 1 : -1;
    if (sign !== 0 && now !== sign) ++crossings;
    sign = now;
  }
  close();
  return found;
}

module.exports = {segments};
