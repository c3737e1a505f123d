/*
 * Turns an audio item into 16-bit mono samples by calculation alone. Render allocates a float
 * buffer of the item's length, lets the routine for its voice fill it, fades one-shots and
 * converts the result. The voices are built from the same small parts: noise through low-pass
 * filters, sine lookups and decaying envelopes. Those parts advance their state on each call, so
 * they must be stepped once per sample to keep pitch and timing right. They live inside one
 * render, and only the sine table is shared.
 */
#include "platform/audio/SoundSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace gb::sound_synth {
namespace {

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

// A fast deterministic noise source (xorshift), values in -1..1.
struct Noise {
  // A fixed non-zero seed makes each render repeat the same noise; xorshift would stay at zero for
  // ever if started there.
  std::uint32_t state = 0x9E3779B9u;
  float Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Dividing by 2^31 maps the 32-bit range to 0..2 before the shift down; a state of 0x80000000
    // gives 0.
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
};

// One-pole low-pass filter.
struct LowPass {
  float k;
  float y = 0.0f;
  // The share of the gap to the input closed per sample. A 2800 Hz cutoff at 44100 Hz gives k of
  // about 0.33; a higher cutoff brings k nearer 1 and lets more treble through.
  LowPass(float cutoff, int rate) : k(1.0f - std::exp(-kTau * cutoff / static_cast<float>(rate))) {}
  float Step(float x) { return y += k * (x - y); }
};

// An exponential decay stepped by one multiplication a sample (no exp() in the loops).
struct Decay {
  float value = 1.0f;
  float k;
  // The value falls to 1/e, about 0.37, after the given seconds, whatever the sample rate. The
  // time must be above zero.
  Decay(float seconds, int rate) : k(std::exp(-1.0f / (seconds * static_cast<float>(rate)))) {}
  float Next() {
    const float v = value;
    value *= k;
    return v;
  }
};

// Sine by a 1024-entry table: several oscillators per sample for whole music tracks must
// render in a few milliseconds.
struct SineTable {
  // One entry more than the 1024 steps, so interpolating after entry 1023 still has a right-hand
  // neighbour.
  std::array<float, 1025> v{};
  SineTable() {
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = std::sin(kTau * static_cast<float>(i) / 1024.0f);
  }
  float operator()(float phase) const {  // phase in cycles
    // Subtracting the floor wraps negative phases too: -0.25 becomes 0.75, position 768. The
    // falling sweeps need this, as their phase formulas turn negative in long items.
    const float p = (phase - std::floor(phase)) * 1024.0f;
    const auto i = static_cast<std::size_t>(p);
    return v[i] + (v[i + 1] - v[i]) * (p - static_cast<float>(i));
  }
};
const SineTable& Sine() {
  static const SineTable table;
  return table;
}

// A sine oscillator with a 32-bit phase accumulator: one add and one table lookup a
// sample, which keeps whole music tracks to a few milliseconds.
struct Osc {
  std::uint32_t phase = 0;
  std::uint32_t step = 0;
  Osc(float hz, int rate) { SetFrequency(hz, rate); }
  void SetFrequency(float hz, int rate) {
    // A full cycle is 2^32, so 440 Hz at 44100 Hz steps by about 42.85 million. The frequency must
    // lie from 0 to below the sample rate for the step to fit 32 bits.
    step = static_cast<std::uint32_t>(static_cast<double>(hz) / rate * 4294967296.0);
  }
  float Next() {
    const auto& v = Sine().v;
    // The top 10 bits choose one of 1024 entries and the low 22 bits are the fraction between it
    // and the next. Unsigned overflow of the phase is the wrap to a new cycle.
    const std::uint32_t i = phase >> 22;
    const float frac = static_cast<float>(phase & 0x3FFFFFu) * (1.0f / 4194304.0f);
    phase += step;
    return v[i] + (v[i + 1] - v[i]) * frac;
  }
};

using Buffer = std::vector<float>;

void Gunshot(Buffer& out, int rate) {
  Noise noise;
  LowPass body(2800.0f, rate);
  Decay crack_env(0.045f, rate), thump_env(0.06f, rate);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(rate);
    const float crack = body.Step(noise.Next()) * crack_env.Next();
    // The pitch is the slope of the phase, 140 - 120t Hz: it starts at 140 Hz and is down to 134
    // Hz after 0.05 s.
    const float thump = Sine()(140.0f * t - 60.0f * t * t) * thump_env.Next();
    out[i] = 0.9f * crack + 0.6f * thump;
  }
}

