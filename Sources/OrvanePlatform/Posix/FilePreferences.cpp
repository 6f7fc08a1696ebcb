#include "Posix/FilePreferences.h"

#include <cerrno>
#include <cmath>
#include <cstdio>

#include "AI/JSONValue.h"
#include "Codec/JSONCodec.h"
#include "Persistence/AtomicFile.h"
#include "Persistence/FileSystem.h"
#include "Persistence/RegularFile.h"
#include "Posix/XdgDirectories.h"
#include "Support/Overloaded.h"

namespace orvane::platform {

namespace {

constexpr std::string_view dataKey = "$data";
constexpr char base64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(const PlistData& bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t chunk = (std::uint32_t{bytes[i]} << 16) |
                                    (i + 1 < bytes.size() ? std::uint32_t{bytes[i + 1]} << 8 : 0) |
                                    (i + 2 < bytes.size() ? std::uint32_t{bytes[i + 2]} : 0);
        text += base64Alphabet[(chunk >> 18) & 63];
        text += base64Alphabet[(chunk >> 12) & 63];
        text += i + 1 < bytes.size() ? base64Alphabet[(chunk >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? base64Alphabet[chunk & 63] : '=';
    }
    return text;
}

std::optional<PlistData> fromBase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    PlistData bytes;
    std::uint32_t chunk = 0;
    int bits = 0;
    std::size_t padding = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        std::uint32_t value;
        if (c == '=') {
            if (i + 2 < text.size()) return std::nullopt;
            ++padding;
            value = 0;
        } else {
            if (padding) return std::nullopt;
            const char* at = std::char_traits<char>::find(base64Alphabet, 64, c);
            if (!at) return std::nullopt;
            value = static_cast<std::uint32_t>(at - base64Alphabet);
        }
        chunk = (chunk << 6) | value;
        bits += 6;
        if (bits == 24) {
            bytes.push_back(static_cast<std::uint8_t>(chunk >> 16));
            bytes.push_back(static_cast<std::uint8_t>(chunk >> 8));
            bytes.push_back(static_cast<std::uint8_t>(chunk));
            chunk = 0;
            bits = 0;
        }
    }
    bytes.resize(bytes.size() - padding);
    return bytes;
}

JSONValue toJSON(const PlistValue& value) {
    return std::visit(
        Overloaded{
            [](bool flag) { return JSONValue(flag); },
            [](std::int64_t number) { return JSONValue(number); },
            [](double number) { return JSONValue(number); },
            [](const std::string& text) { return JSONValue(text); },
            [](const PlistData& bytes) {
                return JSONValue(
                    JSONValue::Object{{std::string(dataKey), JSONValue(base64(bytes))}});
            },
            [](const PlistArray& array) {
                JSONValue::Array list;
                for (const auto& element : array) list.push_back(toJSON(element));
                return JSONValue(std::move(list));
            },
            [](const PlistDict& dict) {
                JSONValue::Object object;
                for (const auto& [key, member] : dict)
                    object.emplace(key.empty() || key.front() != '$' ? key : "$" + key,
                                   toJSON(member));
                return JSONValue(std::move(object));
            },
        },
        value.value);
}

/// None for what no preference write makes (null, numbers beyond the integers).
std::optional<PlistValue> fromJSON(const JSONValue& value) {
    return std::visit(
        Overloaded{
            [](std::nullptr_t) -> std::optional<PlistValue> { return std::nullopt; },
            [](bool flag) -> std::optional<PlistValue> { return PlistValue(flag); },
            [](std::int64_t number) -> std::optional<PlistValue> { return PlistValue(number); },
            [](std::uint64_t number) -> std::optional<PlistValue> {
                return PlistValue(static_cast<double>(number));
            },
            [](double number) -> std::optional<PlistValue> { return PlistValue(number); },
            [](const std::string& text) -> std::optional<PlistValue> { return PlistValue(text); },
            [](const JSONValue::Array& array) -> std::optional<PlistValue> {
                PlistArray list;
                for (const auto& element : array)
                    if (auto v = fromJSON(element)) list.push_back(std::move(*v));
                return PlistValue(std::move(list));
            },
            [](const JSONValue::Object& object) -> std::optional<PlistValue> {
                if (object.size() == 1 && object.begin()->first == dataKey)
                    if (auto text = object.begin()->second.getIf<std::string>())
                        if (auto bytes = fromBase64(*text)) return PlistValue(std::move(*bytes));
                PlistDict dict;
                for (const auto& [key, member] : object)
                    if (auto v = fromJSON(member))
                        dict.insert_or_assign(key.rfind("$$", 0) == 0 ? key.substr(1) : key,
                                              std::move(*v));
                return PlistValue(std::move(dict));
            },
        },
        value.storage());
}

}  // namespace

