// Arbitrary bytes as a saved results file: parsed whole, never checked against the disk.
// Whatever parses is written back and must parse again to the same document, so the writer
// and the reader agree on every text, number, time and path the reader accepts.

#include "engine/TWSavedResults.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

bool sameDocument(const TWSavedDocument& a, const TWSavedDocument& b) {
    if (a.startFolders != b.startFolders || a.referenceFolders != b.referenceFolders ||
        a.params != b.params || a.groups.size() != b.groups.size())
        return false;
    for (std::size_t g = 0; g < a.groups.size(); ++g) {
        if (a.groups[g].size() != b.groups[g].size())
            return false;
        for (std::size_t f = 0; f < a.groups[g].size(); ++f) {
            const TWSavedFile& x = a.groups[g][f];
            const TWSavedFile& y = b.groups[g][f];
            if (x.path != y.path || x.version != y.version || x.reference != y.reference ||
                x.kept != y.kept)
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TWSavedDocumentReading reading = parseSavedResults(text);
    if (!reading)
        return 0;
    char* buffer = nullptr;
    std::size_t length = 0;
    std::FILE* out = ::open_memstream(&buffer, &length);
    if (!out || !writeSavedDocument(out, *reading))
        std::abort();
    std::fclose(out);
    const TWSavedDocumentReading again = parseSavedResults(std::string_view(buffer, length));
    if (!again || !sameDocument(*again, *reading))
        std::abort();
    std::free(buffer);
    return 0;
}