// A short, bright crack over a small high knock.
void SharpShot(Buffer& out, int rate) {
  Noise noise;
  LowPass smooth(5200.0f, rate);
  Decay crack_env(0.025f, rate), knock_env(0.035f, rate);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(rate);
    const float n = noise.Next();
    // Taking away part of the smoothed noise thins the lows and leaves the bright edge.
    const float crack = (n - 0.6f * smooth.Step(n)) * crack_env.Next();
    // The slope of this phase is 420 - 1000t, so the knock drops from 420 Hz to 385 Hz in 35 ms.
    const float knock = Sine()(420.0f * t - 500.0f * t * t) * knock_env.Next();
    out[i] = 0.95f * crack + 0.5f * knock;
  }
}

// A broad, dark blast that rolls off slowly, with a deep kick under it.
void Blast(Buffer& out, int rate) {
  Noise noise;
  LowPass body(1500.0f, rate), low(300.0f, rate);
  Decay blast_env(0.11f, rate), tail_env(0.22f, rate), kick_env(0.09f, rate);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(rate);
    // One draw feeds both filters, so the blast and its tail are shaped from the same noise.
    const float n = noise.Next();
    const float attack = std::min(t / 0.002f, 1.0f);
    const float blast = body.Step(n) * blast_env.Next() * 1.6f + low.Step(n) * tail_env.Next() * 2.0f;
    const float kick = Sine()(90.0f * t - 70.0f * t * t) * kick_env.Next();
    out[i] = attack * (0.75f * blast + 0.55f * kick);
  }
}

// A falling "pew" from 1.4 kHz to 300 Hz with a little air on top.
void Sweep(Buffer& out, int rate) {
  Noise noise;
  LowPass air(3000.0f, rate);
  Decay env(0.09f, rate), sweep(0.05f, rate);
  float phase = 0.0f;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float f = 300.0f + 1100.0f * sweep.Next();
    // Phase is summed sample by sample because the pitch keeps changing; multiplying the current
    // pitch by the time would bend it wrongly. The pitch is 1400 Hz at first and about 705 Hz
    // after 0.05 s.
    phase += f / static_cast<float>(rate);
    const float e = env.Next();
    out[i] = e * (0.7f * Sine()(phase) + 0.25f * Sine()(2.0f * phase) + 0.2f * air.Step(noise.Next()));
  }
}

// A dull clack, then two bright clicks close together.
void Clicks(Buffer& out, int rate) {
  struct Click {
    float at, tone, decay, gain;
  };
  static const Click kClicks[] = {
      {0.0f, 900.0f, 0.03f, 0.8f}, {0.32f, 2600.0f, 0.015f, 0.75f}, {0.42f, 3300.0f, 0.012f, 0.7f}};
  Noise noise;
  for (const Click& click : kClicks) {
    const auto from = static_cast<std::size_t>(click.at * static_cast<float>(rate));
    LowPass body(click.tone * 1.5f, rate);
    Decay env(click.decay, rate);
    for (std::size_t i = 0; from + i < out.size(); ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(rate);
      const float e = env.Next();
      // The envelope gets this low after about 9.2 decay times, so the first click stops near 0.28
      // s, before the second starts at 0.32 s.
      if (e < 1e-4f) break;
      // Added, not assigned: the second click is still fading when the third starts at 0.42 s.
      out[from + i] += click.gain * e * (0.6f * body.Step(noise.Next()) + 0.5f * Sine()(click.tone * t));
    }
  }
}

void Thump(Buffer& out, int rate) {
  Noise noise;
  LowPass puff(900.0f, rate);
  float phase = 0.0f;
  Decay sweep(0.25f, rate), body(0.12f, rate), air(0.07f, rate);
  for (std::size_t i = 0; i < out.size(); ++i) {
    // The pitch glides from 135 Hz down towards 40 Hz, and the phase is summed to follow it.
    const float f = 95.0f * sweep.Next() + 40.0f;
    phase += f / static_cast<float>(rate);
    out[i] = 0.8f * Sine()(phase) * body.Next() + 0.5f * puff.Step(noise.Next()) * air.Next();
  }
}

