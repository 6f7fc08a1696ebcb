/*
 * Turns ALSA's PCM name hints into the list of selectable microphones. `inputs` filters the hints,
 * uses `card` to keep one PCM per card, and asks `transport` to classify each from its name and
 * driver. Nothing is stored between calls.
 */
#include "Audio/AlsaDeviceList.h"

#include <set>

namespace orvane::platform {

std::optional<std::string> AlsaDeviceList::card(const std::string& pcmName) {
    const auto at = pcmName.find("CARD=");
    if (at == std::string::npos) return std::nullopt;
    // For "sysdefault:CARD=PCH,DEV=0" the id runs from index 16 to the comma at 19, giving "PCH";
    // without a comma it runs to the end.
    const auto from = at + 5;
    const auto end = pcmName.find(',', from);
    auto id = pcmName.substr(from, end == std::string::npos ? std::string::npos : end - from);
    if (id.empty()) return std::nullopt;
    return id;
}

MicrophoneTransport AlsaDeviceList::transport(const std::string& pcmName,
                                              const std::optional<std::string>& driver) {
    // Tested first because this answer needs neither a card nor a driver.
    if (pcmName.rfind("bluealsa", 0) == 0) return MicrophoneTransport::wireless;
    if (!card(pcmName) || !driver) return MicrophoneTransport::other;
    if (*driver == "USB-Audio") return MicrophoneTransport::wired;
    // Drivers of virtual cards: loopback, dummy, ALSA's own sequencer-less stand-ins.
    static const std::set<std::string> virtualDrivers{"Loopback", "Dummy", "Virtual", "Aloop"};
    if (virtualDrivers.count(*driver)) return MicrophoneTransport::other;
    return MicrophoneTransport::builtIn;
}

std::vector<AudioDevice> AlsaDeviceList::inputs(
    const std::vector<Hint>& hints,
    const std::function<std::optional<std::string>(const std::string&)>& driverOf) {
    std::vector<AudioDevice> out;
    std::set<std::string> cards;
    for (const auto& hint : hints) {
        if (hint.name.empty() || hint.name == "null" || hint.ioid == "Output") continue;
        const auto cardID = card(hint.name);
        // `insert` reports false for a card already listed. PCMs without a card are not compared,
        // so each stays.
        if (cardID && !cards.insert(*cardID).second) continue;
        auto name = hint.description.substr(0, hint.description.find('\n'));
        if (name.empty()) name = hint.name;
        // Counting from `out` leaves no gaps in the ids when hints are skipped.
        out.push_back({static_cast<std::uint32_t>(out.size() + 1), hint.name, name,
                       transport(hint.name, cardID ? driverOf(*cardID) : std::nullopt)});
    }
    return out;
}

bool AlsaDeviceList::saysClosed(const std::string& stateText) {
    return stateText.find("closed") != std::string::npos;
}

}  // namespace orvane::platform
