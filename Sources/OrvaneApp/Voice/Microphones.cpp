/*
 * Picks the input to record from: the device list and the stored choice go to
 * `MicrophoneRanking::resolve`, and the uid it answers is looked up in that same list. The shorter
 * overload fetches the list first, then hands over to the longer one.
 */
#include "Microphones.h"

#include "Voice/MicrophoneRanking.h"

namespace orvane {

std::vector<Microphones::Input> Microphones::all(platform::AudioDevices& devices) {
    return devices.inputDevices();
}

std::optional<Microphones::Input> Microphones::current(platform::AudioDevices& devices,
                                                       platform::Preferences& preferences) {
    return current(all(devices), devices, preferences);
}

std::optional<Microphones::Input> Microphones::current(const std::vector<Input>& inputs,
                                                       platform::AudioDevices& devices,
                                                       platform::Preferences& preferences) {
    std::vector<MicrophoneRanking::Candidate> candidates;
    candidates.reserve(inputs.size());
    for (const auto& input : inputs) candidates.push_back({input.uid, input.transport});
    // Stays empty when nothing is stored or the stored value is not a string, so the ranking runs
    // without a choice.
    std::optional<std::string> choice;
    if (auto stored = preferences.get(platform::Preferences::ownDomain, preferenceKey))
        if (auto text = stored->string()) choice = *text;
    const auto uid = MicrophoneRanking::resolve(choice, candidates, devices.isLidClosed());
    if (!uid) return std::nullopt;
    for (const auto& input : inputs)
        if (input.uid == *uid) return input;
    // A uid that no input carries ends as none.
    return std::nullopt;
}

}  // namespace orvane
