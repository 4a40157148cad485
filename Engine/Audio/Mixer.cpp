/*
 * Turns queued sound commands into interleaved stereo frames. The public setters only push
 * commands; Render drains them first, then works in chunks of at most kChunk frames. Music comes
 * from two players that swap roles for a cross-fade, and each mixes its voices into buses that are
 * filtered and panned. Effects are summed by pan position, kept apart by whether they sound over a
 * pause. Volume and pause gains join everything, and a limiter holds the result under the ceiling.
 * Music notes that can repeat are recorded as they first sound and read back from memory later.
 */
#include "Engine/Audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kReleasePerFrame = 1.f / (0.15f * kSampleRate);  // the limiter lets go over ~150 ms
// A fadeStep of -1 over this count takes a voice from full level to nothing in 5 ms.
constexpr float kVoiceFadeFrames = 0.005f * kSampleRate;
}  // namespace

void Mixer::Ramp::Set(float to, float seconds) {
    target = to;
    const float frames = seconds * kSampleRate;
    // A move shorter than one frame jumps at once, which also keeps a duration of zero out of the
    // division below.
    if (frames < 1) {
        value = to;
        step = 0;
    } else {
        step = (to - value) / frames;
    }
}

Mixer::Mixer(std::shared_ptr<const SoundBank> bank)
    : bank_(std::move(bank)), presence_(PeakSection(kPresenceHz, kPresenceQ, kPresenceDb)) {
    for (const MusicTrack& track : bank_->music) {
        // A voice may end early in a stretch of frames it is asked for: the rest of it is room too.
        size_t total = 0;
        // All recordings of a track share one block. With lengths 1000 and 500 it holds 1500 + 2 *
        // kChunk floats, and the second recording starts at 1000 + kChunk. The block is not
        // initialised, so only the first `length` samples of a recording mean anything.
        for (uint32_t frames : track.recordingFrames) total += frames + kChunk;
        recorded_.emplace_back(total > 0 ? new float[total] : nullptr);
        std::vector<Recording>& recordings = recordings_.emplace_back(track.recordingFrames.size());
        float* at = recorded_.back().get();
        for (size_t i = 0; i < recordings.size(); ++i) {
            recordings[i].samples = at;
            recordings[i].capacity = track.recordingFrames[i] + kChunk;
            at += recordings[i].capacity;
        }
    }
}

// Like the other setters, this returns false when the ring is full, and the command is then lost.
// True means queued, not heard: StartEffect may still turn the effect down.
bool Mixer::PlayEffect(int clip, float gain, float pan, float rate) {
    return queue_.Push({.kind = AudioCommand::Kind::PlayEffect, .index = clip, .gain = gain, .pan = pan, .rate = rate});
}

bool Mixer::PlayMusic(int track, float fadeSeconds) {
    return queue_.Push({.kind = AudioCommand::Kind::PlayMusic, .index = track, .seconds = fadeSeconds});
}

bool Mixer::StopMusic(float fadeSeconds) {
    return queue_.Push({.kind = AudioCommand::Kind::StopMusic, .seconds = fadeSeconds});
}

bool Mixer::SetVolume(AudioBus bus, float gain, float fadeSeconds) {
    return queue_.Push({.kind = AudioCommand::Kind::SetVolume,
                        .bus = bus,
                        .gain = std::clamp(gain, 0.f, 1.f),
                        .seconds = fadeSeconds});
}

bool Mixer::SetPaused(bool paused, float fadeSeconds) {
    return queue_.Push({.kind = AudioCommand::Kind::SetPaused, .flag = paused, .seconds = fadeSeconds});
}

