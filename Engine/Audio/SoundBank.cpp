/*
 * Turns the text of Sounds.json into a SoundBank of instruments, effects and music. ParseSoundBank
 * reads them in that order, since effects and tracks name instruments and store their indexes. An
 * effect's samples come from a bake made from the same text, or from RenderClip at once, or later
 * through RenderPendingEffect. Music gets no samples here: ParseTrack lays its sections out as one
 * list of notes sorted by step. BakeEffects writes the layout that ReadBakedEffects reads, so the
 * two must change together.
 */
#include "Engine/Audio/SoundBank.h"

#include "Engine/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <tuple>

namespace {
using json = nlohmann::json;

// Being noreturn, it can end a function that must give a value, as in FindInstrument, and code
// after a failed check can rely on that check.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw std::runtime_error("Sounds: " + where + ": " + what);
}

// An absent key gives the fallback, but a key set to null is present and fails. The finite check
// comes after the narrowing: 1e300 fits JSON's double but not a float, and an infinite attack
// would pass a test that only refuses negative times.
float Number(const json& j, const char* key, float fallback, const std::string& where) {
    if (!j.contains(key)) return fallback;
    const json& v = j.at(key);
    if (!v.is_number()) Fail(where + "." + key, "must be a number");
    float f = v.get<float>();
    if (!std::isfinite(f)) Fail(where + "." + key, "must be finite");
    return f;
}

Wave ParseWave(const std::string& name, const std::string& where) {
    static const std::map<std::string, Wave> kWaves = {{"sine", Wave::Sine},
                                                       {"triangle", Wave::Triangle},
                                                       {"saw", Wave::Saw},
                                                       {"square", Wave::Square},
                                                       {"noise", Wave::Noise}};
    auto it = kWaves.find(name);
    if (it == kWaves.end()) Fail(where + ".wave", "\"" + name + "\" is none of sine, triangle, saw, square, noise");
    return it->second;
}

// Each field's default is handed to Number as the fallback, so an absent key leaves the default
// standing. The range checks run on the finished instrument and so cover defaults and given values
// alike.
Instrument ParseInstrument(const json& j, const std::string& where) {
    if (!j.is_object()) Fail(where, "must be an object");
    Instrument in;
    if (j.contains("wave")) in.wave = ParseWave(j.at("wave").get<std::string>(), where);
    in.gain = Number(j, "gain", in.gain, where);
    in.attack = Number(j, "attack", in.attack, where);
    in.decay = Number(j, "decay", in.decay, where);
    in.sustain = Number(j, "sustain", in.sustain, where);
    in.release = Number(j, "release", in.release, where);
    in.detuneCents = Number(j, "detune", in.detuneCents, where);
    in.cutoffHz = Number(j, "cutoff", in.cutoffHz, where);
    in.cutoffEnvHz = Number(j, "cutoffEnv", in.cutoffEnvHz, where);
    in.pitchDrop = Number(j, "pitchDrop", in.pitchDrop, where);
    in.pitchDropTime = Number(j, "pitchDropTime", in.pitchDropTime, where);
    in.vibratoCents = Number(j, "vibrato", in.vibratoCents, where);
    in.vibratoHz = Number(j, "vibratoHz", in.vibratoHz, where);
    in.noise = Number(j, "noise", in.noise, where);
    in.noiseCutoffHz = Number(j, "noiseCutoff", in.noiseCutoffHz, where);
    in.pan = Number(j, "pan", in.pan, where);
    // This is the pitch that the note "x" stands for, in effects and in patterns.
    if (j.contains("note")) {
        if (!ParseNoteName(j.at("note").get<std::string>(), in.defaultNote)) Fail(where + ".note", "not a note name");
    }
    if (in.gain < 0 || in.gain > 1) Fail(where + ".gain", "must be within 0 and 1");
    if (in.attack < 0 || in.decay < 0 || in.release < 0 || in.pitchDropTime < 0)
        Fail(where, "times must not be negative");
    if (in.sustain < 0 || in.sustain > 1) Fail(where + ".sustain", "must be within 0 and 1");
    if (in.noise < 0 || in.noise > 1) Fail(where + ".noise", "must be within 0 and 1");
    if (in.noiseCutoffHz < 0 || in.noiseCutoffHz >= kSampleRate / 2.f)
        Fail(where + ".noiseCutoff", "must be within 0 and half the sample rate");
    if (in.pan < -1 || in.pan > 1) Fail(where + ".pan", "must be within -1 and 1");
    // The sum with the envelope's share is held below half the sample rate, not just the cutoff
    // itself. At 48 kHz a cutoff of 20000 passes alone, but with a cutoffEnv of 5000 it makes
    // 25000 and is refused.
    if (in.cutoffHz < 0 || in.cutoffHz + in.cutoffEnvHz >= kSampleRate / 2.f)
        Fail(where + ".cutoff", "must be within 0 and half the sample rate");
    return in;
}

