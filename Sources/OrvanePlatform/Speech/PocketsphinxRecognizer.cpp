#include "Speech/PocketsphinxRecognizer.h"

#include <pocketsphinx.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/err.h>
#include <sphinxbase/feat.h>
#include <sphinxbase/fsg_model.h>
#include <sphinxbase/jsgf.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "Speech/EspeakPhones.h"
#include "Speech/FsgSentences.h"
#include "Voice/VoiceCommandLanguage.h"

#ifndef ORVANE_POCKETSPHINX_MODELDIR
#define ORVANE_POCKETSPHINX_MODELDIR "/usr/share/pocketsphinx/model"
#endif

namespace orvane::platform {

/// One pocketsphinx decoder with the words it was taught. `use` is held by whoever decodes.
class PocketsphinxRecognizer::Decoder {
  public:
    ~Decoder() {
        if (ps_) ps_free(ps_);
        if (config_) cmd_ln_free_r(config_);
    }

    /// With `phoneLoop`, a decoder of the model's free phone loop instead of words.
    static Result<std::shared_ptr<Decoder>, std::string> make(const Options& options,
                                                              bool phoneLoop = false) {
        const auto folder = std::filesystem::path(options.modelFolder);
        const auto hmm = (folder / "en-us").string(),
                   dict = (folder / "cmudict-en-us.dict").string(),
                   phones = (folder / "en-us-phone.lm.bin").string();
        const auto penalty = std::to_string(options.wordPenalty),
                   silence = std::to_string(options.silenceProbability);
        // The library's log is one file for the process, closed and opened again by each
        // decoder told of one: decoders on several threads then write to a closed file.
        static std::once_flag quiet;
        std::call_once(quiet, [] { err_set_logfp(nullptr); });
        auto decoder = std::make_shared<Decoder>();
        decoder->log_ = options.log;
        // Dither: a synthetic or gated take's exact silence has no spectrum to take the log
        // of, and the decoder then hears words in it. Seeded, so a take is heard alike.
        const char* dither = options.dither ? "yes" : "no";
        const char* voiceActivity = options.voiceActivity ? "yes" : "no";
        std::vector<std::string> arguments{"-hmm",  hmm, "-dither",         dither,
                                           "-seed", "1", "-remove_silence", voiceActivity};
        if (phoneLoop)
            arguments.insert(arguments.end(), {"-allphone", phones});
        else
            arguments.insert(arguments.end(),
                             {"-dict", dict, "-wip", penalty, "-silprob", silence});
        for (const auto& [flag, value] : options.tuning)
            arguments.insert(arguments.end(), {flag, value});
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        decoder->config_ =
            cmd_ln_parse_r(nullptr, ps_args(), static_cast<int32>(argv.size()), argv.data(), FALSE);
        if (!decoder->config_) return Failure{std::string("pocketsphinx: bad configuration")};
        decoder->ps_ = ps_init(decoder->config_);
        if (!decoder->ps_)
            return Failure{"pocketsphinx: cannot load the model in " + options.modelFolder};
        return decoder;
    }

