// SPDX-License-Identifier: GPL-2.0-or-later
// The speaker: the game's square wave at the frequencies its player
// reported, each for exactly its number of samples. The game sends segments
// [frequency, first unit, units, first sample, samples]; segments of one
// stretch of play join without a gap and are played back to back, a little
// behind the moment they arrive so that the next one is always there.
'use strict';

// The square wave sample for sample as the native game renders it
// (platform/sound/SoundSynth): band-limited edges, a 1 ms fade where a tone
// starts or stops, exact silence, the phase kept across changes of pitch.
// The same steps in the same order, so the same numbers come out.
function blep(t, dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// Rounds half away from zero, as the native game does.
function lround(x) {
  return x < 0 ? -Math.round(-x) : Math.round(x);
}

class SquareSynth {
  constructor(rate, level) {
    this.rate = rate;
    this.level = level;
    this.rampStep = 1000.0 / rate;
    this.phase = 0.0;  // 0 to 1, the first half high
    this.gain = 0.0;   // the fade, 0 to 1
    this.step = 0.0;   // phase step of the frequency sounding
  }

  // The next sample (-32768 to 32767) of `frequency` Hz, 0 for silence.
  next(frequency) {
    const audible = frequency > 0 && 2 * frequency < this.rate;
    if (audible) this.step = frequency / this.rate;
    this.gain = audible ? Math.min(this.gain + this.rampStep, 1.0) : Math.max(this.gain - this.rampStep, 0.0);
    if (this.gain === 0.0) {
      this.phase = 0.0;
      return 0;
    }
    let v = this.phase < 0.5 ? 1.0 : -1.0;
    v += blep(this.phase, this.step);
    v -= blep(this.phase < 0.5 ? this.phase + 0.5 : this.phase - 0.5, this.step);
    this.phase += this.step;
    if (this.phase >= 1.0) this.phase -= 1.0;
    return lround(v * this.gain * this.level * 32767.0);
  }
}

class KavrekSpeaker extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = (options && options.processorOptions) || {};
    this.margin = o.margin !== undefined ? o.margin : Math.round(0.02 * sampleRate);
    this.synth = new SquareSynth(sampleRate, o.level !== undefined ? o.level : 0.3);
    this.queue = [];     // [frequency, first sample, samples]
    this.offset = null;  // output frame minus game sample
    this.stretchStart = null;
    this.lastEnd = null;
    this.add(o.segments || []);
    this.port.onmessage = (e) => this.add(e.data);
  }

  add(data) {
    for (let i = 0; i + 4 < data.length; i += 5) {
      const first = data[i + 3];
      const samples = data[i + 4];
      // A segment that would start in the past (a new stretch of play, or
      // the game came late) moves the whole schedule to just ahead of now.
      if (this.offset === null || first + this.offset < currentFrame + 128) {
        if (this.queue.length === 0) {
          // A segment that joins the one before but came too late leaves a
          // gap: the page counts them (for the benchmark).
          if (first === this.lastEnd) this.port.postMessage(['gap', first, currentFrame - (first + this.offset)]);
          this.offset = currentFrame + this.margin - first;
          this.stretchStart = first;
        }
      }
      this.queue.push([data[i], first, samples]);
      this.lastEnd = first + samples;
    }
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    for (let i = 0; i < out.length; i++) {
      let frequency = 0;
      if (this.offset !== null) {
        const s = currentFrame + i - this.offset;
        while (this.queue.length && s >= this.queue[0][1] + this.queue[0][2]) {
          this.queue.shift();
          if (!this.queue.length) this.port.postMessage('idle');
        }
        const seg = this.queue[0];
        if (s === this.stretchStart) {
          // The first sample of a stretch of play goes out now: the page
          // learns how long a tone takes from the game's call to the ear.
          this.port.postMessage(['heard', s, currentFrame + i]);
          this.stretchStart = null;
        }
        if (seg && s >= seg[1]) frequency = seg[0];
      }
      out[i] = this.synth.next(frequency) / 32768;
    }
    for (let c = 1; c < outputs[0].length; c++) outputs[0][c].set(out);
    return true;
  }
}

registerProcessor('kavrek-speaker', KavrekSpeaker);