// Compared and written as eight raw bytes, the closing zero included, so it is sized with sizeof
// and never handled as a C string.
constexpr char kBakeMagic[8] = {'B', 'S', 'K', 'F', 'X', '1', '\n', 0};

// FNV-1a: ties a bake to the text it was made from.
uint64_t TextHash(const std::string& text) {
    uint64_t h = 0xcbf29ce484222325ull;
    // The bytes must be unsigned: a signed char above 127 would be sign-extended and change the
    // high bits of the hash, so platforms would disagree on the same text. The product wraps at 64
    // bits, as the hash expects.
    for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

// Copies the value's bytes in the machine's own order, and ReadBakedEffects reads them back the
// same way, so a bake suits only machines of the same byte order. T must be trivially copyable.
template <class T>
void Put(std::string& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// If the size cannot be told, tellg gives -1 and the text stays empty. The second resize drops the
// tail that a short read did not fill.
std::string ReadAll(std::istream& in) {
    std::string text;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0) {
        text.resize(static_cast<size_t>(size));
        in.read(text.data(), size);
        text.resize(static_cast<size_t>(in.gcount()));
    }
    return text;
}

// The index found among the names also serves for bank.instruments, because ParseSoundBank appends
// to both lists together. It never returns a "not found" value: an unknown name throws.
int FindInstrument(const SoundBank& bank, const std::string& name, const std::string& where) {
    for (size_t i = 0; i < bank.instrumentNames.size(); ++i)
        if (bank.instrumentNames[i] == name) return static_cast<int>(i);
    Fail(where, "no instrument \"" + name + "\"");
}

// Reads and checks an effect: its clip, still without samples, and its notes in the order they start.
EffectClip ParseEffect(const SoundBank& bank, const std::string& name, const json& j, PendingEffect& pending) {
    const std::string where = "effects." + name;
    EffectClip clip;
    clip.name = name;
    clip.gain = Number(j, "gain", 1, where);
    // The fraction is cut before the range check: 4.7 becomes 4, while 0.9 becomes 0 and is
    // refused.
    clip.maxVoices = static_cast<int>(Number(j, "maxVoices", 4, where));
    clip.vary = Number(j, "vary", 0, where);
    clip.overPause = j.value("overPause", false);
    if (clip.gain < 0 || clip.gain > 1) Fail(where + ".gain", "must be within 0 and 1");
    if (clip.maxVoices < 1 || clip.maxVoices > 8) Fail(where + ".maxVoices", "must be within 1 and 8");
    if (clip.vary < 0 || clip.vary > 0.5f) Fail(where + ".vary", "must be within 0 and 0.5");
    if (!j.contains("notes") || !j.at("notes").is_array() || j.at("notes").empty())
        Fail(where + ".notes", "must list at least one note");

    // A reference, so the notes gathered and sorted below land in the caller's pending effect.
    std::vector<EffectNote>& notes = pending.notes;
    int index = 0;
    for (const json& n : j.at("notes")) {
        const std::string w = where + ".notes[" + std::to_string(index++) + "]";
        // [start seconds, length seconds, note, instrument, velocity]
        if (!n.is_array() || n.size() < 4 || n.size() > 5 || !n[0].is_number() || !n[1].is_number() ||
            !n[2].is_string() || !n[3].is_string())
            Fail(w, "must be [start, length, note, instrument] or with a velocity after them");
        EffectNote note;
        // The start is kept in frames, the length in seconds: at 48 kHz a start of 0.25 becomes
        // frame 12000.
        note.start = static_cast<int>(n[0].get<float>() * kSampleRate);
        note.seconds = n[1].get<float>();
        note.instrument = FindInstrument(bank, n[3].get<std::string>(), w);
        // The type of the velocity is not among the checks above. A string here makes get throw a
        // JSON exception, which ParseSoundBank turns into a "Sounds: " error.
        note.velocity = n.size() == 5 ? n[4].get<float>() : 1.f;
        const std::string pitch = n[2].get<std::string>();
        if (pitch == "x") note.midi = bank.instruments[static_cast<size_t>(note.instrument)].defaultNote;
        else if (!ParseNoteName(pitch, note.midi)) Fail(w, "\"" + pitch + "\" is not a note name");
        if (note.start < 0 || note.seconds <= 0 || note.start > 3 * kSampleRate || note.seconds > 3)
            Fail(w, "an effect's notes start within 3 s and last up to 3 s");
        if (note.velocity <= 0 || note.velocity > 1) Fail(w, "the velocity must be above 0 and at most 1");
        notes.push_back(note);
    }
    // RenderClip looks only at the next note that has not started, so a note out of order would
    // hold back those behind it.
    std::sort(notes.begin(), notes.end(), [](const EffectNote& a, const EffectNote& b) { return a.start < b.start; });
    // The gain travels with the notes because ParseSoundBank resets the clip's own gain to 1 once
    // it is meant to be in the samples.
    pending.gain = clip.gain;
    return clip;
}

// Renders an effect's notes into one mono clip, ending where the last voice has faded out.
std::vector<float> RenderClip(const SoundBank& bank, const std::string& name, const PendingEffect& effect) {
    const std::string where = "effects." + name;
    const std::vector<EffectNote>& notes = effect.notes;
    std::vector<float> samples;
    constexpr int kBlock = 256;
    constexpr int kLongest = static_cast<int>(kBakedSamplesMax);
    // One voice for each note, at the same index, so no note ever has to take a voice from
    // another.
    std::vector<SynthVoice> voices(notes.size());
    // A clip is mono: each voice weighs what its instrument's pan gives the two sides on average.
    std::vector<float> weight(notes.size());
    for (size_t i = 0; i < notes.size(); ++i) {
        float left = 1, right = 1;
        PanGains(bank.instruments[static_cast<size_t>(notes[i].instrument)].pan, left, right);
        weight[i] = 0.5f * (left + right);
    }
    std::vector<float> mono(kBlock);
    size_t next = 0;
    // The limit ends the clip even if a voice is still sounding. Normally the loop leaves earlier,
    // once all notes have started and no voice is active.
    for (int pos = 0; pos < kLongest; pos += kBlock) {
        int frames = kBlock;
        // Start notes at their exact frame: render up to it first.
        std::fill(mono.begin(), mono.end(), 0.f);
        int done = 0;
        // Renders in pieces cut at the note starts. With pos 512 and a note at frame 600, the
        // voices first render 88 frames, the note starts, and then all of them render the other
        // 168. A note at 768 starts as this block ends and is first heard in the next one.
        while (done < frames) {
            int until = frames;
            if (next < notes.size() && notes[next].start < pos + frames)
                until = std::max(done, notes[next].start - pos);
            for (size_t v = 0; v < voices.size(); ++v) voices[v].Render(mono.data() + done, until - done, weight[v]);
            done = until;
            // Takes all notes due at this frame, so chords start together. It must advance past
            // them, or the next piece would be zero frames long and the outer loop would never
            // end.
            while (next < notes.size() && notes[next].start <= pos + done) {
                const EffectNote& n = notes[next];
                voices[next].Start(bank.instruments[static_cast<size_t>(n.instrument)], n.midi, n.seconds, n.velocity,
                                   static_cast<uint32_t>(next + 7));
                ++next;
            }
        }
        for (int i = 0; i < frames; ++i) samples.push_back(mono[static_cast<size_t>(i)] * effect.gain);
        // Notes still to come keep the loop alive through a silent gap in which no voice is
        // active.
        bool any = next < notes.size();
        for (const SynthVoice& v : voices) any = any || v.active();
        if (!any) break;
    }
    while (!samples.empty() && std::fabs(samples.back()) < 1e-4f) samples.pop_back();
    if (samples.empty()) Fail(where, "renders to silence");
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    // The peak is measured with the effect's gain applied, so it scales with that gain: a peak of
    // 1.2 at gain 0.8 falls to 0.75 at gain 0.5.
    if (peak >= 0.9f) Fail(where, "peaks at " + std::to_string(peak) + ", too near full scale: lower its gain");
    return samples;
}

// One step of a pattern. Without notes, hold tells a rest (false) from a step that lengthens the
// note before it (true).
struct Token {
    std::vector<float> notes;  // empty: a rest or a hold
    bool hold = false;
    float velocity = 0.8f;
};

// Splits the text at white space; a bar "|" is only for the reader and makes no step. "x! | - .
// x,x?" gives four steps: the default note at velocity 1, a hold, a rest, and two notes together
// at velocity 0.5.
std::vector<Token> ParsePattern(const std::string& text, float defaultNote, const std::string& where) {
    std::vector<Token> steps;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        if (word == "|") continue;
        Token t;
        if (word == ".") {
            steps.push_back(t);
            continue;
        }
        if (word == "-") {
            // A first step has nothing to lengthen. ParseTrack also relies on this when a pattern
            // repeats: its first step always ends a hold.
            if (steps.empty()) Fail(where, "a pattern cannot begin with a hold");
            t.hold = true;
            steps.push_back(t);
            continue;
        }
        // The mark is taken off before the word is split at its commas, so one mark sets the
        // velocity of the whole chord.
        if (word.back() == '!') t.velocity = 1.f, word.pop_back();
        else if (word.back() == '?') t.velocity = 0.5f, word.pop_back();
        size_t start = 0;
        // With <= rather than <, the empty name after a trailing comma still reaches ParseNoteName
        // instead of being dropped unseen.
        while (start <= word.size()) {
            size_t comma = word.find(',', start);
            std::string name = word.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            float midi = 0;
            if (name == "x") midi = defaultNote;
            else if (!ParseNoteName(name, midi)) Fail(where, "\"" + name + "\" is not a note name");
            t.notes.push_back(midi);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        steps.push_back(t);
    }
    if (steps.empty()) Fail(where, "a pattern needs at least one step");
    return steps;
}

// Works in stages that each need the one before: parts, the buses they share, sections with their
// patterns, the playing order written out as notes, and last the recordings those notes can share.
MusicTrack ParseTrack(const SoundBank& bank, const std::string& name, const json& j) {
    const std::string where = "music." + name;
    MusicTrack track;
    track.name = name;
    // The fallback of 0 lies outside the range below, which makes the tempo compulsory.
    float bpm = Number(j, "bpm", 0, where);
    float stepsPerBeat = Number(j, "stepsPerBeat", 4, where);
    if (bpm < 30 || bpm > 240) Fail(where + ".bpm", "must be within 30 and 240");
    if (stepsPerBeat < 1 || stepsPerBeat > 8) Fail(where + ".stepsPerBeat", "must be within 1 and 8");
    // At 120 bpm and 4 steps per beat this is 60 / 480 = 0.125 s.
    track.stepSeconds = 60.0 / (bpm * stepsPerBeat);

    // partIndex gives a part's place in track.parts; pitched and shift gain one entry per part in
    // the same order, so one index serves all three lists.
    std::map<std::string, uint16_t> partIndex;
    std::vector<bool> pitched;
    std::vector<float> shift;
    if (!j.contains("parts") || !j.at("parts").is_object()) Fail(where + ".parts", "must be an object");
    for (const auto& [partName, p] : j.at("parts").items()) {
        const std::string w = where + ".parts." + partName;
        MusicPart part;
        part.name = partName;
        part.instrument = FindInstrument(bank, p.at("instrument").get<std::string>(), w + ".instrument");
        part.gain = Number(p, "gain", 1, w);
        if (part.gain < 0 || part.gain > 1) Fail(w + ".gain", "must be within 0 and 1");
        PanGains(bank.instruments[static_cast<size_t>(part.instrument)].pan, part.left, part.right);
        part.sharedFilter = SharesFilter(bank.instruments[static_cast<size_t>(part.instrument)]);
        // Drums keep their pitch when a section is transposed; a part may sit octaves away from its pattern.
        pitched.push_back(!p.value("drum", false));
        shift.push_back(Number(p, "transpose", 0, w));
        // Mixer sizes its sums and filter states by kMaxMusicParts. There are never more buses
        // than parts, so this limit covers the buses too.
        if (track.parts.size() == kMaxMusicParts)
            Fail(where + ".parts", "a track has at most " + std::to_string(kMaxMusicParts) + " parts");
        partIndex[partName] = static_cast<uint16_t>(track.parts.size());
        track.parts.push_back(part);
    }

    // Parts with equal left and right gains share a bus, unless they use a shared filter: such a
    // part always opens a bus of its own, which records its instrument where the others hold -1.
    // Two plain parts at one pan and one filtered part make two buses. Comparing floats exactly
    // works because equal pans go through the same PanGains.
    for (MusicPart& part : track.parts) {
        auto joins = [&](const MusicBus& bus) {
            return !part.sharedFilter && bus.sharedFilter < 0 && bus.left == part.left && bus.right == part.right;
        };
        size_t bus = 0;
        while (bus < track.buses.size() && !joins(track.buses[bus])) ++bus;
        if (bus == track.buses.size())
            track.buses.push_back({part.left, part.right, part.sharedFilter ? part.instrument : -1});
        part.bus = static_cast<uint16_t>(bus);
    }

    const json& patterns = j.at("patterns");
    // Local to this function and distinct from the Section that Mixer.h uses. Its steps are the
    // length of its longest pattern.
    struct Section {
        std::vector<std::pair<uint16_t, std::vector<Token>>> parts;
        uint32_t steps = 0;
    };
    std::map<std::string, Section> sections;
    for (const auto& [sectionName, s] : j.at("sections").items()) {
        const std::string w = where + ".sections." + sectionName;
        Section section;
        for (const auto& [partName, patternName] : s.items()) {
            auto part = partIndex.find(partName);
            if (part == partIndex.end()) Fail(w, "no part \"" + partName + "\"");
            const std::string pn = patternName.get<std::string>();
            if (!patterns.contains(pn)) Fail(w + "." + partName, "no pattern \"" + pn + "\"");
            const Instrument& inst = bank.instruments[static_cast<size_t>(track.parts[part->second].instrument)];
            // Parsed anew for each part that uses it, because "x" means the default note of that
            // part's instrument.
            auto steps = ParsePattern(patterns.at(pn).get<std::string>(), inst.defaultNote, where + ".patterns." + pn);
            section.steps = std::max(section.steps, static_cast<uint32_t>(steps.size()));
            section.parts.emplace_back(part->second, std::move(steps));
        }
        // Shorter patterns repeat to fill the section, so they must fit a whole number of times:
        // beside 16 steps, 8 play twice, but 12 leave 4 over and fail. ParsePattern never returns
        // an empty list, so the division is sound.
        for (const auto& [part, steps] : section.parts)
            if (section.steps % steps.size() != 0)
                Fail(w, "the pattern of " + track.parts[part].name + " (" + std::to_string(steps.size()) +
                            " steps) does not divide the section's " + std::to_string(section.steps));
        sections[sectionName] = std::move(section);
    }

    if (!j.contains("order") || !j.at("order").is_array() || j.at("order").empty())
        Fail(where + ".order", "must list the sections in playing order");
    for (const json& entry : j.at("order")) {
        // "A" or, transposed, "A+2" / "A-3".
        std::string word = entry.get<std::string>();
        int transpose = 0;
        // Everything from the first sign on is read as the transposition, so a section with + or -
        // in its own name cannot be listed here. "A-3" gives section A and -3.
        size_t sign = word.find_first_of("+-");
        if (sign != std::string::npos) {
            const std::string digits = word.substr(sign + 1);
            // At most two digits, and nothing but digits, so stoi can neither throw nor overflow.
            if (digits.empty() || digits.size() > 2 || digits.find_first_not_of("0123456789") != std::string::npos)
                Fail(where + ".order", "\"" + word + "\" is not a section with a transposition such as A+2");
            transpose = std::stoi(digits) * (word[sign] == '-' ? -1 : 1);
            word = word.substr(0, sign);
        }
        auto it = sections.find(word);
        if (it == sections.end()) Fail(where + ".order", "no section \"" + word + "\"");
        const Section& section = it->second;
        for (const auto& [part, steps] : section.parts) {
            // The part's own shift applies to drums as well; only the order's transposition passes
            // them by. With a shift of -12, "A+2" moves a pitched part by -10 and a drum by -12.
            const float by = shift[part] + (pitched[part] ? static_cast<float>(transpose) : 0.f);
            for (uint32_t s = 0; s < section.steps; ++s) {
                const Token& t = steps[s % steps.size()];
                if (t.notes.empty()) continue;
                uint16_t held = 1;
                // Counts the holds that follow, so "x - - ." gives a note of 3 steps. The count
                // stops at the section's end: a note is never held into the next section.
                for (uint32_t k = s + 1; k < section.steps && steps[k % steps.size()].hold; ++k) ++held;
                for (float midi : t.notes)
                    track.notes.push_back({track.totalSteps + s, part, held, midi + by, t.velocity});
            }
        }
        // Advanced only after all parts of the section are written, as they all start at the same
        // step. If A has 16 steps, a B after it begins at step 16.
        track.totalSteps += section.steps;
    }
    // The notes were added section by section and part by part, but a music player walks them with
    // a single index and needs them by step. The stable sort keeps notes of one step in the order
    // they were added.
    std::stable_sort(track.notes.begin(), track.notes.end(),
                     [](const MusicNote& a, const MusicNote& b) { return a.step < b.step; });

    // The parts whose every note can be recorded, and one recording for each note they play.
    auto lasting = [&](const MusicNote& n) {
        const Instrument& in = bank.instruments[static_cast<size_t>(track.parts[n.part].instrument)];
        return SynthVoice::LastingFrames(in, track.HeldSeconds(n));
    };
    std::vector<bool> recorded(track.parts.size());
    for (size_t p = 0; p < track.parts.size(); ++p) {
        const Instrument& in = bank.instruments[static_cast<size_t>(track.parts[p].instrument)];
        // A part with any noise is played live; a recording would repeat the very same noise at
        // each play.
        recorded[p] = in.wave != Wave::Noise && in.noise == 0;
    }
    // One note that lasts too long keeps its whole part live, earlier notes included, so this must
    // finish before recordings are handed out.
    for (const MusicNote& n : track.notes)
        if (lasting(n) > kRecordedSecondsMax * kSampleRate) recorded[n.part] = false;
    // Keyed by part, pitch after transposition, and held steps. Velocity is left out because a
    // recording is made at velocity 1 and scaled in playback: a note held 2 steps shares one
    // recording at 0.5 and at 1, but held 3 steps it needs another.
    std::map<std::tuple<uint16_t, float, uint16_t>, uint16_t> recordings;
    for (MusicNote& n : track.notes) {
        if (!recorded[n.part]) continue;
        // The list's present size is the index the new entry will have. For a key already known,
        // try_emplace changes nothing and gives back the earlier index.
        auto [at, added] = recordings.try_emplace({n.part, n.midi, n.steps}, track.recordingFrames.size());
        if (added) {
            // Keeps every index below kLiveNote, so that no recording can be mistaken for that
            // mark.
            if (track.recordingFrames.size() == kLiveNote - 1) Fail(where, "too many different notes");
            track.recordingFrames.push_back(static_cast<uint32_t>(lasting(n)));
        }
        n.recording = at->second;
    }
    return track;
}
}  // namespace

