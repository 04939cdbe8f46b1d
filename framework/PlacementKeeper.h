#pragma once
// A window that keeps its own position and size between sessions (the direct
// menu): the main window asks it to store them before it is hidden or freed,
// and to put them back before it is shown again. A window without this
// interface has nothing to keep.

class TPlacementKeeper
{
public:
    virtual ~TPlacementKeeper() = default;
    virtual void SavePlacement() = 0;
    virtual void RestorePlacement() = 0;
};
