/*
 * Makes and reads random UUIDs. Uuid::random draws 16 bytes through fillRandom and then stamps the
 * version and variant bits into them. fillRandom takes bytes from getrandom and asks /dev/urandom
 * only for the part getrandom did not supply. parse and string convert between the 16 bytes and
 * the hyphenated 36-character text, and parse reads the digits with hexDigitValue from the UTF-8
 * helpers.
 */
#include "core/capture/Uuid.h"

#include "core/capture/Utf8.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace harkwell {

void fillRandom(void* buffer, size_t size) {
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < size) {
        // getrandom may return fewer bytes than asked for, so each pass resumes at `done`.
        ssize_t n = getrandom(out + done, size - done, 0);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        // An interrupted call is retried; a zero return or any other failure leaves the remaining
        // bytes to /dev/urandom.
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    if (done == size) return;
    int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        while (done < size) {
            // Reads start at `done`, so only the bytes getrandom did not give come from the file.
            ssize_t n = ::read(fd, out + done, size - done);
            if (n > 0) done += static_cast<size_t>(n);
            else if (n < 0 && errno == EINTR) continue;
            else break;
        }
        ::close(fd);
    }
}

Uuid Uuid::random() {
    Uuid u;
    fillRandom(u.bytes.data(), u.bytes.size());
    // Version 4: the high nibble of byte 6 becomes 0100, so 0xA7 becomes 0x47.
    u.bytes[6] = static_cast<uint8_t>((u.bytes[6] & 0x0F) | 0x40);
    // Variant: the top two bits of byte 8 become 10, so 0xFF becomes 0xBF.
    u.bytes[8] = static_cast<uint8_t>((u.bytes[8] & 0x3F) | 0x80);
    return u;
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    Uuid u;
    size_t byte = 0;
    for (size_t i = 0; i < 36;) {
        // Hyphens sit at text positions 8, 13, 18 and 23, and every other pair of characters is
        // one byte; 32 digits fill all 16 bytes.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        int hi = hexDigitValue(static_cast<unsigned char>(text[i]));
        int lo = hexDigitValue(static_cast<unsigned char>(text[i + 1]));
        if (hi < 0 || lo < 0) return std::nullopt;
        // For example, "3f" gives 3 * 16 + 15 = 63.
        u.bytes[byte++] = static_cast<uint8_t>(hi * 16 + lo);
        i += 2;
    }
    return u;
}

std::string Uuid::string() const {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(36);
    for (size_t i = 0; i < 16; ++i) {
        // A hyphen before bytes 4, 6, 8 and 10 gives the 8-4-4-4-12 groups, with two upper-case
        // digits per byte.
        if (i == 4 || i == 6 || i == 8 || i == 10) s.push_back('-');
        s.push_back(digits[bytes[i] >> 4]);
        s.push_back(digits[bytes[i] & 0x0F]);
    }
    return s;
}

}  // namespace harkwell
