#pragma once
// The twelve levels range values: kept by the levels page in the app-wide state, copied once per
// file by the engine.

struct LevelsRanges {
    int InRangeRedMin = 0, InRangeRedMax = 255;
    int InRangeGreenMin = 0, InRangeGreenMax = 255;
    int InRangeBlueMin = 0, InRangeBlueMax = 255;
    int OutRangeRedMin = 0, OutRangeRedMax = 255;
    int OutRangeGreenMin = 0, OutRangeGreenMax = 255;
    int OutRangeBlueMin = 0, OutRangeBlueMax = 255;

    bool operator==(const LevelsRanges&) const = default;
    // Every range at 0..255: levelling would change nothing.
    bool isNeutral() const { return *this == LevelsRanges{}; }
};