// Runs on the rendering side, from Render, so the players and voices are changed only between
// chunks and need no lock.
void Mixer::Apply(const AudioCommand& c) {
    switch (c.kind) {
        case AudioCommand::Kind::PlayEffect: StartEffect(c); break;
        case AudioCommand::Kind::PlayMusic: {
            if (c.index < 0 || static_cast<size_t>(c.index) >= bank_->music.size()) break;
            MusicPlayer& now = players_[static_cast<size_t>(current_)];
            // The same track is left alone only while it is meant to be heard. One that is fading
            // out after a stop has target 0, so asking for it again starts it afresh on the other
            // player.
            if (now.track == c.index && now.gain.target > 0) break;
            // The other player takes the new track from its start; the old one fades out beside it.
            now.gain.Set(0, c.seconds);
            current_ = 1 - current_;
            MusicPlayer& p = players_[static_cast<size_t>(current_)];
            // This player may still be sounding an older track. Its live voices are cut, half-made
            // recordings are given up, and recordings being played back get the short fade.
            for (size_t v = 0; v < kMusicVoices; ++v) {
                p.voices[v].Cut();
                Abandon(p.playback[v]);
                if (p.playback[v].from) p.playback[v].fadeStep = -1.f / kVoiceFadeFrames;
            }
            p.bus = {};  // the old track's sums may be more than the new one's: its last few ms go through the first
            p.track = c.index;
            p.filters = {};
            p.step = 0;
            p.next = 0;
            // Zero makes RenderMusic take the first step on the very next frame it renders.
            p.untilStep = 0;
            // With nothing playing beside it, the track starts at full gain at once; otherwise it
            // rises from 0 over the same time as the old one falls.
            p.gain.value = now.track < 0 ? 1.f : 0.f;
            p.gain.Set(1, now.track < 0 ? 0.f : c.seconds);
            if (now.gain.value <= 0) now.track = -1;
            break;
        }
        case AudioCommand::Kind::StopMusic:
            // Both players, because a cross-fade may be under way. Render releases each one when
            // its gain has reached 0.
            for (MusicPlayer& p : players_) p.gain.Set(0, c.seconds);
            break;
        case AudioCommand::Kind::SetVolume:
            (c.bus == AudioBus::Music ? musicBus_ : effectsBus_).Set(c.gain, c.seconds);
            break;
        case AudioCommand::Kind::SetPaused:
            // The flag changes at once but the gain takes its fade time, so Render keeps producing
            // sound until the gain lands on 0.
            paused_ = c.flag;
            pause_.Set(c.flag ? 0.f : 1.f, c.seconds);
            break;
    }
}

void Mixer::StartEffect(const AudioCommand& c) {
    if (c.index < 0 || static_cast<size_t>(c.index) >= bank_->effects.size()) return;
    const EffectClip& clip = bank_->effects[static_cast<size_t>(c.index)];
    if (clip.samples.empty()) return;  // still to be rendered
    if (paused_ && !clip.overPause) return;
    int same = 0;
    EffectVoice* free = nullptr;
    EffectVoice* oldest = &effects_[0];
    for (EffectVoice& v : effects_) {
        if (!v.clip) {
            if (!free) free = &v;
            continue;
        }
        // Voices already fading out do not count towards the family's limit, so they do not block
        // a new sound.
        if (v.clip->family == clip.family && v.fadeStep == 0) ++same;
        if (v.age < oldest->age) oldest = &v;
    }
    if (same >= clip.maxVoices) return;
    EffectVoice* v = free;
    if (!v) {
        // Every voice busy: the oldest gives way, fading out rather than clicking.
        oldest->fadeStep = -1.f / kVoiceFadeFrames;
        return;
    }
    v->clip = &clip;
    v->pos = 0;
    // The lower bound also keeps the rate away from 0, by which RenderEffects divides.
    v->rate = std::clamp(c.rate, 0.25f, 4.f);
    PanGains(c.pan, v->left, v->right);
    v->left *= c.gain;
    v->right *= c.gain;
    v->fade = 1;
    v->fadeStep = 0;
    // A running count rather than a time: the smallest age belongs to the voice started first.
    v->age = ++age_;
}

void Mixer::Stereo::Clear(int frames) {
    std::fill(left.begin(), left.begin() + frames, 0.f);
    std::fill(right.begin(), right.begin() + frames, 0.f);
}

