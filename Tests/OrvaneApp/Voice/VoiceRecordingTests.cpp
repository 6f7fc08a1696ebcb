// The sample-recording session and the Voice Words window through the program as its entry
// assembles it, on the simulated desktop and virtual time: takes held on the talk key land
// as files in the voice-samples folder (real sound files, written by the program's own
// writer); the window's lists, fields and commands go down the daemon's request path.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "Audio/SndfileAudioFiles.h"
#include "Palette/CommandPalette.h"
#include "Sim/EventInjector.h"
#include "Sim/FakeSpeechModelLibrary.h"
#include "Sim/MemoryPasteboard.h"
#include "Sim/ScriptedSpeechRecognizer.h"
#include "Sim/SimAudioDevices.h"
#include "TestSupport/SimProgram.h"
#include "TestSupport/TemporaryDirectory.h"
#include "TextField.h"
#include "Voice/VoiceController.h"
#include "Voice/VoiceScoring.h"
#include "Voice/VoiceWordsWindowController.h"

namespace orvane::testing {
namespace {

using Phase = VoiceHUD::Phase;
namespace D = platform::DeviceModifier;

/// The program's sound files, with a write that can be made to fail half way (a full disk).
struct FailableFiles final : platform::AudioFiles {
    // Reading, info and conversion go straight to the real implementation, so the tests can check
    // what is on disk even while writes are made to fail.
    platform::SndfileAudioFiles files;
    bool failHalfWay = false;
    /// Succeeds without writing anything to disk, as the sim's in-memory files do.
    bool writesNowhere = false;
    Result<Info, std::string> info(const std::string& path) override { return files.info(path); }
    Result<platform::AudioBuffer, std::string> read(const std::string& path) override {
        return files.read(path);
    }
    Result<void, std::string> writeWAV(const platform::AudioBuffer& buffer,
                                       const std::string& path) override {
        // Tested before failHalfWay, so it wins when both are set.
        if (writesNowhere) return {};
        if (!failHalfWay) return files.writeWAV(buffer, path);
        // The first half of the samples in the same format, rounded down: 12801 samples leave
        // 6400. This part is really written to the path before the failure is reported, so the
        // caller has a cut file to deal with, as on a full disk.
        platform::AudioBuffer half{
            buffer.format,
            {buffer.samples.begin(),
             buffer.samples.begin() + static_cast<std::ptrdiff_t>(buffer.samples.size() / 2)}};
        (void)files.writeWAV(half, path);
        return Failure{path + ": No space left on device"};
    }
    std::unique_ptr<platform::AudioConverter> makeConverter(platform::AudioFormat from,
                                                            platform::AudioFormat to) override {
        return files.makeConverter(from, to);
    }
};

// Adds sound, speech and a private data folder to SimProgram. The devices and files here are
// destroyed before the SimProgram base, so the destructor has to stop the program while they still
// exist.
struct VoiceRecording : ::testing::Test, SimProgram {
    platform::DisplayID display =
        desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1600, 900}, "Main", "MAIN"});
    platform::SimAudioDevices devices{runtime};
    FailableFiles files;
    platform::ScriptedSpeechRecognizer recognizer{runtime};
    platform::FakeSpeechModelLibrary models{runtime};
    platform::EventInjector input{host};
    TemporaryDirectory data;
    // Empty when the variable was not set, which lets the destructor unset it again instead of
    // leaving it as an empty string.
    std::optional<std::string> savedDataHome;

    VoiceRecording() {
        // Copied into a string before setenv, which may invalidate the pointer getenv returned.
        if (const char* home = std::getenv("XDG_DATA_HOME")) savedDataHome = home;
        ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
        platform::FileAudioInput::Script script;
        script.samples.assign(16000, 0.1f);
        devices.setInput(script);
        // The recognizer is scripted to hear a working command, so a take wrongly treated as
        // speech to act on would leave workspace 1 and be noticed.
        recognizer.cues = {{2048, {"switch to dev", true}}};
    }
    ~VoiceRecording() override {
        // Comes before the environment is put back, so the program does not run on with the user's
        // own data folder in the variable.
        stop();
        if (savedDataHome)
            ::setenv("XDG_DATA_HOME", savedDataHome->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    std::filesystem::path samples() const { return data.path() / "orvane" / "voice-samples"; }

    // The platform pointers must be set before SimProgram::start assembles the program from them.
    // Tests call this themselves, which lets them prepare the data folder beforehand.
    void start(bool headless = false) {
        platform.audioDevices = &devices;
        platform.audioFiles = &files;
        platform.speechRecognizer = &recognizer;
        platform.speechModels = &models;
        SimProgram::start({.headless = headless});
    }
    IPCResponse send(OrvaneCommand command) {
        return controller->handle(IPCRequest{"test", std::move(command)});
    }
    // Dereferenced without a check, so it may be called only after start().
    VoiceController& voice() { return *controller->voiceController(); }
    std::optional<Phase> phase() { return voice().hud().phase(); }
    // The index counts from zero and the prompt from one: prompt(3) expects "(4/15)" and the
    // fourth phrase. The escapes are curly quotation marks.
    static Phase prompt(std::size_t index) {
        return Phase::listening("Hold Right Super and say (" + std::to_string(index + 1) +
                                "/15):\n\u201C" + VoiceBenchPhrases::all[index] + "\u201D");
    }
    void talkKey(bool down) {
        platform::InputEvent e;
        e.type = platform::InputEvent::Type::flagsChanged;
        e.keyCode = 54;
        // A press carries the device bit of the right key and the general command flag together; a
        // release carries neither.
        e.modifiers = down ? D::rightCommand | platform::ModifierFlag::command : 0;
        input.inject(e);
    }
    /// A take: the key held `seconds`, then the save.
    void take(double seconds = 0.8) {
        talkKey(true);
        // Must be longer than VoiceHotkey::holdDelay, or the press is a tap and no take begins.
        // The half second after the release leaves time for the save and the next prompt.
        runtime.advance(seconds);
        talkKey(false);
        runtime.advance(0.5);
    }
    void escape() {
        platform::InputEvent e;
        e.type = platform::InputEvent::Type::keyDown;
        e.keyCode = 53;
        input.inject(e);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        std::error_code error;
        // With an error code a missing folder gives an empty loop instead of an exception, so
        // names() is then an empty list. Directory order is unspecified, hence the sort.
        for (const auto& entry : std::filesystem::directory_iterator(samples(), error))
            out.push_back(entry.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
    static unsigned mode(const std::filesystem::path& path) {
        struct stat info {};
        // The mask drops the file type that st_mode also holds. A path that cannot be read gives
        // 0, which matches none of the modes the tests expect.
        return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
    }
};

TEST_F(VoiceRecording, FifteenTakesLeaveFifteenPairsAndTheClosingMessage) {
    start();
    IPCResponse started = send(commands::VoiceRecord{});
    EXPECT_TRUE(started.ok);
    EXPECT_EQ(started.message, "Recording: follow the prompts at the top of the screen");
    EXPECT_EQ(phase(), prompt(0));
    // Checked before the first take: starting the session already creates both folders, closed to
    // other users.
    EXPECT_EQ(mode(samples()), 0700u);
    EXPECT_EQ(mode(data.path() / "orvane"), 0700u);
    for (std::size_t i = 0; i < 15; ++i) {
        // An assertion that stops the test, since one missed prompt would shift the takes after
        // it.
        ASSERT_EQ(phase(), prompt(i));
        talkKey(true);
        runtime.advance(0.6);
        EXPECT_EQ(phase(), prompt(i)) << "the prompt stays up during the take, without partials";
        talkKey(false);
        runtime.advance(0.5);
    }
    EXPECT_EQ(phase(), Phase::done("Recorded 15 phrases. Thank you!", false));
    EXPECT_EQ(voice().recordingIndex(), std::nullopt);
    // The scripted "switch to dev" would have changed this.
    EXPECT_EQ(controller->publishedState().activeWorkspaceID, "1") << "no take is interpreted";

    std::vector<std::string> expected;
    for (int n = 1; n <= 15; ++n) {
        // Pads to two digits, so 9 gives "09" and 10 stays "10".
        const std::string base = (n < 10 ? "0" : "") + std::to_string(n);
        expected.push_back(base + ".txt");
        expected.push_back(base + ".wav");
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names(), expected) << "no temporary file is left behind";
    // File names count from one and the phrases from zero, so 04 holds the phrase at index 3.
    EXPECT_EQ(readFileText(samples() / "04.txt"), VoiceBenchPhrases::all[3]);
    EXPECT_EQ(mode(samples() / "04.txt"), 0600u);
    EXPECT_EQ(mode(samples() / "04.wav"), 0600u);
    auto audio = files.read((samples() / "15.wav").string());
    ASSERT_TRUE(audio) << audio.error();
    EXPECT_EQ(audio->format, (platform::AudioFormat{16000, 1}));
    // A loose lower bound. A hold of 0.6 s less the 0.25 s delay leaves about 0.35 s, which at 16
    // kHz is some 5600 samples.
    EXPECT_GT(audio->samples.size(), 1024u);
}

TEST_F(VoiceRecording, EscAfterTheThirdTakeKeepsThreePairsAndAShortTakeCounts) {
    start();
    voice().startRecordingSession();
    take();
    // Released right after listening began: a very short file, and on to the next phrase.
    talkKey(true);
    // Listening has begun only 0.01 s before the key goes up.
    runtime.advance(VoiceHotkey::holdDelay + 0.01);
    talkKey(false);
    runtime.advance(0.5);
    EXPECT_EQ(phase(), prompt(2));
    take();
    EXPECT_EQ(phase(), prompt(3));
    escape();
    EXPECT_EQ(voice().recordingIndex(), std::nullopt);
    EXPECT_FALSE(voice().hud().isShown());
    // Three whole pairs: Esc drops the waiting fourth phrase but removes nothing already saved.
    EXPECT_EQ(names(), (std::vector<std::string>{"01.txt", "01.wav", "02.txt", "02.wav", "03.txt",
                                                 "03.wav"}));
    auto shortTake = files.read((samples() / "02.wav").string());
    ASSERT_TRUE(shortTake) << shortTake.error();
    // 4000 samples are a quarter of a second at 16 kHz, so the file holds a short take and not one
    // of the usual length.
    EXPECT_LT(shortTake->samples.size(), 4000u);
    take();
    EXPECT_EQ(names().size(), 6u) << "after Esc a take is a command again, not a recording";
}

TEST_F(VoiceRecording, ADoubleTapTogglesThePaletteAndTheSessionWaitsOn) {
    start();
    voice().startRecordingSession();
    take();
    ASSERT_NE(controller->palette(), nullptr);
    // Two taps of 0.1 s with 0.1 s between them, inside the double-tap limit, so the loop makes
    // one double tap and toggles the palette once.
    for (int tap = 0; tap < 2; ++tap) {
        talkKey(true);
        runtime.advance(0.1);
        talkKey(false);
        runtime.advance(0.1);
    }
    runtime.advance(1);
    EXPECT_TRUE(controller->palette()->isShown());
    // Still the second phrase: neither tap was long enough to count as a take.
    EXPECT_EQ(voice().recordingIndex(), 1u);
    controller->palette()->hide();
    runtime.advance(1);
    take();
    EXPECT_EQ(voice().recordingIndex(), 2u);
    // Starting again while one waits begins at the first phrase.
    voice().startRecordingSession();
    EXPECT_EQ(phase(), prompt(0));
}

TEST_F(VoiceRecording, AFailedSaveShowsWhyAndAsksForTheSamePhraseAgain) {
    // A plain file stands where the program wants its folder, so voice-samples cannot be created
    // under it. It has to be there before start(), and the session still begins: the trouble shows
    // at the first save.
    writeFileText(data.path() / "orvane", "a file where the folder would be");
    start();
    voice().startRecordingSession();
    take();
    ASSERT_TRUE(phase());
    EXPECT_EQ(phase()->kind, Phase::Kind::failed);
    // The name in the message starts with ".orvane-" and is not 01.wav, because a take is first
    // written under a temporary name in the same folder.
    EXPECT_TRUE(phase()->text.starts_with("Could not save the recording: " + samples().string() +
                                          "/.orvane-"))
        << phase()->text;
    EXPECT_TRUE(phase()->text.ends_with(": Not a directory")) << phase()->text;
    // The failure text stays up this long before the prompt returns; the index has not moved, so
    // the same phrase is asked for again.
    runtime.advance(VoiceController::failureSeconds);
    EXPECT_EQ(phase(), prompt(0));
    EXPECT_EQ(voice().recordingIndex(), 0u);
}

// A take that fails half way (a full disk) leaves the earlier session's recording whole
// beside its text, never a cut one that would fail the next bench.
TEST_F(VoiceRecording, AFailedWriteLeavesTheEarlierTakeWhole) {
    start();
    voice().startRecordingSession();
    take(1.2);
    const auto before = files.read((samples() / "01.wav").string());
    ASSERT_TRUE(before);
    // A new session begins at the first phrase, so the next take is aimed at the 01 files that
    // already exist.
    voice().startRecordingSession();
    files.failHalfWay = true;
    take(1.2);
    ASSERT_TRUE(phase());
    EXPECT_EQ(phase()->kind, Phase::Kind::failed) << phase()->text;
    EXPECT_NE(phase()->text.find("No space left on device"), std::string::npos);
    const auto after = files.read((samples() / "01.wav").string());
    ASSERT_TRUE(after) << after.error();
    // The samples are compared, not just the presence of the file, since a half-written take would
    // also be readable but shorter.
    EXPECT_EQ(after->samples, before->samples);
    // The cut temporary file must be gone as well as the old pair kept.
    EXPECT_EQ(names(), (std::vector<std::string>{"01.txt", "01.wav"}));

    // A writer that kept the take off the disk leaves no empty recording either.
    files.failHalfWay = false;
    // The writer now reports success with no file behind it, so the save has to look at the disk
    // and not just at the result it was given.
    files.writesNowhere = true;
    voice().startRecordingSession();
    take(1.2);
    ASSERT_TRUE(phase());
    EXPECT_NE(phase()->text.find("the sound file was not written to disk"), std::string::npos)
        << phase()->text;
    EXPECT_EQ(files.read((samples() / "01.wav").string()).value().samples, before->samples);
    EXPECT_EQ(names(), (std::vector<std::string>{"01.txt", "01.wav"}));
}

TEST_F(VoiceRecording, AHeadlessDaemonRefusesToRecordAndToShowWindows) {
    start(true);
    IPCResponse record = send(commands::VoiceRecord{});
    EXPECT_FALSE(record.ok);
    EXPECT_EQ(record.error, "A headless Tindra cannot record voice samples");
    IPCResponse words = send(commands::ShowVoiceWords{});
    EXPECT_FALSE(words.ok);
    EXPECT_EQ(words.error, "A headless Tindra cannot show windows");
    // The refusal comes before any folder is made.
    EXPECT_FALSE(std::filesystem::exists(samples()));
}

// ---- The Voice Words window

struct VoiceWordsWindow : VoiceRecording {
    // Set here because start() assembles the program from the platform pointers. The member is
    // declared below, but it is already built when a constructor's body runs.
    VoiceWordsWindow() { platform.pasteboard = &pasteboard; }
    platform::MemoryPasteboard pasteboard;
    VoiceWordsWindowController& window() { return *controller->voiceWordsWindow(); }
    ui::DeclarativeHost& form() {
        // Rebuilt on each access, so lookups see the fields and rows that follow from the latest
        // model and not those of an earlier build.
        window().host()->rebuild();
        return *window().host();
    }
    std::optional<ui::DeclarativeHost::Found> find(const std::string& identifier) {
        return form().find(identifier);
    }
    void type(const std::string& field, const std::string& text) {
        // Replaces the field's whole text at once. A failed assertion in a helper leaves only the
        // helper, and the test goes on.
        ASSERT_TRUE(form().set(field, text)) << field;
    }
    /// A key as the window's views get it: the form (its fields) first, then the list.
    bool key(std::uint16_t code, std::string characters = "", std::uint32_t modifiers = 0) {
        const ui::KeyEvent event{true, code, std::move(characters), modifiers};
        // The list gets the key only when the form has not taken it; false means that neither did.
        return form().key(event) || window().view().key(event);
    }
    void focus(const std::string& field) { ASSERT_TRUE(form().focusField(field)) << field; }
    std::vector<VoiceWord> words() { return controller->publishedState().voiceWords(); }
    void open() {
        IPCResponse shown = send(commands::ShowVoiceWords{});
        EXPECT_TRUE(shown.ok) << shown.error.value_or("");
        EXPECT_EQ(shown.message, "Voice Words window opened");
        ASSERT_NE(controller->voiceWordsWindow(), nullptr);
    }
};

TEST_F(VoiceWordsWindow, OpensOnceAsATitledWindowAtItsLevelAndComesBack) {
    start();
    open();
    platform::Window* first = window().window();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->level(), 27);
    EXPECT_EQ(first->frame().width, 560);
    EXPECT_EQ(first->frame().height, 440);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(find(VoiceWordsWindowController::titleText)->text, "Voice Words");
    // Windows made so far. Hiding, reopening and opening while already visible must all leave this
    // number alone.
    const int makes = host.counters().makes;
    ASSERT_TRUE(form().press(VoiceWordsWindowController::closeButton));
    EXPECT_FALSE(first->isVisible()) << "closing hides it";
    open();
    // The same pointer as before, so closing kept the window and opening showed it again.
    EXPECT_EQ(window().window(), first);
    EXPECT_TRUE(first->isVisible());
    open();
    EXPECT_EQ(host.counters().makes, makes) << "no second window";
}

TEST_F(VoiceWordsWindow, AddingTrimsReplacesInPlaceAndClearsTheFields) {
    start();
    open();
    EXPECT_EQ(find(VoiceWordsView::emptyText)->text, "No words yet");
    // Blanks and a tab trim to an empty name, which keeps Add disabled.
    type(VoiceWordsView::nameField, "  \t ");
    EXPECT_TRUE(find(VoiceWordsView::addButton)->disabled);

    type(VoiceWordsView::nameField, "  OpenZeppelin");
    // Split at the commas this gives " open zeplin ", " " and "open zeppelin "; trimming leaves
    // the middle one empty and it is dropped, so two spellings remain.
    type(VoiceWordsView::heardField, " open zeplin , ,open zeppelin ");
    EXPECT_FALSE(find(VoiceWordsView::addButton)->disabled);
    ASSERT_TRUE(form().press(VoiceWordsView::addButton));
    EXPECT_EQ(words(),
              (std::vector<VoiceWord>{{"OpenZeppelin", {"open zeplin", "open zeppelin"}}}));
    EXPECT_EQ(find(VoiceWordsView::nameField)->text, "");
    EXPECT_EQ(form().textFieldEditor(VoiceWordsView::nameField)->placeholder(), "New name");
    EXPECT_EQ(find(VoiceWordsView::heardField)->text, "");
    EXPECT_FALSE(find(VoiceWordsView::emptyText));
    EXPECT_EQ(find(VoiceWordsView::rowField("OpenZeppelin"))->text, "open zeplin, open zeppelin");

    // Typed through the keys, and Return runs Add.
    focus(VoiceWordsView::nameField);
    // Types "openzeppelinx"; the backspace below takes off the last letter, and Tab moves on to
    // the spellings field.
    for (const char* c : {"o", "p", "e", "n", "z", "e", "p", "p", "e", "l", "i", "n", "x"})
        key(0, c);
    key(ui::KeyCode::backspace);
    key(ui::KeyCode::tab);
    for (const char* c : {"z", "e", "p"}) key(0, c);
    key(ui::KeyCode::returnKey);
    // The new spellings replace the old two and are not added to them.
    EXPECT_EQ(words(), (std::vector<VoiceWord>{{"openzeppelin", {"zep"}}}))
        << "a name differing in case replaces its word in place";
    // Rows are identified by the exact name, so the old capitalisation no longer finds one.
    EXPECT_FALSE(find(VoiceWordsView::rowField("OpenZeppelin")));
}

TEST_F(VoiceWordsWindow, ARowSavesItsSpellingsOnReturnAndItsButtonRemovesIt) {
    start();
    send(commands::SetVoiceWord{"Brave", {"grave"}});
    send(commands::SetVoiceWord{"Notion", {"motion"}});
    open();
    const std::string field = VoiceWordsView::rowField("Brave");
    EXPECT_EQ(find(field)->text, "grave");
    type(field, "");
    // Return acts on the focused field, and setting the text does not by itself show that the row
    // has the focus.
    focus(field);
    key(ui::KeyCode::returnKey);
    EXPECT_EQ(words(), (std::vector<VoiceWord>{{"Brave", {}}, {"Notion", {"motion"}}}))
        << "an emptied field keeps the word";
    ASSERT_TRUE(form().press(VoiceWordsView::rowRemove("Notion")));
    EXPECT_EQ(words(), (std::vector<VoiceWord>{{"Brave", {}}}));
}

TEST_F(VoiceWordsWindow, NamesFromThisMacLeaveOutTaughtWordsAndRefreshesPublishOnlyChanges) {
    start();
    open();
    VoiceWordsModel& model = window().model();
    const auto& names = *model.fromThisMac;
    ASSERT_NE(std::find(names.begin(), names.end(), "Comms"), names.end());
    // Kept as a number because adding a word below changes the list that `names` refers to.
    const std::size_t count = names.size();
    EXPECT_EQ(find(VoiceWordsView::namesLabel)->text,
              std::to_string(count) + " names read from this computer");
    EXPECT_FALSE(find(VoiceWordsView::namesText)) << "collapsed at first";
    ASSERT_TRUE(form().press(VoiceWordsView::namesToggle));
    EXPECT_NE(find(VoiceWordsView::namesText)->text.find("Comms"), std::string::npos);

    const auto changes = model.changeCount();
    // The same state again: the model has to compare before it publishes, or each refresh would
    // redraw the window for nothing.
    model.update(controller->publishedState());
    EXPECT_EQ(model.changeCount(), changes) << "an unchanged refresh publishes nothing";

    // Typed in lower case on purpose: it must still take "Comms" out of the names, so the match
    // ignores case and the count falls by one.
    type(VoiceWordsView::nameField, "comms");
    ASSERT_TRUE(form().press(VoiceWordsView::addButton));
    EXPECT_EQ(std::find(model.fromThisMac->begin(), model.fromThisMac->end(), "Comms"),
              model.fromThisMac->end());
    EXPECT_EQ(find(VoiceWordsView::namesLabel)->text,
              std::to_string(count - 1) + " names read from this computer");

    // A word taught elsewhere shows at the next opening.
    send(commands::SetVoiceWord{"Telegram", {}});
    open();
    EXPECT_TRUE(find(VoiceWordsView::rowField("Telegram")));
}

// The list's texts are selected by a click and copied by the copy key; the copy key in a
// field copies the field's selection instead.
TEST_F(VoiceWordsWindow, AWordsNameAndTheNamesFromThisMacAreSelectedAndCopied) {
    start();
    send(commands::SetVoiceWord{"Brave", {"grave"}});
    open();
    // The key goes unhandled and the pasteboard is not asked to hold an empty text.
    EXPECT_FALSE(key(ui::KeyCode::c, "c", platform::ModifierFlag::control)) << "nothing selected";
    ASSERT_TRUE(form().press(VoiceWordsView::rowName("Brave")));
    EXPECT_TRUE(key(ui::KeyCode::c, "c", platform::ModifierFlag::control));
    EXPECT_EQ(pasteboard.string(), "Brave");

    // A click on the names ends the editing of a field, so the copy key copies them.
    ASSERT_TRUE(form().press(VoiceWordsView::namesToggle));
    focus(VoiceWordsView::nameField);
    // The frame is read after the toggle, since the collapsed list has no such text to find.
    const auto names = find(VoiceWordsView::namesText)->frame;
    ASSERT_TRUE(form().click({names.x + 4, names.y + names.height / 2}));
    EXPECT_EQ(form().focusedField(), std::nullopt);
    EXPECT_EQ(window().view().selectedText(), find(VoiceWordsView::namesText)->text);
    EXPECT_TRUE(key(ui::KeyCode::c, "c", platform::ModifierFlag::command));
    EXPECT_EQ(pasteboard.string(), find(VoiceWordsView::namesText)->text);
    EXPECT_NE(pasteboard.string()->find("Comms"), std::string::npos);

    focus(VoiceWordsView::rowField("Brave"));
    // Selects the whole field. The names are still the list's last selection, but the form sees
    // keys first, so the copy takes the field's text.
    key(ui::KeyCode::a, "a", platform::ModifierFlag::control);
    EXPECT_TRUE(key(ui::KeyCode::c, "c", platform::ModifierFlag::control));
    EXPECT_EQ(pasteboard.string(), "grave");
}

// On the window as the sim shows it: a click in the add row's name field and typed keys add
// a word with Return.
TEST_F(VoiceWordsWindow, AClickInTheNameFieldAndTypedKeysAddAWord) {
    start();
    open();
    platform::Window& shown = *window().window();
    const auto field = find(VoiceWordsView::nameField)->frame;
    const auto frame = shown.frame();  // y up
    // The field's frame counts down from the top of the window and the screen counts up, so the
    // height is flipped: in a window 440 high, a field centred 50 below the top lies at frame.y +
    // 390.
    input.click({frame.x + field.x + field.width / 2,
                 frame.y + frame.height - (field.y + field.height / 2)});
    EXPECT_EQ(form().focusedField(), VoiceWordsView::nameField);
    for (const char* c : {"K", "a", "g", "i"}) {
        // These events enter through the simulated host and reach the field by way of the window,
        // unlike key(), which calls the form directly.
        platform::InputEvent e;
        e.type = platform::InputEvent::Type::keyDown;
        e.characters = c;
        input.inject(e);
    }
    platform::InputEvent enter;
    enter.type = platform::InputEvent::Type::keyDown;
    enter.keyCode = ui::KeyCode::returnKey;
    input.inject(enter);
    // The spellings field was left empty, which is allowed: the word is stored with none.
    EXPECT_EQ(words(), (std::vector<VoiceWord>{{"Kagi", {}}}));
}

}  // namespace
}  // namespace orvane::testing
