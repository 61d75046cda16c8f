#include "engine/TWSearchController.h"
#include "support/TWFixtureTree.h"
#include "support/TWTestFiles.h"
#include "support/TWTestPictures.h"
#include "support/TWTestSearchHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

// Searches for similar pictures: each kind of copy a photo library gathers is found beside
// its original and a different picture is not; pictures that cannot be decoded are named and
// left out, as are files that are no pictures; byte-identical members are marked; the criterion
// combines with the others; and a repeated search with the digest cache decodes nothing.

namespace {

TWSearchParams picturesParams(const char* level = TWParamKey::kNormal) {
    return {{TWParamKey::kPicturesMatch, TWParamValue(level)}};
}

std::string nameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// Each group as the names of its files, sorted, the groups sorted (which member is first is
// told apart elsewhere: of two with as many pixels, either may be).
std::vector<std::vector<std::string>> namesOf(const TWTestSearch& search) {
    std::vector<std::vector<std::string>> groups;
    for (const auto& paths : search.groupPaths()) {
        std::vector<std::string> names;
        for (const std::string& path : paths)
            names.push_back(nameOf(path));
        std::sort(names.begin(), names.end());
        groups.push_back(names);
    }
    std::sort(groups.begin(), groups.end());
    return groups;
}

TEST(TWSimilarPicturesSearchTest, eachKindOfCopyIsFoundBesideItsOriginal) {
    const struct {
        const char* name;
        TWPictureVariant variant;
    } cases[] = {
        {"half size.jpg", TWPictureVariant::halfSize},
        {"quality 60.jpg", TWPictureVariant::quality60},
        {"as png.png", TWPictureVariant::asIs},
        {"as webp.webp", TWPictureVariant::asIs},
        {"as heic.heic", TWPictureVariant::asIs},
        {"as bitmap.bmp", TWPictureVariant::asIs},
        {"cropped.jpg", TWPictureVariant::cropped5},
        {"brighter.jpg", TWPictureVariant::brighter10},
        {"overlay.jpg", TWPictureVariant::overlay},
        {"turned.jpg", TWPictureVariant::turned90},
        {"upside down.jpg", TWPictureVariant::turned180},
        {"mirrored.jpg", TWPictureVariant::mirrored},
        {"exif turned.jpg", TWPictureVariant::exifTurned},
    };
    const TWTestScene scene = makeScene(480, 320, 21);
    // Of the same size and made the same way, but another scene.
    const TWTestScene other = makeScene(480, 320, 22);
    for (const auto& copy : cases) {
        SCOPED_TRACE(copy.name);
        TWFixtureTree tree;
        ASSERT_TRUE(writePicture(scene, TWPictureVariant::asIs, tree.path("original.png")));
        ASSERT_TRUE(writePicture(scene, copy.variant, tree.path(copy.name)));
        ASSERT_TRUE(
            writePicture(other, copy.variant, tree.path("another " + std::string(copy.name))));
        TWTestSearch search({tree.root()}, picturesParams());
        ASSERT_TRUE(search.run());
        std::vector<std::vector<std::string>> found = namesOf(search);
        std::vector<std::string> expected = {"original.png", copy.name};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, std::vector<std::vector<std::string>>{expected});
    }
}

TEST(TWSimilarPicturesSearchTest, groupsKnowSizesSimilarityAndIdenticalMembers) {
    TWFixtureTree tree;
    const TWTestScene scene = makeScene(480, 320, 31);
    ASSERT_TRUE(writePicture(scene, TWPictureVariant::asIs, tree.path("large.png")));
    ASSERT_TRUE(writePicture(scene, TWPictureVariant::halfSize, tree.path("small.jpg")));
    tree.file("copy of small.jpg", readFile(tree.path("small.jpg")));
    TWTestSearch search({tree.root()}, picturesParams());
    ASSERT_TRUE(search.run());
    ASSERT_EQ(search.controller->allGroups().size(), 1u);
    const TWDuplicateGroup& group = *search.controller->allGroups().front();
    ASSERT_EQ(group.count(), 3u);
    EXPECT_EQ(nameOf(group.firstNode()->absolutePath()), "large.png");
    const TWPictureFacts* first = group.pictureFactsAt(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width, 480u);
    EXPECT_EQ(first->height, 320u);
    EXPECT_EQ(first->similarity, 100);
    EXPECT_EQ(first->identicalSet, 0u);
    for (std::uint32_t k = 1; k < 3; ++k) {
        const TWPictureFacts* facts = group.pictureFactsAt(k);
        ASSERT_TRUE(facts);
        EXPECT_EQ(facts->width, 240u);
        EXPECT_EQ(facts->height, 160u);
        EXPECT_GE(facts->similarity, 90);
        EXPECT_EQ(facts->identicalSet, 1u); // the two JPEG files hold the same bytes
    }
}

