#include "cli/TWResultPrinter.h"

#include "engine/TWStatusText.h"
#include "platform/TWDisplayText.h"

namespace {

void writeBytes(std::FILE* out, std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), out);
}

} // namespace

std::string groupRowText(TWDuplicateGroup& group) {
    return TWStatusText::fill("%d like '%@' (%@)",
                              {static_cast<std::int64_t>(group.count()),
                               displayTextForBytes(group.firstNode()->lastPathComponent()),
                               group.sizeString()});
}

void printGroups(std::FILE* out, const std::vector<TWDuplicateGroupRef>& groups,
                 const TWCommandLineOptions& options, const TWKeptFiles* marks) {
    using Output = TWCommandLineOptions::Output;
    if (options.output == Output::json) {
        std::fputs("[", out);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            std::fputs(g == 0 ? "\n  [" : ",\n  [", out);
            const auto& nodes = groups[g]->fsNodes();
            for (std::size_t n = 0; n < nodes.size(); ++n) {
                if (n > 0)
                    std::fputs(", ", out);
                std::string path = nodes[n]->absolutePath();
                if (nodes[n]->recordedFolder())
                    path.push_back('/'); // a whole folder
                if (!marks) {
                    writeBytes(out, jsonStringForBytes(path));
                    continue;
                }
                std::string file = "{\"path\": " + jsonStringForBytes(path);
                file += nodes[n]->isReference() ? ", \"reference\": true" : ", \"reference\": false";
                file += marks->contains(nodes[n].get()) ? ", \"kept\": true}" : ", \"kept\": false}";
                writeBytes(out, file);
            }
            std::fputs("]", out);
        }
        std::fputs(groups.empty() ? "]\n" : "\n]\n", out);
        return;
    }
    bool nul = options.output == Output::nulSeparated;
    char end = nul ? '\0' : '\n';
    std::string path;
    for (const TWDuplicateGroupRef& group : groups) {
        if (options.summary) {
            writeBytes(out, groupRowText(*group));
            std::fputc(end, out);
        }
        for (const TWFileSystemPathRef& node : group->fsNodes()) {
            path.clear();
            node->appendAbsolutePath(path);
            if (node->recordedFolder())
                path.push_back('/'); // a whole folder
            path.push_back(end);
            writeBytes(out, path);
        }
        std::fputc(end, out);
    }
}