FilePreferences::FilePreferences(std::filesystem::path folder)
    : folder_(std::move(folder)), file_(folder_ / (std::string(ownDomain) + ".json")) {
    AtomicFile::removeStaleTemporaries(folder_);
    load();
}

std::filesystem::path FilePreferences::defaultFolder() {
    return std::filesystem::path(XdgDirectories::fromEnvironment().configHome) / "orvane";
}

void FilePreferences::load() {
    values_ = {};
    unreadable_ = false;
    auto read = RegularFile::read(file_);
    if (!read.ok()) {
        std::fprintf(stderr, "orvane: cannot read preferences: %s\n",
                     read.error().description().c_str());
        unreadable_ = true;
        return;
    }
    if (read->status == RegularFile::Status::missing) return;
    std::optional<PlistValue> top;
    if (read->status == RegularFile::Status::read)
        if (auto decoded = decodeJSON<JSONValue>(read->bytes); decoded.ok())
            top = fromJSON(*decoded);
    if (!top || !top->dict()) {
        std::fprintf(
            stderr,
            "orvane: preferences %s are unreadable; they will be kept beside as %s.unreadable\n",
            file_.c_str(), file_.filename().c_str());
        unreadable_ = true;
        return;
    }
    values_ = std::move(*std::get_if<PlistDict>(&top->value));
}

bool FilePreferences::write() {
    if (auto made = FileSystem::createDirectories(folder_); !made.ok()) {
        std::fprintf(stderr, "orvane: cannot write preferences: %s\n",
                     made.error().description().c_str());
        return false;
    }
    if (unreadable_) {
        auto aside = file_;
        aside += ".unreadable";
        std::error_code error;
        std::filesystem::rename(file_, aside, error);
        if (error && error != std::errc::no_such_file_or_directory) {
            std::fprintf(stderr, "orvane: cannot set aside unreadable preferences %s: %s\n",
                         file_.c_str(), error.message().c_str());
            return false;
        }
        unreadable_ = false;
    }
    auto text = encodeJSON(toJSON(PlistValue(values_)), JSONStyle::prettySorted());
    if (!text.ok()) return false;  // every value was checked when it was set
    if (auto written = AtomicFile::write(file_, *text + "\n"); !written.ok()) {
        std::fprintf(stderr, "orvane: cannot write preferences: %s\n",
                     written.error().description().c_str());
        return false;
    }
    return true;
}

std::optional<PlistValue> FilePreferences::get(std::string_view domain, std::string_view key) {
    if (domain != ownDomain) return std::nullopt;
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void FilePreferences::set(std::string_view domain, std::string_view key,
                          std::optional<PlistValue> value) {
    if (domain != ownDomain) return;
    if (value)
        if (auto checked = encodeJSON(toJSON(*value)); !checked.ok()) {
            std::fprintf(stderr, "orvane: preference %.*s not stored: %s\n",
                         static_cast<int>(key.size()), key.data(), checked.error().message.c_str());
            return;
        }
    std::lock_guard lock(mutex_);
    if (value)
        values_.insert_or_assign(key, std::move(*value));
    else if (!values_.erase(key) && !pending_)
        return;
    pending_ = !write();
}

bool FilePreferences::synchronize(std::string_view domain) {
    if (domain != ownDomain) return true;
    std::lock_guard lock(mutex_);
    if (pending_) {
        pending_ = !write();
        if (pending_) return false;
    }
    load();
    return true;
}

}  // namespace orvane::platform
