/*
 * Decodes an XSETTINGS property into a map of named values and looks integers up in it. `parse`
 * walks the bytes once, in order, through a Reader whose first failed read makes every later one
 * fail, so a single test at the end decides whether the block is returned.
 */
#include "X11/XSettingsBlock.h"

namespace orvane::platform {

namespace {

/// Reads the block's fields in its byte order, failing once past the end.
class Reader {
  public:
    Reader(std::string_view bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}

    bool ok() const { return ok_; }
    // Takes up to 4 bytes, the most significant first whatever the stored order: little-endian 01
    // 02 is read as 02, then 01, giving 0x0201. A failed read gives 0.
    std::uint32_t card(std::size_t size) {
        if (!take(size)) return 0;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const auto byte =
                static_cast<std::uint8_t>(bytes_[at_ - size + (bigEndian_ ? i : size - 1 - i)]);
            value = value << 8 | byte;
        }
        return value;
    }
    std::string text(std::size_t length) {
        if (!take(length)) return {};
        std::string out(bytes_.substr(at_ - length, length));
        // Texts are padded to a multiple of 4: a length of 5 skips 3 bytes, 8 skips none. Missing
        // padding fails the read as well.
        skip((4 - length % 4) % 4);
        return out;
    }
    void skip(std::size_t count) { take(count); }

  private:
    bool take(std::size_t count) {
        // `at_` never passes the size, so the subtraction cannot wrap, whereas `at_ + count` might
        // for a huge count.
        if (!ok_ || bytes_.size() - at_ < count) {
            ok_ = false;
            return false;
        }
        at_ += count;
        return true;
    }

    std::string_view bytes_;
    bool bigEndian_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

}  // namespace

std::optional<XSettingsBlock> XSettingsBlock::parse(std::string_view bytes) {
    if (bytes.empty() || static_cast<std::uint8_t>(bytes[0]) > 1) return std::nullopt;
    Reader read(bytes, bytes[0] == 1);
    read.skip(4);
    XSettingsBlock block;
    block.serial = read.card(4);
    const std::uint32_t count = read.card(4);
    for (std::uint32_t index = 0; index < count && read.ok(); ++index) {
        // Past the end this yields 0, so the integer case runs on a failed reader and the `ok`
        // checks below discard its result.
        const std::uint32_t type = read.card(1);
        read.skip(1);
        std::string name = read.text(read.card(2));
        read.skip(4);  // the serial of the setting's last change
        Value value;
        switch (type) {
            case 0:
                value = static_cast<std::int32_t>(read.card(4));
                break;
            case 1:
                value = read.text(read.card(4));
                break;
            case 2: {
                Color color{};
                color.red = static_cast<std::uint16_t>(read.card(2));
                color.blue = static_cast<std::uint16_t>(read.card(2));
                color.green = static_cast<std::uint16_t>(read.card(2));
                color.alpha = static_cast<std::uint16_t>(read.card(2));
                value = color;
                break;
            }
            default:
                return std::nullopt;
        }
        // A repeated name keeps its last value.
        if (read.ok()) block.values.insert_or_assign(std::move(name), std::move(value));
    }
    if (!read.ok()) return std::nullopt;
    return block;
}

std::optional<std::int32_t> XSettingsBlock::integer(std::string_view name) const {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    if (const auto* number = std::get_if<std::int32_t>(&it->second)) return *number;
    return std::nullopt;
}

}  // namespace orvane::platform
