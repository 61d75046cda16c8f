#pragma once

#include <string>

// An ext4 file system in an image file, mounted through a loop device on a folder for the
// life of the object: as root, where mounting is allowed and mkfs.ext4 is installed.
// Unmounted (lazily) when destroyed; the image stays for its folder's owner to remove.
class TWLoopImage {
public:
    // Makes a new image of `megabytes` with the given UUID at `image`, and mounts it on
    // `folder` (made as needed).
    static TWLoopImage make(const std::string& image, const std::string& folder,
                            const std::string& uuid, int megabytes = 16);
    // Mounts an image already made (a copy of another, say) on `folder`.
    static TWLoopImage mount(const std::string& image, const std::string& folder);

    TWLoopImage(TWLoopImage&& other) noexcept;
    TWLoopImage& operator=(TWLoopImage&&) = delete;
    ~TWLoopImage();

    bool mounted() const { return mounted_; }
    // Why it is not mounted.
    const std::string& problem() const { return problem_; }
    const std::string& folder() const { return folder_; }
    // Unmounts now, so that the image holds everything written (before copying it).
    void unmount();

private:
    TWLoopImage() = default;
    std::string folder_;
    bool mounted_ = false;
    std::string problem_;
};

// Overwrites, in the file at `path` (an image not mounted), the first place that holds
// `bytes` with `replacement` (of the same length). False when there is no such place.
bool replaceBytesInFile(const std::string& path, const std::string& bytes,
                        const std::string& replacement);