// Gives the index of the exact name, or -1 if there is none; callers must test for it before
// indexing.
int SoundBank::FindEffect(std::string_view name) const {
    for (size_t i = 0; i < effects.size(); ++i)
        if (effects[i].name == name) return static_cast<int>(i);
    return -1;
}

int SoundBank::FindMusic(std::string_view name) const {
    for (size_t i = 0; i < music.size(); ++i)
        if (music[i].name == name) return static_cast<int>(i);
    return -1;
}

// All or nothing: a wrong mark, another text's hash, a short read or a size out of bounds gives an
// empty map, never the clips read so far. The caller then renders the effects as if there were no
// bake.
BakedEffects ReadBakedEffects(std::istream& in, const std::string& jsonText) {
    // Read straight into the clips: no copy of the whole file is held on the way.
    BakedEffects clips;
    auto take = [&in](void* to, size_t n) { return static_cast<bool>(in.read(static_cast<char*>(to), n)); };
    char magic[sizeof kBakeMagic];
    uint64_t hash = 0;
    uint32_t count = 0;
    if (!take(magic, sizeof magic) || std::memcmp(magic, kBakeMagic, sizeof magic) != 0 || !take(&hash, sizeof hash) ||
        hash != TextHash(jsonText) || !take(&count, sizeof count))
        return {};
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t size = 0;
        std::string name;
        // Sizes are checked before anything is resized, so a damaged file cannot ask for a huge
        // allocation.
        if (!take(&size, sizeof size) || size > 256) return {};
        name.resize(size);
        if (!take(name.data(), size) || !take(&size, sizeof size) || size > kBakedSamplesMax) return {};
        std::vector<float>& clip = clips[name];
        clip.resize(size);
        if (!take(clip.data(), size * sizeof(float))) return {};
    }
    // Bytes left after the last clip mean the count and the content disagree, so the whole bake is
    // refused.
    if (in.peek() != std::char_traits<char>::eof()) return {};
    return clips;
}