    /// Teaches the words of the language for `names` and makes its grammar the search.
    /// Names with a word that has no pronunciation are left out.
    Result<VoiceCommandLanguage::Language, std::string> listenFor(
        const std::vector<std::string>& names, bool wordLoop, double loopWordProbability) {
        std::map<std::string, std::string> adding;
        auto pronounceable = [&](const std::string& word) {
            if (known_.count(word) || adding.count(word)) return true;
            if (char* phones = ps_lookup_word(ps_, word.c_str())) {
                ckd_free(phones);
                known_.insert(word);
                return true;
            }
            if (auto mnemonics = EspeakPhones::mnemonics(word))
                if (auto phones = EspeakPhones::modelPhones(*mnemonics)) {
                    adding[word] = *phones;
                    return true;
                }
            return false;
        };
        std::vector<std::string> kept;
        for (const auto& name : names) {
            bool all = true;
            for (const auto& word : VoiceCommandLanguage::spokenWords(name))
                if (!pronounceable(word)) {
                    if (log_)
                        log_("voice no pronunciation for \"" + word + "\": \"" + name +
                             "\" left out");
                    all = false;
                    break;
                }
            if (all) kept.push_back(name);
        }
        auto language = VoiceCommandLanguage::make(kept, wordLoop);
        for (const auto& word : language.words)
            if (!pronounceable(word))
                return Failure{"pocketsphinx: no pronunciation for \"" + word + "\""};
        // One update for all of them: an update after each word rebuilds the search each time.
        std::size_t left = adding.size();
        for (const auto& [word, phones] : adding) {
            if (ps_add_word(ps_, word.c_str(), phones.c_str(), --left == 0 ? TRUE : FALSE) < 0)
                return Failure{"pocketsphinx: cannot add \"" + word + "\""};
            known_.insert(word);
        }
        jsgf_t* grammar = jsgf_parse_string(language.grammar.c_str(), nullptr);
        if (!grammar)
            return Failure{std::string("pocketsphinx: the command grammar does not parse")};
        jsgf_rule_t* rule = jsgf_get_public_rule(grammar);
        fsg_model_t* fsg =
            rule ? jsgf_build_fsg(grammar, rule, ps_get_logmath(ps_),
                                  static_cast<float32>(cmd_ln_float32_r(config_, "-lw")))
                 : nullptr;
        if (fsg && wordLoop && loopWordProbability < 1)
            penaliseLoop(fsg, language, loopWordProbability);
        int status = -1;
        if (fsg) {
            status = ps_set_fsg(ps_, "orvane", fsg);
            if (status == 0) status = ps_set_search(ps_, "orvane");
            fsg_model_free(fsg);
        }
        jsgf_grammar_free(grammar);
        if (status != 0)
            return Failure{std::string("pocketsphinx: the command grammar cannot be searched")};
        return language;
    }

    /// Every arc of a loop word made `probability` times as likely (the JSGF compiler drops
    /// the grammar's own weights).
    void penaliseLoop(fsg_model_t* fsg, const VoiceCommandLanguage::Language& language,
                      double probability) {
        const auto cost = static_cast<int32>(logmath_log(ps_get_logmath(ps_), probability) *
                                             cmd_ln_float32_r(config_, "-lw"));
        for (int32 state = 0; state < fsg_model_n_state(fsg); ++state)
            for (fsg_arciter_t* arc = fsg_model_arcs(fsg, state); arc;
                 arc = fsg_arciter_next(arc)) {
                fsg_link_t* link = fsg_arciter_get(arc);
                if (link && fsg_link_wid(link) >= 0 &&
                    language.garbage.count(fsg_model_word_str(fsg, fsg_link_wid(link))))
                    link->logs2prob += cost;
            }
    }

    ps_decoder_t* ps() { return ps_; }
    std::mutex use;

    /// The cepstral mean the decoder has adapted to the microphone so far; empty without one.
    std::vector<mfcc_t> channelMean() {
        feat_t* feat = ps_get_feat(ps_);
        if (!feat || !feat->cmn_struct) return {};
        std::vector<mfcc_t> mean(static_cast<std::size_t>(feat->cmn_struct->veclen));
        cmn_live_get(feat->cmn_struct, mean.data());
        return mean;
    }
    void useChannelMean(const std::vector<mfcc_t>& mean) {
        feat_t* feat = ps_get_feat(ps_);
        if (feat && feat->cmn_struct &&
            mean.size() == static_cast<std::size_t>(feat->cmn_struct->veclen))
            cmn_live_set(feat->cmn_struct, mean.data());
    }

  private:
    ps_decoder_t* ps_ = nullptr;
    cmd_ln_t* config_ = nullptr;
    std::set<std::string> known_;
    std::function<void(const std::string&)> log_;
};

/// The cepstral mean of the last live take that ended, for the next stream's decoder.
struct PocketsphinxRecognizer::Channel {
    std::mutex lock;
    std::vector<mfcc_t> mean;
};

namespace {

std::vector<int16_t> pcm16(const std::vector<float>& samples) {
    std::vector<int16_t> out(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const float value = std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f;
        out[i] = static_cast<int16_t>(std::lrint(value));
    }
    return out;
}

/// A microphone's floor of white noise (seeded) under every sample. A synthetic or gated take
/// has exact silence and spectra no microphone gives, both heard as words by the model (clean
/// synthetic commands were heard far worse than the same under noise); a real microphone's
/// own floor lies near it already.
class MicrophoneFloor {
  public:
    void add(std::vector<int16_t>& samples) {
        for (auto& sample : samples) {
            const double value = sample + noise_(random_);
            sample = static_cast<int16_t>(std::lrint(std::clamp(value, -32768.0, 32767.0)));
        }
    }

