// Differential fuzzing of the argument conversion against a deliberately
// plain model of the same rules; any difference aborts. The model counts
// the inputs that reach each of the conversion's branches (reach.h).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bound.h"
#include "reach.h"

namespace reach {
// Each entry counts the inputs that reached one branch of the model, in the same order as Branch,
// because reached() indexes this array by enumerator.
Case cases[] = {{"blanks_skipped", 0},
                {"plus_sign", 0},
                {"minus_sign", 0},
                {"digits", 0},
                {"no_digits", 0},
                {"wraps_past_2^32", 0},
                {"ends_at_a_byte_that_is_no_digit", 0}};
const std::size_t case_count = sizeof cases / sizeof cases[0];
}  // namespace reach

namespace {

// Each enumerator's position must match its entry in reach::cases.
enum Branch { kBlanks, kPlus, kMinus, kDigits, kNoDigits, kWraps, kEndsEarly };

void reached(Branch branch) { ++reach::cases[branch].count; }

std::uint32_t model(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        // Only the six bytes that to_bound skips count as blanks; any other byte ends the run.
        if (byte != 0x09 && byte != 0x0A && byte != 0x0B && byte != 0x0C && byte != 0x0D &&
            byte != 0x20)
            break;
        ++at;
    }
    if (at > 0) reached(kBlanks);
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        reached(negative ? kMinus : kPlus);
        ++at;
    }
    const std::size_t digits_from = at;
    bool wrapped = false;
    std::uint64_t value = 0;
    // Value is reduced below 2^32 after every digit, so value * 10 + 9 always fits in 64 bits; for
    // example, "4294967296" sets wrapped and leaves 0.
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + static_cast<std::uint64_t>(text[at] - '0');
        wrapped = wrapped || value >= 4294967296ULL;
        value %= 4294967296ULL;
    }
    reached(at > digits_from ? kDigits : kNoDigits);
    if (wrapped) reached(kWraps);
    // Digits stopped before the text's end, at some other byte.
    if (at < text.size()) reached(kEndsEarly);
    // Negation modulo 2^32: "-5" gives 4294967291, and the final modulo keeps "-0" at 0.
    if (negative) value = (4294967296ULL - value) % 4294967296ULL;
    return static_cast<std::uint32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    reach::print_at_exit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An argument ends at its first NUL byte.
    std::string text(reinterpret_cast<const char*>(data), size);
    // Both sides must see the same text: c_str() would stop to_bound at an inner NUL, but the
    // model would read past it.
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    // Aborting makes libFuzzer keep this input as a crash.
    if (to_bound(text.c_str()) != model(text)) std::abort();
    return 0;
}