void Explosion(Buffer& out, int rate) {
  Noise noise;
  LowPass roar(650.0f, rate);
  LowPass rumble(120.0f, rate);
  Decay roar_env(0.32f, rate), rumble_env(0.55f, rate), crackle_env(0.25f, rate);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(rate);
    const float n = noise.Next();
    const float attack = std::min(t / 0.004f, 1.0f);
    const float body = roar.Step(n) * roar_env.Next();
    const float low = rumble.Step(n) * 3.0f * rumble_env.Next();
    // Noise is spread evenly over -1..1, so about 0.75% of samples pass the threshold, giving
    // sparse pops that thin out with the envelope.
    const float crackle = (n > 0.985f ? 0.6f : 0.0f) * crackle_env.Next();
    out[i] = attack * (1.1f * body + low + crackle);
  }
}

// Whole cycles over the 0.5 s loop: 220, 330 and 440 Hz, a 6 Hz wobble.
void Hum(Buffer& out, int rate) {
  const float length = static_cast<float>(out.size()) / static_cast<float>(rate);
  // Moves a pitch to the nearest one that fits whole cycles in the buffer, so the loop's end meets
  // its start. At 0.5 s 220 Hz stays as it is; at 0.33 s it would become 73 cycles, about 221.2
  // Hz.
  const auto whole = [&](float hz) { return std::round(hz * length) / length; };
  const float f1 = whole(220.0f), f2 = whole(330.0f), f3 = whole(440.0f), wob = whole(6.0f);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(rate);
    const float w = 0.5f + 0.5f * Sine()(wob * t);
    // The wobble fades the two upper tones against each other: as one grows by w, the other
    // shrinks.
    out[i] = 0.45f * Sine()(f1 * t) + 0.25f * Sine()(f2 * t) * w + 0.2f * Sine()(f3 * t) * (1.0f - w);
  }
}

void Chime(Buffer& out, int rate) {
  Decay first_env(0.08f, rate), second_env(0.12f, rate);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(rate);
    const float first = Sine()(1318.5f * t) * first_env.Next();
    const float t2 = std::max(t - 0.07f, 0.0f);
    // The second envelope is stepped only once its note begins, so the note starts at full level,
    // and t2 starts its sine at phase zero.
    const float second = t >= 0.07f ? Sine()(1975.5f * t2) * second_env.Next() : 0.0f;
    out[i] = 0.5f * first + 0.55f * second;
  }
}

// Equal temperament around note 69 at 440 Hz: 12 notes down halve the pitch, so note 45 is 110 Hz.
float Midi(int note) { return 440.0f * std::exp2(static_cast<float>(note - 69) / 12.0f); }

// Adds a plucked note of `hz` from sample `from` for `count` samples.
void AddPluck(Buffer& out, std::size_t from, std::size_t count, float hz, float decay, float gain, int rate) {
  Decay env(decay, rate);
  Osc root(hz, rate), octave(2.0f * hz, rate);
  // The 5 ms rise, about 220 samples at 44100 Hz, keeps the note from starting with a click.
  const float attack = 0.005f * static_cast<float>(rate);
  for (std::size_t i = 0; i < count && from + i < out.size(); ++i) {
    const float a = std::min(static_cast<float>(i) / attack, 1.0f);
    out[from + i] += gain * a * env.Next() * (root.Next() + 0.3f * octave.Next());
  }
}