  private:
    /// About 50 dB below full scale.
    static constexpr double level = 100;
    std::mt19937 random_{1};
    std::normal_distribution<double> noise_{0.0, level};
};

std::string hypothesis(ps_decoder_t* ps) {
    int32 score = 0;
    const char* text = ps_get_hyp(ps, &score);
    return text ? text : "";
}

/// The frames of speech before a take's own mean is first taken, the distance (in cepstral
/// units) by which it must have moved from the one in use, and the frames after which it is
/// left to the library's running mean.
constexpr int leastFrames = 20, settledFrames = 150;
constexpr double settleDistance = 1.0;

/// The take's own cepstral mean as the decoder's running normalisation gathers it: the sums
/// since the mean in use was set (the library leaves frames of no energy out).
class OwnMean {
  public:
    explicit OwnMean(ps_decoder_t* ps) {
        feat_t* feat = ps_get_feat(ps);
        cmn_ = feat ? feat->cmn_struct : nullptr;
        mark();
    }

    /// The mean of the frames gathered since the last `use`; none before `least` frames or
    /// once the library has moved its own window (a long take settles by itself).
    std::optional<std::vector<mfcc_t>> estimate(int least) {
        if (!cmn_ || shifted_) return std::nullopt;
        if (cmn_->nframe < seen_) shifted_ = true;
        seen_ = cmn_->nframe;
        const int frames = cmn_->nframe - frames_;
        if (shifted_ || frames < least) return std::nullopt;
        std::vector<mfcc_t> mean(base_.size());
        for (std::size_t i = 0; i < mean.size(); ++i)
            mean[i] = (cmn_->sum[i] - base_[i]) / static_cast<mfcc_t>(frames);
        return mean;
    }
    /// How far `mean` lies from the one the decoder normalises with.
    double distance(const std::vector<mfcc_t>& mean) const {
        double sum = 0;
        for (std::size_t i = 0; i < mean.size(); ++i) {
            const double d = static_cast<double>(mean[i] - cmn_->cmn_mean[i]);
            sum += d * d;
        }
        return std::sqrt(sum);
    }
    /// Normalises with `mean` from here on and gathers afresh.
    void use(const std::vector<mfcc_t>& mean, int frames) {
        cmn_live_set(cmn_, mean.data());
        mark();
        before_ = frames;
    }
    /// The frames the mean in use was taken from.
    int gathered() const { return before_; }
    /// The frames gathered since.
    int frames() const { return cmn_ ? cmn_->nframe - frames_ : 0; }

  private:
    void mark() {
        if (!cmn_) return;
        base_.assign(cmn_->sum, cmn_->sum + cmn_->veclen);
        frames_ = seen_ = cmn_->nframe;
        shifted_ = false;
    }