// Advances every sounding effect and leaves one mono sum per distinct placement in placed_,
// described by the same index in places_. Returns how many placements are in use, which PanEffects
// needs.
size_t Mixer::RenderEffects(int frames) {
    const size_t n = static_cast<size_t>(frames);
    // The voices placed alike are summed in mono, then panned once.
    size_t places = 0;
    for (EffectVoice& v : effects_) {
        if (!v.clip) continue;
        const float* s = v.clip->samples.data();
        // Reading between samples needs a right-hand neighbour, so a voice ends on reaching the
        // last sample. The count less one relies on the clip not being empty, which StartEffect
        // checks.
        const double last = static_cast<double>(v.clip->samples.size() - 1);
        const float* x = scratch_.data();
        size_t made = 0;
        if (v.rate == 1.f && v.fadeStep == 0 && v.fade == 1.f && v.pos == std::floor(v.pos)) {
            // At its own pitch a clip is read as it is, in place.
            const size_t k = static_cast<size_t>(v.pos);
            // For a clip of 100 samples at position 80 and a chunk of 128, this gives 99 - 80 = 19
            // frames. The inner min keeps the unsigned subtraction from wrapping.
            made = std::min(n, static_cast<size_t>(last) - std::min(k, static_cast<size_t>(last)));
            x = s + k;
            v.pos += static_cast<double>(made);
        } else if (v.fadeStep == 0 && v.fade == 1.f) {
            // Read between the samples, from a whole sample on so the offsets stay small and exact.
            const size_t base = static_cast<size_t>(v.pos);
            const float from = static_cast<float>(v.pos - static_cast<double>(base));
            const double left = (last - v.pos) / v.rate;
            // Counts the frames that begin before the last sample: with last 99, position 97.5 and
            // rate 0.5, left is 3, for positions 97.5, 98 and 98.5.
            made = std::min(n, static_cast<size_t>(std::max(0.0, std::ceil(left))));
            const float* s0 = s + base;
            // A chunk's offsets are small: a 32-bit conversion is their floor. Where to read runs
            // straight; only the reading goes sample by sample.
            std::array<int, kChunk> at;
            for (int i = 0; i < static_cast<int>(made); ++i) {
                const size_t j = static_cast<size_t>(i);
                const float q = from + static_cast<float>(i) * v.rate;
                at[j] = static_cast<int>(q);
                // The scratch buffer holds the fractions first; the next loop replaces each with
                // the sample interpolated from it.
                scratch_[j] = q - static_cast<float>(at[j]);
            }
            for (size_t i = 0; i < made; ++i) {
                const float* k = s0 + at[i];
                scratch_[i] = k[0] + (k[1] - k[0]) * scratch_[i];
            }
            v.pos += static_cast<double>(made) * v.rate;
        } else {
            // A fading voice goes frame by frame, because either the end of the clip or the end of
            // the fade may stop it.
            for (; made < n; ++made) {
                if (v.pos >= last || v.fade <= 0) break;
                const size_t k = static_cast<size_t>(v.pos);
                const float t = static_cast<float>(v.pos - static_cast<double>(k));
                scratch_[made] = (s[k] + (s[k + 1] - s[k]) * t) * v.fade;
                v.pos += v.rate;
                v.fade += v.fadeStep;
            }
        }
        size_t at = 0;
        // Voices share a sum only if their pan gains match exactly. Those gains include the
        // effect's own gain, so two equal pans at different loudness stay apart.
        while (at < places &&
               !(places_[at].over == v.clip->overPause && places_[at].left == v.left && places_[at].right == v.right))
            ++at;
        Chunk& sum = placed_[at];
        if (at == places) {
            places_[places++] = {v.clip->overPause, v.left, v.right};
            std::copy(x, x + made, sum.begin());
            // The chunk still holds older audio, so whatever a short voice did not fill must be
            // zeroed before others add to it.
            std::fill(sum.begin() + static_cast<std::ptrdiff_t>(made), sum.begin() + frames, 0.f);
        } else {
            for (size_t i = 0; i < made; ++i) sum[i] += x[i];
        }
        if (made < n || v.pos >= last || v.fade <= 0) v.clip = nullptr;
    }
    return places;
}

// Pans the sums of one kind into `out`. The first sum overwrites and later ones add, so `out`
// needs no clearing beforehand; on false it is untouched and still holds old audio, which the
// caller must clear.
bool Mixer::PanEffects(int frames, size_t places, Stereo& out, bool over) {
    const size_t n = static_cast<size_t>(frames);
    bool any = false;
    for (size_t k = 0; k < places; ++k) {
        if (places_[k].over != over) continue;
        const float l = places_[k].left, r = places_[k].right;
        const float* x = placed_[k].data();
        if (!any) {
            for (size_t i = 0; i < n; ++i) {
                out.left[i] = x[i] * l;
                out.right[i] = x[i] * r;
            }
        } else {
            for (size_t i = 0; i < n; ++i) {
                out.left[i] += x[i] * l;
                out.right[i] += x[i] * r;
            }
        }
        any = true;
    }
    return any;
}

bool Mixer::Sounding(const MusicPlayer& p, size_t voice) const {
    return p.playback[voice].from || p.voices[voice].active();
}

