// libFuzzer target: window records written by the editor extension and the
// titles of other apps' windows are outside bytes. Decoding a record never
// fails otherwise than by giving nothing, and title matching keeps its
// invariants for any text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/terminal/EditorBridge.h"

using namespace harkwell;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    if (auto window = EditorBridge::decodeWindow(bytes)) {
        auto target = window->openTarget();
        if (window->workspace && target != window->workspace) std::abort();
        if (!window->workspace && window->folders.size() == 1 && target != window->folders.front()) std::abort();
    }

    // "title\nfolder": a title that is exactly a candidate name always names it.
    size_t split = bytes.find('\n');
    std::string title(bytes.substr(0, split));
    std::string folder = split == std::string_view::npos ? std::string("/") : std::string(bytes.substr(split + 1));
    auto names = EditorWindowTitle::candidateNames(folder, "/home/user");
    if (names.size() > 3) std::abort();
    for (const std::string& name : names) {
        if (name.empty() || name.find('/') != std::string::npos) std::abort();
        if (!EditorWindowTitle::matches(name, name)) std::abort();
    }
    auto best = EditorWindowTitle::bestMatch({title, folder}, folder, "/home/user");
    if (best && *best > 1) std::abort();
    return 0;
}
