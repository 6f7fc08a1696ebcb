/*
 * Supplies speech material for checking what is and is not recognised as a command: texts of both
 * kinds, and the means to turn them into 16 kHz samples. A text and one of the voice settings go
 * to spokenSamples, which has espeak-ng write a scratch WAV file, reads it back, resamples it and
 * adds silence at both ends. The samples can then go through withWhiteNoise, which takes its level
 * from the words alone. The commands use names from spokenDesktop(), so the two must change
 * together. No audio is stored, and a failure to speak, read or convert comes back as an empty
 * optional.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Audio/SndfileAudioFiles.h"
#include "OrvanePlatform/Speech/SpokenFixtures.h"

namespace orvane::testing {

/// Every command form of the grammar, said with the names of `spokenDesktop()`: the fixed
/// phrases, each workspace and app prefix, the bare workspace, pinning, floating, stopping
/// floating, centring, and the courtesy words around a request.
inline const std::vector<std::string>& spokenCommands() {
    // Built on the first call and shared by reference from then on. "workspace two" and "switch to
    // three" go by number, which on spokenDesktop() means Dev and Comms. Keep apostrophes out of
    // new phrases: speakFixture places the text between single quotes in a shell command, where an
    // apostrophe would end the quoted text early.
    static const std::vector<std::string> commands{
        // Fixed phrases.
        "next workspace", "next", "next space", "previous workspace", "previous", "last workspace",
        "previous space", "back", "show overview", "overview", "open overview",
        "show mission control", "mission control", "open mission control", "show all windows",
        "tidy", "tidy up", "tidy all windows", "tidy windows", "tidy everything",
        "clean up windows",
        // A workspace.
        "switch to dev", "go to comms", "jump to trading", "open workspace research",
        "show workspace work", "switch workspace to main", "open trading", "workspace two",
        "switch to three",
        // An app.
        "switch to slack", "go to firefox", "jump to terminal", "show me discord", "show telegram",
        "focus mail", "bring up mail", "open notion", "launch brave",
        // Pinning.
        "pin mail to comms", "always open slack on work", "keep notes on research",
        "always put terminal in dev", "always keep discord on the workspace comms",
        "always show telegram on trading workspace",
        // Floating and tiling again.
        "float notes", "always float telegram", "make discord float", "make notes floating",
        "keep brave floating", "unfloat mail", "stop floating notes", "do not float discord",
        "never float brave", "tile firefox",
        // Centring.
        "open notes centred", "show me terminal in the middle", "launch slack on top",
        "bring up mail as a popup", "show notion floating",
        // Courtesy words.
        "please switch to dev now", "hey orvane tidy", "orvane next please"};
    return commands;
}

/// Speech that is no command: everyday sentences, requests the grammar has no form for,
/// and sentences made of the commands' own words and names.
inline const std::vector<std::string>& spokenOutsideSentences() {
    // Many entries open like a command and then leave the grammar: "next time we should go
    // earlier" starts with the whole command "next", and "switch off the lights" shares its first
    // word with "switch to dev". A recogniser that accepted a matching beginning and ignored the
    // rest would fail on them. The rule about apostrophes holds here as well.
    static const std::vector<std::string> sentences{"what time is it",
                                                    "good morning everyone",
                                                    "how is the weather today",
                                                    "i think we should have lunch",
                                                    "can you hear me",
                                                    "the meeting starts at noon",
                                                    "send the report to the team",
                                                    "turn the music down a little",
                                                    "where are my keys",
                                                    "let me think about it",
                                                    "thank you very much",
                                                    "this is a test of the microphone",
                                                    "put mail on the left and firefox on the right",
                                                    "close all the windows",
                                                    "make the terminal bigger",
                                                    "move slack to the other screen",
                                                    "play some music",
                                                    "save this layout as morning",
                                                    "create a new workspace called music",
                                                    "what is on my calendar",
                                                    "split the screen in half",
                                                    "minimize everything",
                                                    "read my new messages",
                                                    "call mom on the phone",
                                                    "order a pizza for dinner",
                                                    "the cat is sleeping on the sofa",
                                                    "we need more coffee",
                                                    "is it going to rain",
                                                    "remind me to water the plants",
                                                    "how do you spell necessary",
                                                    "the quick brown fox jumps over the lazy dog",
                                                    "i would like a cup of tea",
                                                    "my train leaves at six",
                                                    "that was a great movie",
                                                    "please be quiet",
                                                    "show me the money",
                                                    "open the pod bay doors",
                                                    "switch off the lights",
                                                    "go to sleep",
                                                    "bring me a glass of water",
                                                    "focus on your work",
                                                    "keep the change",
                                                    "float like a butterfly",
                                                    "never mind",
                                                    "next time we should go earlier",
                                                    "back to the drawing board",
                                                    "tidy your room",
                                                    "launch the rocket",
                                                    "mail the letter tomorrow",
                                                    "take notes during the lecture",
                                                    "my terminal has crashed again",
                                                    "the trading floor is busy",
                                                    "research takes a long time",
                                                    "jump over the fence",
                                                    "always look on the bright side",
                                                    "stop talking",
                                                    "do not disturb",
                                                    "tile the bathroom floor",
                                                    "make it so",
                                                    "pin the tail on the donkey",
                                                    "discord is down again",
                                                    "the overview looks good",
                                                    "hey there how are you",
                                                    "one two three four"};
    return sentences;
}

/// An espeak-ng voice and speed of the spoken set.
struct SpokenVoice {
    // Not owned, so the text must outlive the struct. spokenVoices() stores string literals, which
    // last for the whole program.
    const char* name;
    // Words per minute, handed to espeak-ng as -s.
    int speed;
    // Handed to espeak-ng as -p, which takes 0 to 99.
    int pitch;
};

/// Six voices (men's and women's variants of American and British English) at three speeds.
inline std::vector<SpokenVoice> spokenVoices() {
    std::vector<SpokenVoice> voices;
    // Six names times three speeds give 18 entries, the speeds of one name next to each other. The
    // fourth character tells the accents apart: 'g' in "en-gb" selects pitch 45, 'u' in "en-us"
    // pitch 50, so a name added here needs at least four characters.
    for (const char* name : {"en-us", "en-us+f3", "en-us+m3", "en-gb", "en-gb+f2", "en-us+m7"})
        for (int speed : {135, 160, 185}) voices.push_back({name, speed, name[3] == 'g' ? 45 : 50});
    return voices;
}

/// One take: 16 kHz mono samples with the quiet of a held key around the words.
struct SpokenTake {
    std::string said;
    std::string voice;
    bool noisy = false;
    std::vector<float> samples;
};

/// The words spoken by espeak-ng in `voice`, at 16 kHz with `pad` seconds of silence before
/// and after; none when espeak-ng cannot speak here.
inline std::optional<std::vector<float>> spokenSamples(const std::string& text,
                                                       const SpokenVoice& voice,
                                                       const std::filesystem::path& scratch,
                                                       double pad = 0.3) {
    // Filled by position: both structs hold name, speed and pitch in that order. Reordering one of
    // them would swap speed and pitch without a compile error.
    const FixtureVoice fixture{voice.name, voice.speed, voice.pitch};
    // The scratch file is overwritten by each call and left in place afterwards. One path can
    // serve many calls in turn, since the result holds its own samples, but not two calls at the
    // same time.
    if (!speakFixture(text, fixture, scratch)) return std::nullopt;
    platform::SndfileAudioFiles files;
    auto read = files.read(scratch.string());
    if (!read) return std::nullopt;
    // The source format comes from the file instead of being assumed, so a voice recorded at
    // another rate would still end up at 16 kHz mono.
    auto converter = files.makeConverter(read->format, {16000, 1});
    if (!converter) return std::nullopt;
    // The size passed is the frame count scaled to the new rate, plus 16 spare frames: one second
    // of 22050 frames gives 16000 + 16 = 16016. The product is formed in double, so the fraction
    // is dropped only by the final cast.
    auto converted = converter->convert(
        *read, static_cast<std::size_t>(static_cast<double>(read->frameLength()) * 16000 /
                                        read->format.sampleRate) +
                   16);
    if (!converted) return std::nullopt;
    // Samples of silence for one side: the default 0.3 s gives 4800, so a one-second phrase comes
    // out about 1.6 s long. The pad must not be negative, as the count is unsigned.
    const auto quiet = static_cast<std::size_t>(pad * 16000);
    std::vector<float> out(quiet, 0.0f);
    out.insert(out.end(), converted->samples.begin(), converted->samples.end());
    out.insert(out.end(), quiet, 0.0f);
    return out;
}

/// White noise at `snr` dB below the speech's power (measured where the words are), over
/// the whole take, silence included. Seeded: the same take gets the same noise.
inline std::vector<float> withWhiteNoise(std::vector<float> samples, double snr,
                                         std::uint32_t seed) {
    // Only samples above 0.001 in magnitude count, so the silent padding does not pull the average
    // down. If it were included, a take that is half silence would measure half the power and get
    // noise 3 dB weaker.
    double power = 0;
    std::size_t loud = 0;
    for (float s : samples)
        if (std::fabs(s) > 1e-3f) {
            power += static_cast<double>(s) * s;
            ++loud;
        }
    // An empty or silent take has no level to measure and returns unchanged, which also keeps the
    // division below from dividing by zero.
    if (loud == 0) return samples;
    // The decibels are divided by 20 because the ratio applies to amplitude, not power: speech at
    // RMS 0.1 with an snr of 20 gets noise of RMS 0.1 / 10 = 0.01.
    const double noiseRMS = std::sqrt(power / static_cast<double>(loud)) / std::pow(10.0, snr / 20);
    // The generator is local, so the result does not depend on earlier calls. Another standard
    // library may implement normal_distribution differently, so exact values repeat only within
    // one.
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, noiseRMS);
    // Sums are not clipped, so loud samples can go beyond 1.0 in either direction.
    for (float& s : samples) s = static_cast<float>(s + noise(random));
    return samples;
}

}  // namespace orvane::testing