// With renderLater, effects missing from the bake come back without samples and listed in
// bank.pending, and stay silent until RenderPendingEffect has reached them.
SoundBank ParseSoundBank(const std::string& jsonText, BakedEffects baked, bool renderLater) {
    SoundBank bank;
    json root;
    try {
        root = json::parse(jsonText);
        for (const auto& [name, j] : root.at("instruments").items()) {
            bank.instrumentNames.push_back(name);
            bank.instruments.push_back(ParseInstrument(j, "instruments." + name));
        }
        for (const auto& [name, j] : root.at("effects").items()) {
            PendingEffect pending;
            EffectClip clip = ParseEffect(bank, name, j, pending);
            // The index this clip will have once appended below, so it must be taken before the
            // push. An index stays good when the vector grows and moves its clips; a pointer would
            // not.
            pending.effect = bank.effects.size();
            // The effect's gain is in its samples.
            clip.gain = 1;
            auto bake = baked.find(name);
            // Rendered by this same code at build time, where it passed RenderClip's checks.
            if (bake != baked.end()) clip.samples = std::move(bake->second);
            else if (renderLater) bank.pending.push_back(std::move(pending));
            else clip.samples = RenderClip(bank, name, pending);
            bank.effects.push_back(std::move(clip));
        }
        // Runs once all effects are in, so FindEffect sees every name. The name up to the first
        // dot is the base: "hit.2" joins the family of "hit". A name without a dot is its own base
        // and is listed among its own variants.
        for (size_t i = 0; i < bank.effects.size(); ++i) {
            EffectClip& clip = bank.effects[i];
            const size_t dot = clip.name.find('.');
            const int base = dot == std::string::npos ? static_cast<int>(i) : bank.FindEffect(clip.name.substr(0, dot));
            if (base < 0)
                Fail("effects." + clip.name, "is a variant of no effect \"" + clip.name.substr(0, dot) + "\"");
            clip.family = base;
            bank.effects[static_cast<size_t>(base)].variants.push_back(static_cast<int>(i));
        }
        for (const auto& [name, j] : root.at("music").items()) bank.music.push_back(ParseTrack(bank, name, j));
    } catch (const json::exception& e) { throw std::runtime_error(std::string("Sounds: ") + e.what()); }
    return bank;
}

