#include "engine/TWMatchKey.h"

#include "engine/TWSimilarName.h"
#include "engine/TWTextCase.h"
#include "platform/TWPictureDecoder.h"

#include <charconv>

namespace {

template <typename Number> void appendNumber(std::string& key, const char* tag, Number value) {
    key += tag;
    char digits[24];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    key.append(digits, end);
}

} // namespace

void TWMatchKey::allocedKeyForPath(const TWItemView& item, std::string& key) const {
    const TWSearchSettings& s = settings_;
    key.clear();
    if (s.matchCreated && !(item.stat() && item.stat()->created))
        return;
    // Only pictures take part in a search for similar pictures; a name says what a file is
    // without reading it (a file named like a picture that is none is named as undecodable).
    if (s.matchPictures && !isPictureExtension(item.pathExtension()))
        return;
    if (s.matchExactNames || s.matchSimilarNames) {
        if (s.matchSimilarNames)
            key = similarNameForName(item.fileName());
        else
            key = item.fileName();
        if (!key.empty())
            key.push_back('/');
    }
    if (s.matchSizes || s.matchContents) {
        // A link's own size is the length of its target text, and two links that lead to
        // the same file may read differently: where contents count, it splits no links.
        if (s.matchContents && item.isLink())
            key += "s=link";
        else
            appendNumber(key, "s=", item.fileSize());
        if (s.matchResourceFork)
            appendNumber(key, "rs=", item.resourceForkSize());
    }
    if (s.matchCreated)
        appendNumber(key, "b=", item.stat()->created->seconds);
    if (s.matchModified && item.stat())
        appendNumber(key, "m=", item.stat()->modified.seconds);
    // A file without the code adds nothing: with codes as the only criterion it has no key
    // and is not recorded, rather than being grouped with every other file that has none.
    if (s.matchHFSType)
        if (std::string code = item.fileHFSTypeCode(); !code.empty())
            key += "t=" + code;
    if (s.matchHFSCreator)
        if (std::string code = item.fileHFSCreatorCode(); !code.empty())
            key += "k=" + code;
    if (s.matchExtension) {
        key.push_back('.');
        key += lowercaseText(item.pathExtension());
    }
    if (s.matchPictures)
        key += "p";
    if (s.matchSimilarNames && key.empty())
        key = item.fileName();
}

void TWMatchKey::appendContentsComponents(std::string& key, std::uint32_t contentsClass,
                                          const TWStrongDigest* resourceForkDigest) {
    appendNumber(key, "c=", contentsClass);
    if (resourceForkDigest)
        key += "rc=" + resourceForkDigest->hex();
}