// Used to pick which voice to give up. For a recording, the instrument's gain is divided out: a
// peak of 0.3 with unit 0.6 and no fade gives 0.5.
float Mixer::Level(const MusicPlayer& p, size_t voice) const {
    const Playback& play = p.playback[voice];
    if (!play.from) return p.voices[voice].level();
    // A recording's envelope is not kept: its peak over the next few ms stands for it.
    float peak = 0;
    for (uint32_t i = play.pos; i < std::min(play.from->length, play.pos + 64); ++i)
        peak = std::max(peak, std::fabs(play.from->samples[i]));
    return play.unit > 0 ? peak / play.unit * play.fade : 0.f;
}

void Mixer::Abandon(Playback& play) {
    // A recording cut short or faded is not the note: it is taken again at its next play.
    if (!play.into) return;
    // Letting go of the claim allows a later note to record it from the start; `ready` is still
    // false at this point.
    play.into->taking = false;
    play.into->length = 0;
    play.into = nullptr;
}

void Mixer::PlayRecording(Playback& play, float* out, int frames) {
    const Recording& r = *play.from;
    const uint32_t take = std::min(static_cast<uint32_t>(frames), r.length - play.pos);
    const float* s = r.samples + play.pos;
    const float g = play.gain;
    if (play.fadeStep == 0) {
        for (uint32_t i = 0; i < take; ++i) out[i] += s[i] * g;
    } else {
        for (uint32_t i = 0; i < take; ++i) {
            out[i] += s[i] * g * play.fade;
            play.fade = std::max(0.f, play.fade + play.fadeStep);
        }
    }
    play.pos += take;
    // Clearing the pointer frees the slot, at the recording's end or once its fade has reached 0.
    if (play.pos >= r.length || play.fade <= 0) play.from = nullptr;
}

void Mixer::StepMusic(MusicPlayer& p) {
    const MusicTrack& track = bank_->music[static_cast<size_t>(p.track)];
    // The cursor only moves forward, so the notes must be ordered by step; a note out of order
    // would hold up those behind it until the track loops.
    while (p.next < track.notes.size() && track.notes[p.next].step == p.step) {
        const MusicNote& n = track.notes[p.next++];
        const MusicPart& part = track.parts[n.part];
        size_t voice = kMusicVoices;
        float quietest = 0;
        for (size_t i = 0; i < kMusicVoices; ++i) {
            if (!Sounding(p, i)) {
                voice = i;
                break;
            }
            // Else the quietest gives way.
            const float level = Level(p, i);
            if (voice == kMusicVoices || level < quietest) {
                voice = i;
                quietest = level;
            }
        }
        Playback& play = p.playback[voice];
        // Must come before the reset below, which would lose the pointer and leave the recording
        // marked as being taken, so no later note could record it.
        Abandon(play);
        play = {};
        p.bus[voice] = part.bus;
        const Instrument& instrument = bank_->instruments[static_cast<size_t>(part.instrument)];
        const uint32_t seed = ++p.seed;
        if (n.recording == kLiveNote) {
            // A live note carries its velocity and part gain in the voice itself, unlike a
            // recorded one, whose gain is applied on the way out.
            p.voices[voice].Start(instrument, n.midi, track.HeldSeconds(n), n.velocity * part.gain, seed,
                                  !part.sharedFilter);
            continue;
        }
        // A recorded part's voices play at velocity 1, scaled after.
        Recording& r = recordings_[static_cast<size_t>(p.track)][n.recording];
        play.gain = n.velocity * part.gain;
        play.unit = instrument.gain;
        if (r.ready) {
            play.from = &r;
            // Otherwise the slot's old live voice would be heard again once the recording
            // finished.
            if (p.voices[voice].active()) p.voices[voice] = SynthVoice();
            continue;
        }
        p.voices[voice].Start(instrument, n.midi, track.HeldSeconds(n), 1.f, seed, !part.sharedFilter);
        // One voice at a time fills a recording. Another note that needs it meanwhile just plays
        // live, with the same gain.
        if (!r.taking) {
            r.taking = true;
            r.length = 0;
            play.into = &r;
        }
    }
    if (++p.step >= track.totalSteps) {
        p.step = 0;
        p.next = 0;
    }
    // Added rather than assigned, to carry the fraction over. With steps of 100.5 frames, the
    // first lasts 101 and leaves -0.5, the next lasts 100 and leaves 0: 201 frames for two steps,
    // so the tempo does not drift.
    p.untilStep += track.stepSeconds * kSampleRate;
}