TEST(TWSimilarPicturesSearchTest, undecodablePicturesAreNamedAndNoPicturesLeftOut) {
    TWFixtureTree tree;
    const TWTestScene scene = makeScene(320, 240, 41);
    ASSERT_TRUE(writePicture(scene, TWPictureVariant::asIs, tree.path("a.jpg")));
    ASSERT_TRUE(writePicture(scene, TWPictureVariant::quality60, tree.path("b.jpg")));
    const std::string whole = readFile(tree.path("a.jpg"));
    tree.file("truncated.jpg", whole.substr(0, whole.size() / 2));
    tree.file("noise.png", randomBytes(4000, 1));
    // Not named like a picture: not even looked at.
    tree.file("a copy.txt", whole);
    TWTestSearch search({tree.root()}, picturesParams());
    ASSERT_TRUE(search.run());
    EXPECT_EQ(namesOf(search), (std::vector<std::vector<std::string>>{{"a.jpg", "b.jpg"}}));
    std::vector<std::string> undecodable;
    for (const TWSkippedItem& item : search.controller->skippedItems()) {
        EXPECT_EQ(item.reason, TWSkippedItem::Reason::undecodable);
        undecodable.push_back(nameOf(item.path));
        EXPECT_FALSE(item.detail.empty());
    }
    std::sort(undecodable.begin(), undecodable.end());
    EXPECT_EQ(undecodable, (std::vector<std::string>{"noise.png", "truncated.jpg"}));
}

TEST(TWSimilarPicturesSearchTest, theCriterionCombinesWithTheOthers) {
    TWFixtureTree tree;
    const TWTestScene scene = makeScene(320, 240, 51);
    ASSERT_TRUE(writePicture(scene, TWPictureVariant::asIs, tree.path("a.jpg")));
    ASSERT_TRUE(writePicture(scene, TWPictureVariant::quality60, tree.path("b.jpg")));
    ASSERT_TRUE(writePicture(scene, TWPictureVariant::halfSize, tree.path("c.jpg")));
    tree.setModified("a.jpg", 1600000000);
    tree.setModified("b.jpg", 1600000000);
    tree.setModified("c.jpg", 1700000000);
    TWSearchParams params = picturesParams();
    params[TWParamKey::kModifiedMatch] = TWParamValue("");
    TWTestSearch search({tree.root()}, params);
    ASSERT_TRUE(search.run());
    // The same picture and the same date.
    EXPECT_EQ(namesOf(search), (std::vector<std::vector<std::string>>{{"a.jpg", "b.jpg"}}));
}

TEST(TWSimilarPicturesSearchTest, aRepeatedSearchWithTheCacheDecodesOnlyWhatChanged) {
    TWFixtureTree tree;
    TWFixtureTree cacheFolder;
    auto cache = std::make_shared<TWDigestCache>(cacheFolder.path("twinfind/digests.sqlite"));
    const TWTestScene scene = makeScene(320, 240, 61);
    ASSERT_TRUE(writePicture(scene, TWPictureVariant::asIs, tree.path("a.jpg")));
    ASSERT_TRUE(writePicture(scene, TWPictureVariant::halfSize, tree.path("b.png")));
    ASSERT_TRUE(writePicture(makeScene(320, 240, 62), TWPictureVariant::asIs, tree.path("c.jpg")));
    tree.file("broken.jpg", "no picture");
    auto search = [&] {
        auto run =
            std::make_unique<TWTestSearch>(std::vector<std::string>{tree.root()}, picturesParams());
        run->controller->setDigestCache(
            cache, [](std::uint64_t) { return std::optional<std::string>("fixture"); }, -3600);
        EXPECT_TRUE(run->run());
        return run;
    };
    const auto first = search();
    EXPECT_EQ(first->controller->picturesDecoded(), 4u);
    EXPECT_EQ(first->controller->picturesFromCache(), 0u);
    const auto second = search();
    EXPECT_EQ(second->controller->picturesDecoded(), 0u);
    EXPECT_EQ(second->controller->picturesFromCache(), 4u);
    EXPECT_EQ(namesOf(*second), namesOf(*first));
    EXPECT_EQ(second->controller->skippedItems().size(), 1u);
    // A changed picture is decoded again, and only that one.
    ASSERT_TRUE(writePicture(makeScene(320, 240, 63), TWPictureVariant::asIs, tree.path("c.jpg")));
    const auto third = search();
    EXPECT_EQ(third->controller->picturesDecoded(), 1u);
}

} // namespace