    cmn_t* cmn_ = nullptr;
    std::vector<mfcc_t> base_;
    int frames_ = 0, seen_ = 0, before_ = 0;
    bool shifted_ = false;
};

/// The text of an ended utterance: empty unless what its best path holds between the loop's
/// words is a whole sentence of the command language.
std::string finalHypothesis(ps_decoder_t* ps, const VoiceCommandLanguage::Language& language) {
    auto text = VoiceCommandLanguage::heard(hypothesis(ps), language);
    if (!text.empty() && !FsgSentences::isComplete(ps_get_fsg(ps, "orvane"), text)) return {};
    return text;
}

/// The mean score per frame of the grammar's best path above the phone loop's over the same
/// sound: near nought when the words explain the sound about as well as any phones do, far
/// below it when the grammar was forced onto other speech.
double margin(ps_decoder_t* words, ps_decoder_t* phones) {
    int32 wordScore = 0, phoneScore = 0;
    ps_get_hyp(words, &wordScore);
    ps_get_hyp(phones, &phoneScore);
    const int frames = std::max(1, ps_get_n_frames(words));
    return static_cast<double>(wordScore - phoneScore) / frames;
}

/// The final text of the words' decoder, checked against the phone loop's when there is one.
std::string decided(const PocketsphinxRecognizer::Options& options, ps_decoder_t* words,
                    ps_decoder_t* phones, const VoiceCommandLanguage::Language& language) {
    std::string text = finalHypothesis(words, language);
    if (text.empty() || !phones) return text;
    const double above = margin(words, phones);
    if (options.log) options.log("voice margin " + std::to_string(above) + " \"" + text + "\"");
    return above < options.leastMargin.value_or(above) ? std::string() : text;
}

/// What a stream's decoding thread shares with the stream: the queue, the switches and
/// the callbacks. Kept apart from the stream, so that the thread outlives a stream dropped
/// from inside a result.
struct StreamState {
    PocketsphinxRecognizer::Options options;
    std::shared_ptr<PocketsphinxRecognizer::Channel> channel;
    std::vector<std::string> context;
    bool volatileResults = false;

    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::vector<float>> queue;
    bool inputEnded = false;
    bool cancelled = false;
    bool finished = false;
    std::vector<std::function<void()>> waiters;

    std::mutex deliverLock;
    SpeechStream::ResultHandler onResult;

    void deliver(const SpeechResult& result) {
        std::lock_guard guard(deliverLock);
        {
            std::lock_guard state(lock);
            if (cancelled) return;
        }
        if (onResult) onResult(result);
    }

    void run(std::function<void(std::optional<std::string>)> started) {
        auto made = PocketsphinxRecognizer::Decoder::make(options);
        if (!made) {
            if (options.log) options.log("voice " + made.error());
            started(made.error());
            close();
            return;
        }
        auto decoder = std::move(*made);
        {
            std::lock_guard guard(channel->lock);
            if (!channel->mean.empty()) decoder->useChannelMean(channel->mean);
        }
        std::shared_ptr<PocketsphinxRecognizer::Decoder> phoneLoop;
        if (!options.wordLoop && options.leastMargin) {
            auto phones = PocketsphinxRecognizer::Decoder::make(options, true);
            if (!phones) {
                if (options.log) options.log("voice " + phones.error());
                started(phones.error());
                close();
                return;
            }
            phoneLoop = std::move(*phones);
            std::lock_guard guard(channel->lock);
            if (!channel->mean.empty()) phoneLoop->useChannelMean(channel->mean);
        }
        std::unique_lock use(decoder->use);
        auto language = decoder->listenFor(context, options.wordLoop, options.loopWordProbability);
        if (!language) {
            started(language.error());
            close();
            return;
        }
        started(std::nullopt);
        ps_decoder_t* ps = decoder->ps();
        ps_decoder_t* phones = phoneLoop ? phoneLoop->ps() : nullptr;
        ps_start_utt(ps);
        if (phones) ps_start_utt(phones);
        std::string last;
        std::vector<int16_t> heardSoFar;
        MicrophoneFloor floor;
        OwnMean own(ps);
        // Hears the take so far again with its own mean when that has moved from the one in
        // use: each time the take has doubled, until it is long enough for its mean to hold.
        auto settleMean = [&] {
            if (own.gathered() >= settledFrames) return;
            auto mean = own.estimate(std::max(leastFrames, own.gathered() * 2));
            if (!mean || own.distance(*mean) <= settleDistance) return;
            ps_end_utt(ps);
            own.use(*mean, own.frames());
            ps_start_utt(ps);
            ps_process_raw(ps, heardSoFar.data(), heardSoFar.size(), FALSE, FALSE);
        };
        for (;;) {
            std::vector<float> samples;
            {
                std::unique_lock guard(lock);
                wake.wait(guard, [&] { return cancelled || !queue.empty() || inputEnded; });
                if (cancelled) break;
                if (queue.empty()) break;
                samples = std::move(queue.front());
                queue.pop_front();
            }
            auto frames = pcm16(samples);
            if (options.ownMean) {
                floor.add(frames);
                heardSoFar.insert(heardSoFar.end(), frames.begin(), frames.end());
            }
            ps_process_raw(ps, frames.data(), frames.size(), FALSE, FALSE);
            if (phones) ps_process_raw(phones, frames.data(), frames.size(), FALSE, FALSE);
            if (options.ownMean) settleMean();
            if (!volatileResults) continue;
            auto partial = VoiceCommandLanguage::heard(hypothesis(ps), *language);
            if (partial != last) {
                last = partial;
                deliver({partial, false});
            }
        }
        ps_end_utt(ps);
        if (phones) ps_end_utt(phones);
        {
            std::lock_guard guard(channel->lock);
            channel->mean = decoder->channelMean();
        }
        auto text = decided(options, ps, phones, *language);
        use.unlock();
        if (!text.empty() || !last.empty()) deliver({text, true});
        close();
    }