void Mixer::RenderMusic(MusicPlayer& p, int frames) {
    int done = 0;
    while (done < frames) {
        if (p.untilStep <= 0) StepMusic(p);
        // Rendering stops at each step boundary so that notes begin on their own frame, even
        // inside a chunk. At least one frame is made each time, so the loop always moves on.
        const int n = std::min(frames - done, std::max(1, static_cast<int>(std::ceil(p.untilStep))));
        for (size_t v = 0; v < kMusicVoices; ++v) {
            Playback& play = p.playback[v];
            float* out = buses_[p.bus[v]].data() + done;
            if (play.from) {
                PlayRecording(play, out, n);
                continue;
            }
            SynthVoice& voice = p.voices[v];
            if (!voice.active()) continue;
            // If the note outgrows its room, the recording is dropped but the voice carries on
            // through the branch below, at the same gain.
            if (play.into && play.into->length + static_cast<uint32_t>(n) > play.into->capacity) Abandon(play);
            if (!play.into) {
                voice.Render(out, n, play.gain);
                continue;
            }
            Recording& r = *play.into;
            float* to = r.samples + r.length;
            // The voice adds to what is in the buffer, as it does in the shared bus, so the
            // uninitialised memory has to be zeroed first.
            std::fill(to, to + n, 0.f);
            voice.Render(to, n, 1.f);
            for (int i = 0; i < n; ++i) out[i] += to[i] * play.gain;
            r.length += static_cast<uint32_t>(n);
            // Only a note that rang to its end becomes ready. From then on StepMusic plays it back
            // instead of synthesising it.
            if (!voice.active()) {
                r.ready = true;
                r.taking = false;
                play.into = nullptr;
            }
        }
        p.untilStep -= n;
        done += n;
    }
}