SoundBank LoadSoundBank(const std::string& assetsDir, const std::string& bakedDir, bool renderLater) {
    const std::string path = assetsDir + "/Sounds.json";
    // Binary, so that no line ending is translated: the bake's hash is over the exact bytes, and
    // BakeEffects must be given the same ones.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Sounds: cannot read " + path);
    const std::string text = ReadAll(in);
    BakedEffects baked;
    if (!bakedDir.empty()) {
        // No bake, or a stale one, only costs the time of rendering.
        std::ifstream bake(bakedDir + "/" + kBakedEffectsFile, std::ios::binary);
        if (bake) baked = ReadBakedEffects(bake, text);
    }
    return ParseSoundBank(text, std::move(baked), renderLater);
}

std::shared_ptr<const SoundBank> SharedSoundBank(const std::string& assetsDir, const std::string& bakedDir) {
    static std::map<std::string, std::shared_ptr<const SoundBank>> loaded;
    // The newline keeps the two directories apart in the key, so "a" with "bc" differs from "ab"
    // with "c". The reference points into the map, so the assignment below stores the bank there
    // for good. If loading throws, the entry stays null and the next call tries again.
    std::shared_ptr<const SoundBank>& bank = loaded[assetsDir + '\n' + bakedDir];
    if (!bank) bank = std::make_shared<const SoundBank>(LoadSoundBank(assetsDir, bakedDir));
    return bank;
}

