#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace harkwell {

// A random (version 4) UUID; its text is the canonical upper-case 8-4-4-4-12 form.
struct Uuid {
    std::array<uint8_t, 16> bytes{};

    static Uuid random();
    // Accepts the 36-character hyphenated form in either letter case.
    static std::optional<Uuid> parse(std::string_view text);
    std::string string() const;

    bool operator==(const Uuid&) const = default;
    auto operator<=>(const Uuid&) const = default;
};

// Fills `buffer` from getrandom(2); falls back to /dev/urandom.
void fillRandom(void* buffer, size_t size);

}  // namespace harkwell