void Mixer::Render(float* out, int frames) {
    AudioCommand c;
    while (queue_.Pop(c)) Apply(c);

    // A ramp's values over a chunk, or false while it rests at one value.
    auto ramp = [](Ramp& r, size_t n, Chunk& values) {
        // At rest nothing is written to `values`, and the caller uses the single resting value
        // instead.
        if (r.value == r.target) return false;
        for (size_t i = 0; i < n; ++i) values[i] = r.Next();
        return true;
    };

    while (frames > 0) {
        const int n = std::min(frames, kChunk);
        const size_t count = static_cast<size_t>(n);
        music_.Clear(n);

        // Fully paused, the game's sound stands still: the music resumes where it stopped.
        const bool silent = paused_ && pause_.value <= 0;
        if (silent) {
            // Ordinary effects end here rather than being held, so after a pause the music
            // continues but they do not.
            for (EffectVoice& v : effects_)
                if (v.clip && !v.clip->overPause) v.clip = nullptr;
        } else {
            for (MusicPlayer& p : players_) {
                if (p.track < 0) continue;
                const MusicTrack& track = bank_->music[static_cast<size_t>(p.track)];
                // Both players use the same bus buffers in turn, so each clears the ones its track
                // needs before rendering.
                for (size_t k = 0; k < track.buses.size(); ++k)
                    std::fill(buses_[k].begin(), buses_[k].begin() + n, 0.f);
                RenderMusic(p, n);
                for (size_t k = 0; k < track.buses.size(); ++k)
                    if (track.buses[k].sharedFilter >= 0)
                        LowPass(bank_->instruments[static_cast<size_t>(track.buses[k].sharedFilter)], buses_[k].data(),
                                n, p.filters[k]);
                // Worked out once for all the buses of the track; a ramp per bus would advance the
                // fade several times in one chunk.
                const bool fading = ramp(p.gain, count, scratch_);
                for (size_t k = 0; k < track.buses.size(); ++k) {
                    float l = track.buses[k].left, r = track.buses[k].right;
                    const float* x = buses_[k].data();
                    if (fading) {
                        for (size_t i = 0; i < count; ++i) {
                            music_.left[i] += x[i] * scratch_[i] * l;
                            music_.right[i] += x[i] * scratch_[i] * r;
                        }
                    } else {
                        l *= p.gain.value;
                        r *= p.gain.value;
                        for (size_t i = 0; i < count; ++i) {
                            music_.left[i] += x[i] * l;
                            music_.right[i] += x[i] * r;
                        }
                    }
                }
                // The target matters too: a track just starting its fade-in also has gain 0, but
                // its target is 1.
                if (p.gain.value <= 0 && p.gain.target <= 0) {
                    for (SynthVoice& v : p.voices) v = SynthVoice();
                    for (Playback& play : p.playback) {
                        Abandon(play);
                        play = {};
                    }
                    p.track = -1;
                }
            }
        }
        if (!silent) {
            int in = 0;
            for (size_t i = 0; i < count; ++i) in |= static_cast<int>(music_.left[i] != 0) | (music_.right[i] != 0);
            for (size_t i = 0; i < count; ++i) {
                // Left and right keep separate filter states. Only the music passes through this
                // filter; the effects join later.
                music_.left[i] = RunSection(presence_, presenceState_[0], music_.left[i]);
                music_.right[i] = RunSection(presence_, presenceState_[1], music_.right[i]);
            }
            // Once the music has stopped, the filter's ringing is let go: silence is exactly nothing.
            float ringing = 0;
            for (const SectionState& z : presenceState_)
                ringing = std::max({ringing, std::fabs(z[0]), std::fabs(z[1])});
            if (!in && ringing < 1e-9f) presenceState_ = {};
        }
        // The effects' buses are cleared only when an effect sounds in them.
        const size_t places = RenderEffects(n);
        const bool normal = PanEffects(n, places, normal_, false), overPause = PanEffects(n, places, over_, true);
        if (!normal) normal_.Clear(n);
        if (!overPause) over_.Clear(n);

        // The buses and the pause as gains per frame, folded into the music and the effects.
        const bool busesRest = musicBus_.value == musicBus_.target && effectsBus_.value == effectsBus_.target &&
                               pause_.value == pause_.target;
        if (busesRest) {
            // Effects that sound over a pause take the effects volume but not the pause gain. With
            // the pause at 0 and effects at 1, eb is 0 and ob is 1.
            const float mb = pause_.value * musicBus_.value, eb = pause_.value * effectsBus_.value,
                        ob = effectsBus_.value;
            if (overPause) {
                for (size_t i = 0; i < count; ++i) {
                    music_.left[i] = mb * music_.left[i] + eb * normal_.left[i] + ob * over_.left[i];
                    music_.right[i] = mb * music_.right[i] + eb * normal_.right[i] + ob * over_.right[i];
                }
            } else {
                for (size_t i = 0; i < count; ++i) {
                    music_.left[i] = mb * music_.left[i] + eb * normal_.left[i];
                    music_.right[i] = mb * music_.right[i] + eb * normal_.right[i];
                }
            }
        } else {
            for (size_t i = 0; i < count; ++i) {
                // All three ramps advance together on every frame, including while fully paused,
                // so a volume change made during a pause still completes.
                const float mb = musicBus_.Next(), eb = effectsBus_.Next(), pg = pause_.Next();
                music_.left[i] = pg * (mb * music_.left[i] + eb * normal_.left[i]) + eb * over_.left[i];
                music_.right[i] = pg * (mb * music_.right[i] + eb * normal_.right[i]) + eb * over_.right[i];
            }
        }

        int loud = 0;
        for (size_t i = 0; i < count; ++i)
            loud |= static_cast<int>(std::fabs(music_.left[i]) > kCeiling) | (std::fabs(music_.right[i]) > kCeiling);
        if (limiter_ == 1.f && !loud) {
            // Nothing to hold back.
            for (size_t i = 0; i < count; ++i) {
                out[2 * i] = music_.left[i];
                out[2 * i + 1] = music_.right[i];
            }
        } else {
            // Only the limiter's gain follows the frames one by one; the peaks and the clamp run straight.
            Chunk& gain = scratch_;
            // The buffer holds peaks first and gains afterwards. One gain serves both channels, so
            // limiting does not shift the sound sideways.
            for (size_t i = 0; i < count; ++i)
                gain[i] = std::max(std::fabs(music_.left[i]), std::fabs(music_.right[i]));
            float g = limiter_;
            for (size_t i = 0; i < count; ++i) {
                const float p = gain[i];
                // The gain drops at once: a peak of twice the ceiling gives 0.5. Afterwards it
                // closes a small fraction of its distance to 1 on each frame. A silent frame never
                // gets to the division.
                if (p * g > kCeiling) g = kCeiling / p;
                else g = std::min(1.f, g + (1.f - g) * kReleasePerFrame);
                gain[i] = g;
            }
            // Carried into the next chunk, so the recovery continues smoothly across chunks and
            // calls.
            limiter_ = g;
            // The division may round a hair over the ceiling.
            for (size_t i = 0; i < count; ++i) {
                out[2 * i] = std::clamp(music_.left[i] * gain[i], -kCeiling, kCeiling);
                out[2 * i + 1] = std::clamp(music_.right[i] * gain[i], -kCeiling, kCeiling);
            }
        }
        out += 2 * n;
        frames -= n;
    }
}