// Renders one effect per call, the oldest first, so the work can be spread out. False means that
// nothing was left to do; a failed render still gives true, so a loop on the result comes to an
// end.
bool RenderPendingEffect(SoundBank& bank) {
    if (bank.pending.empty()) return false;
    // Moved out and erased before rendering, so an effect that fails is not tried again.
    const PendingEffect effect = std::move(bank.pending.front());
    bank.pending.erase(bank.pending.begin());
    EffectClip& clip = bank.effects[effect.effect];
    try {
        clip.samples = RenderClip(bank, clip.name, effect);
    } catch (const std::exception& e) {
        // The build has rendered the same text and checked it, so this is not met; were it, the
        // effect stays silent rather than the game stopping.
        Log::Error(e.what());
    }
    return true;
}

// Needs the very text the bank was parsed from, and no effect still pending: such a clip would be
// written with 0 samples and read back as a valid, silent one. Only names and samples are stored,
// as the other fields are parsed from the text at each load.
std::string BakeEffects(const SoundBank& bank, const std::string& jsonText) {
    std::string out(kBakeMagic, sizeof kBakeMagic);
    Put(out, TextHash(jsonText));
    Put(out, static_cast<uint32_t>(bank.effects.size()));
    for (const EffectClip& clip : bank.effects) {
        // Each size comes before its data, so the reader knows how much to take. A clip with a
        // 4-letter name and 1000 samples takes 4 + 4 + 4 + 4000 bytes.
        Put(out, static_cast<uint32_t>(clip.name.size()));
        out += clip.name;
        Put(out, static_cast<uint32_t>(clip.samples.size()));
        out.append(reinterpret_cast<const char*>(clip.samples.data()), clip.samples.size() * sizeof(float));
    }
    return out;
}