// Sixteen beats: a minor bass line, an arpeggio, a kick on every beat and hats between.
void MusicBeat(Buffer& out, int rate) {
  // Integer division can leave up to 15 samples silent at the end.
  const std::size_t beat = out.size() / 16;
  const std::size_t eighth = beat / 2;
  static const int kBass[4] = {45, 45, 41, 43};  // A2 A2 F2 G2, four beats each
  static const int kArp[4][3] = {{57, 60, 64}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
  Noise noise;
  LowPass hat_filter(7000.0f, rate);
  for (int b = 0; b < 16; ++b) {
    const std::size_t at = static_cast<std::size_t>(b) * beat;
    const int bar = b / 4;
    AddPluck(out, at, beat, Midi(kBass[bar]), 0.35f, 0.45f, rate);
    for (int step = 0; step < 2; ++step) {
      // The index runs on across beats as 0 1, 2 0, 1 2, so the three-note figure shifts against
      // the beat and repeats every three beats. Adding 12 plays it an octave up.
      AddPluck(out, at + step * eighth, eighth, Midi(kArp[bar][(b * 2 + step) % 3] + 12), 0.12f, 0.22f, rate);
    }
    Decay kick(0.09f, rate);
    Decay hat(0.03f, rate);
    Decay drop(0.15f, rate);
    Osc thump(110.0f, rate);
    for (std::size_t i = 0; i < beat && at + i < out.size(); ++i) {
      // Retuned only every 64 samples to save work; the phase is kept, so the glide from 110 Hz
      // towards 45 Hz has no jumps. The value is read here and stepped below on each sample.
      if ((i & 63u) == 0) thump.SetFrequency(45.0f + 65.0f * drop.value, rate);
      drop.Next();
      out[at + i] += 0.7f * thump.Next() * kick.Next();
      const float hiss = noise.Next() - hat_filter.Step(noise.Next());
      // The hat's envelope waits for the second half of the beat, so it opens there at full level.
      if (i >= eighth) out[at + i] += 0.12f * hiss * hat.Next();
    }
  }
}

// Four slow chords as a soft pad.
void MusicPad(Buffer& out, int rate) {
  const std::size_t bar = out.size() / 4;
  static const int kChords[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};
  const float fade = 0.4f * static_cast<float>(rate);
  for (int c = 0; c < 4; ++c) {
    std::vector<Osc> voices;
    for (int n = 0; n < 3; ++n) {
      voices.emplace_back(Midi(kChords[c][n]), rate);
      voices.emplace_back(Midi(kChords[c][n]) * 1.003f, rate);  // a slight detune for warmth
    }
    Osc bass(Midi(kChords[c][0] - 12), rate);
    const std::size_t at = static_cast<std::size_t>(c) * bar;
    for (std::size_t i = 0; i < bar && at + i < out.size(); ++i) {
      // Rises over the first 0.4 s and falls over the last, so each chord starts from silence and
      // ends close to it; changing to fresh oscillators then makes no click.
      const float env =
          std::min(static_cast<float>(i) / fade, 1.0f) * std::min(static_cast<float>(bar - i) / fade, 1.0f);
      float s = 0.6f * bass.Next();
      // Voices lie in pairs, the true pitch and then its detuned copy at a quarter of the level.
      // At 220 Hz the copy is 0.66 Hz higher, a slow beat of about 1.5 s.
      for (std::size_t n = 0; n < voices.size(); n += 2) s += voices[n].Next() + 0.25f * voices[n + 1].Next();
      out[at + i] = 0.18f * env * s;
    }
  }
}

}  // namespace

std::vector<std::int16_t> Render(const AudioItem& item, int sample_rate) {
  // Half a second at 44100 Hz gives 22050 samples. The duration must not be negative, as the count
  // is unsigned.
  const auto count = static_cast<std::size_t>(std::lround(item.duration * static_cast<float>(sample_rate)));
  // Starts at zero because the clicks and music voices add into it.
  Buffer buffer(count, 0.0f);
  switch (item.voice) {
    case SynthVoice::Gunshot: Gunshot(buffer, sample_rate); break;
    case SynthVoice::SharpShot: SharpShot(buffer, sample_rate); break;
    case SynthVoice::Blast: Blast(buffer, sample_rate); break;
    case SynthVoice::Sweep: Sweep(buffer, sample_rate); break;
    case SynthVoice::Clicks: Clicks(buffer, sample_rate); break;
    case SynthVoice::Thump: Thump(buffer, sample_rate); break;
    case SynthVoice::Explosion: Explosion(buffer, sample_rate); break;
    case SynthVoice::Hum: Hum(buffer, sample_rate); break;
    case SynthVoice::Chime: Chime(buffer, sample_rate); break;
    case SynthVoice::MusicBeat: MusicBeat(buffer, sample_rate); break;
    case SynthVoice::MusicPad: MusicPad(buffer, sample_rate); break;
  }
  // One-shots fade out over their last 10 ms so they never end in a click.
  if (!item.loop && item.voice != SynthVoice::MusicBeat && item.voice != SynthVoice::MusicPad) {
    // Capped at the item's length, so a very short sound does not index before its start.
    const std::size_t fade = std::min(count, static_cast<std::size_t>(sample_rate / 100));
    // Counts back from the end: the last sample is multiplied by 0, earlier ones by steadily more.
    for (std::size_t i = 0; i < fade; ++i) buffer[count - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
  }
  std::vector<std::int16_t> samples(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Clamped first, since mixed layers can pass 1 and would not fit 16 bits; full scale becomes
    // 32000, just under the limit of 32767.
    samples[i] = static_cast<std::int16_t>(std::clamp(buffer[i], -1.0f, 1.0f) * 32000.0f);
  }
  return samples;
}

}  // namespace gb::sound_synth