    void close() {
        std::vector<std::function<void()>> done;
        {
            std::lock_guard guard(lock);
            finished = true;
            done = std::exchange(waiters, {});
        }
        for (auto& waiter : done) waiter();
    }
};

class PocketsphinxStream final : public SpeechStream {
  public:
    explicit PocketsphinxStream(std::shared_ptr<StreamState> state) : state_(std::move(state)) {}
    ~PocketsphinxStream() override {
        cancel();
        if (worker_.joinable()) {
            if (worker_.get_id() == std::this_thread::get_id())
                worker_.detach();
            else
                worker_.join();
        }
    }

    void start(ResultHandler onResult,
               std::function<void(std::optional<std::string>)> started) override {
        state_->onResult = std::move(onResult);
        worker_ =
            std::thread([state = state_, started = std::move(started)] { state->run(started); });
    }
    void push(const AudioBuffer& buffer) override {
        std::lock_guard guard(state_->lock);
        if (state_->inputEnded || state_->cancelled) return;
        state_->queue.push_back(buffer.channel(0));
        state_->wake.notify_one();
    }
    void endInput() override {
        std::lock_guard guard(state_->lock);
        state_->inputEnded = true;
        state_->wake.notify_one();
    }
    void finalize(std::function<void()> done) override {
        {
            std::lock_guard guard(state_->lock);
            state_->inputEnded = true;
            state_->wake.notify_one();
            if (worker_.joinable() && !state_->finished) {
                state_->waiters.push_back(std::move(done));
                return;
            }
        }
        done();
    }
    void cancel() override {
        std::lock_guard deliver(state_->deliverLock);
        std::lock_guard guard(state_->lock);
        state_->cancelled = true;
        state_->wake.notify_one();
    }

