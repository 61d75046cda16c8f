#pragma once

#include "results/TWRevealService.h"

#include <string>
#include <vector>

// Records what would have been shown in the file manager.
class TWRecordingRevealService final : public TWRevealService {
public:
    using TWRevealService::TWRevealService;
    void revealPath(const std::string& rawAbsolutePath) override {
        revealed.push_back(rawAbsolutePath);
    }
    std::vector<std::string> revealed;
};