  private:
    std::shared_ptr<StreamState> state_;
    std::thread worker_;
};

bool isEnglishUS(std::string identifier) {
    std::replace(identifier.begin(), identifier.end(), '_', '-');
    if (auto cut = identifier.find_first_of(".@"); cut != std::string::npos) identifier.resize(cut);
    return identifier == "en-US" || identifier == "en";
}

}  // namespace

PocketsphinxRecognizer::PocketsphinxRecognizer(Options options, AudioFiles& files)
    : options_(std::move(options)), files_(files), channel_(std::make_shared<Channel>()) {
    if (options_.modelFolder.empty()) options_.modelFolder = installedModelFolder();
}

PocketsphinxRecognizer::~PocketsphinxRecognizer() = default;

std::string PocketsphinxRecognizer::installedModelFolder() {
    return ORVANE_POCKETSPHINX_MODELDIR "/en-us";
}

bool PocketsphinxRecognizer::hasModel() const {
    std::error_code error;
    const auto folder = std::filesystem::path(options_.modelFolder);
    return std::filesystem::is_regular_file(folder / "en-us" / "mdef", error) &&
           std::filesystem::is_regular_file(folder / "cmudict-en-us.dict", error);
}

std::optional<std::string> PocketsphinxRecognizer::supportedLocale(const std::string& identifier) {
    if (!hasModel() || !isEnglishUS(identifier)) return std::nullopt;
    return std::string("en-US");
}

void PocketsphinxRecognizer::ensureAssets(const std::string&,
                                          std::function<void(std::optional<std::string>)> done) {
    if (hasModel())
        done(std::nullopt);
    else
        done("the speech model is not installed (pocketsphinx-en-us): " + options_.modelFolder);
}

std::optional<AudioFormat> PocketsphinxRecognizer::bestAudioFormat(const std::string&) {
    return AudioFormat{16000, 1};
}

std::shared_ptr<PocketsphinxRecognizer::Decoder> PocketsphinxRecognizer::decoder(
    std::shared_ptr<Decoder>& slot, bool phoneLoop) {
    std::lock_guard guard(lock_);
    if (!slot) {
        auto made = Decoder::make(options_, phoneLoop);
        if (!made) {
            if (options_.log) options_.log("voice " + made.error());
            return nullptr;
        }
        slot = *made;
    }
    return slot;
}

std::shared_ptr<PocketsphinxRecognizer::Decoder> PocketsphinxRecognizer::liveDecoder() {
    auto made = Decoder::make(options_);
    return made ? *made : nullptr;
}

std::shared_ptr<SpeechStream> PocketsphinxRecognizer::makeStream(
    const std::string&, const std::vector<std::string>& context, bool volatileResults) {
    auto state = std::make_shared<StreamState>();
    state->options = options_;
    state->channel = channel_;
    state->context = context;
    state->volatileResults = volatileResults;
    return std::make_shared<PocketsphinxStream>(std::move(state));
}

void PocketsphinxRecognizer::transcribeFile(
    const std::string& path, const std::string&, const std::vector<std::string>& context,
    std::function<void(Result<std::string, std::string>)> done) {
    auto buffer = files_.read(path);
    if (!buffer) {
        done(Failure{buffer.error()});
        return;
    }
    const AudioFormat voice{16000, 1};
    std::vector<float> samples;
    if (buffer->format == voice) {
        samples = std::move(buffer->samples);
    } else {
        auto converter = files_.makeConverter(buffer->format, voice);
        auto converted =
            converter ? converter->convert(
                            *buffer,
                            static_cast<std::size_t>(16000.0 / buffer->format.sampleRate *
                                                     static_cast<double>(buffer->frameLength())) +
                                1)
                      : std::nullopt;
        if (!converted) {
            done(Failure{path + ": cannot convert the audio to 16000 Hz mono"});
            return;
        }
        samples = std::move(converted->samples);
    }
    auto decoder = this->decoder(file_);
    if (!decoder) {
        done(Failure{std::string("pocketsphinx: no decoder")});
        return;
    }
    std::string text;
    {
        std::lock_guard use(decoder->use);
        auto language =
            decoder->listenFor(context, options_.wordLoop, options_.loopWordProbability);
        if (!language) {
            done(Failure{language.error()});
            return;
        }
        const bool checked = !options_.wordLoop && options_.leastMargin;
        auto phoneLoop = checked ? this->decoder(filePhones_, true) : nullptr;
        if (checked && !phoneLoop) {
            done(Failure{std::string("pocketsphinx: no phone decoder")});
            return;
        }
        ps_decoder_t* ps = decoder->ps();
        ps_decoder_t* phones = phoneLoop ? phoneLoop->ps() : nullptr;
        ps_start_utt(ps);
        if (phones) ps_start_utt(phones);
        for (std::size_t at = 0; at < samples.size(); at += 1024) {
            const auto end = std::min(samples.size(), at + 1024);
            const auto frames =
                pcm16(std::vector<float>(samples.begin() + static_cast<std::ptrdiff_t>(at),
                                         samples.begin() + static_cast<std::ptrdiff_t>(end)));
            ps_process_raw(ps, frames.data(), frames.size(), FALSE, FALSE);
            if (phones) ps_process_raw(phones, frames.data(), frames.size(), FALSE, FALSE);
        }
        ps_end_utt(ps);
        if (phones) ps_end_utt(phones);
        text = decided(options_, ps, phones, *language);
    }
    done(text);
}

}  // namespace orvane::platform
